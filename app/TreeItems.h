#pragma once
// The items of an imported tree: one per value the import walk reaches, in list order (depth
// first, every container before its contents, an object's members in the order the document
// lists them). Only the hierarchy and each item's node are stored, eight bytes an item; labels
// and paths are made when someone asks for them, from the tree document the items own.
//
// A repeated member name gets an item of its own each time, showing (like its path) the value
// of the name's first occurrence; so an item is known by its node and its parent alone.
// Items never change once made: the tree view, the path table and a search may share them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/MemberOrder.h"
#include "app/text/Mode.h"

namespace qoxa::tree {
class JsonDoc;
}

namespace qoxa::app {

class TreeItems {
 public:
  TreeItems();  // no items
  // The items of `document` as the walk found them: parents[i] is the position of item i's
  // parent (-1 for the root), nodes[i] its node. `pathMode` is the Mode whose name test the
  // paths follow.
  TreeItems(std::unique_ptr<tree::JsonDoc> document, Mode pathMode, std::vector<int32_t> parents,
            std::vector<int32_t> nodes);
  // Items of a document other items share (the same document listed in another member order).
  TreeItems(std::shared_ptr<const tree::JsonDoc> document, Mode pathMode, MemberOrder order,
            std::vector<int32_t> parents, std::vector<int32_t> nodes);
  ~TreeItems();
  TreeItems(const TreeItems&) = delete;
  TreeItems& operator=(const TreeItems&) = delete;

  size_t Size() const { return parents_.size(); }
  int32_t Parent(size_t item) const { return parents_[item]; }
  int32_t Node(size_t item) const { return nodes_[item]; }
  // How many ancestors the item has: 0 for the root.
  int Level(size_t item) const;
  // How many children the item has: the elements or members of its container.
  int ChildCount(size_t item) const;
  // The item's label and its path, replacing what the text held.
  void Label(size_t item, std::string& label) const;
  void Path(size_t item, std::string& path) const;
  // The path with the name test of another Mode (the path of each Mode's dialect starts there).
  void Path(size_t item, Mode nameTest, std::string& path) const;
  // Every item's node, in list order.
  const std::vector<int32_t>& Nodes() const { return nodes_; }

  const tree::JsonDoc& Document() const { return *document_; }
  const std::shared_ptr<const tree::JsonDoc>& SharedDocument() const { return document_; }
  Mode PathMode() const { return pathMode_; }
  // The order of the members of each object in the list.
  MemberOrder Order() const { return order_; }
  // The position of the item with the same nodes from the root down as `item` of `other` (items
  // of the same document in another order); -1 when there is none. Costs one pass at most.
  int SameItemAs(const TreeItems& other, int item) const;
  // Bytes held: the document's tables and the item tables (for measurements).
  size_t MemoryBytes() const;

 private:
  // Appends the label prefix ("[i] ", "name: ") of a child item, or its path step.
  void AppendPrefix(size_t item, std::string& out) const;
  void AppendStep(size_t item, Mode nameTest, std::string& path) const;

  std::shared_ptr<const tree::JsonDoc> document_;
  Mode pathMode_ = Mode::Jy;
  MemberOrder order_ = MemberOrder::Library;
  std::vector<int32_t> parents_;
  std::vector<int32_t> nodes_;
};

// The path of every item of the last import, made on demand. The clear command empties the tree
// view but leaves this table as the import left it.
class ItemPaths {
 public:
  ItemPaths() = default;
  explicit ItemPaths(std::shared_ptr<const TreeItems> items) : items_(std::move(items)) {}
  size_t Size() const { return items_ ? items_->Size() : 0; }
  std::string At(size_t item) const {
    std::string path;
    if (item < Size()) items_->Path(item, path);
    return path;
  }
  // Into a buffer the caller reuses; "" for an item that does not exist.
  void At(size_t item, std::string& path) const {
    path.clear();
    if (item < Size()) items_->Path(item, path);
  }

 private:
  std::shared_ptr<const TreeItems> items_;
};

}  // namespace qoxa::app
