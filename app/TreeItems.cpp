/*
 * Answers questions about an imported tree's items from two parallel tables, parents_ and nodes_,
 * plus the shared document. Levels come from walking parent links, and child counts from the
 * node's array or object size. Labels use the parent's container (element index or member name)
 * followed by the node text. Paths collect the ancestors and append one step per item from the
 * root down. SameItemAs finds in this listing the item that another listing of the same document
 * holds, matching nodes level by level from position 0. The tables never change after
 * construction, and all queries are const.
 */
#include "app/TreeItems.h"

#include "app/Dialect.h"
#include "app/TreeItemTexts.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {
// The empty item set still owns an empty document, so Document() and MemoryBytes() have one to
// read.
TreeItems::TreeItems() : document_(std::make_unique<tree::JsonDoc>()) {}

TreeItems::TreeItems(std::unique_ptr<tree::JsonDoc> document, Mode pathMode, std::vector<int32_t> parents,
                     std::vector<int32_t> nodes)
    : document_(std::move(document)), pathMode_(pathMode), parents_(std::move(parents)), nodes_(std::move(nodes)) {}

TreeItems::TreeItems(std::shared_ptr<const tree::JsonDoc> document, Mode pathMode, MemberOrder order,
                     std::vector<int32_t> parents, std::vector<int32_t> nodes)
    : document_(std::move(document)),
      pathMode_(pathMode),
      order_(order),
      parents_(std::move(parents)),
      nodes_(std::move(nodes)) {}

// Depth first, the items below `at` come right after it and have parents from `at` on; the first
// item after them has a parent before `at`. Each level's search starts after the item found one
// level up, so the whole search reads every item once at most.
int TreeItems::SameItemAs(const TreeItems& other, int item) const {
  // An item out of range in `other`, or no items here, has no match.
  if (item < 0 || static_cast<size_t>(item) >= other.Size() || Size() == 0) return -1;
  std::vector<int32_t> chain;  // the nodes below the root down to the item's, nearest last
  for (int32_t at = item; other.parents_[static_cast<size_t>(at)] >= 0; at = other.parents_[static_cast<size_t>(at)])
    chain.push_back(other.nodes_[static_cast<size_t>(at)]);
  int32_t at = 0;
  for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
    int32_t found = -1;
    // The scan stops at the first item whose parent lies before `at`, which ends at's stretch;
    // e.g. with parents {-1,0,1,0}, searching below 1 reads item 2 and stops at item 3.
    for (size_t next = static_cast<size_t>(at) + 1; next < Size() && parents_[next] >= at; ++next) {
      if (parents_[next] == at && nodes_[next] == *node) {
        found = static_cast<int32_t>(next);
        break;
      }
    }
    if (found < 0) return -1;
    at = found;
  }
  return at;
}

TreeItems::~TreeItems() = default;

int TreeItems::Level(size_t item) const {
  int level = 0;
  // One step per parent link up to the root's -1, so the cost grows with depth.
  for (int32_t p = parents_[item]; p >= 0; p = parents_[static_cast<size_t>(p)]) ++level;
  return level;
}

int TreeItems::ChildCount(size_t item) const {
  const int node = nodes_[item];
  switch (document_->NodeType(node)) {
    case tree::DocType::Array: return static_cast<int>(document_->Elements(node).size());
    case tree::DocType::Object: return document_->MemberCount(node);
    default: return 0;
  }
}

void TreeItems::AppendPrefix(size_t item, std::string& out) const {
  const int32_t parent = parents_[item];
  // The root has no prefix: its label is its node text alone.
  if (parent < 0) return;
  const int container = nodes_[static_cast<size_t>(parent)];
  const int node = nodes_[item];
  if (document_->NodeType(container) == tree::DocType::Array) {
    AppendElementLabel(static_cast<size_t>(document_->ElementIndexOf(container, node)), out);
  } else if (const std::optional<int32_t> name = document_->MemberNameOf(container, node)) {
    AppendMemberLabel(document_->NameAt(*name), out);
  }
}

void TreeItems::AppendStep(size_t item, Mode nameTest, std::string& path) const {
  // Only reached for items with a parent, since Path's chain leaves the root out; parents_[item]
  // is never -1 here.
  const int container = nodes_[static_cast<size_t>(parents_[item])];
  const int node = nodes_[item];
  if (document_->NodeType(container) == tree::DocType::Array) {
    DialectOf(nameTest).form.appendElementStep(static_cast<size_t>(document_->ElementIndexOf(container, node)), path);
  } else if (const std::optional<int32_t> name = document_->MemberNameOf(container, node)) {
    const std::string_view memberName = document_->NameAt(*name);
    AppendMemberStep(memberName, nameTest, path, document_->NameKeepsEscapes(memberName));
  }
}

void TreeItems::Label(size_t item, std::string& label) const {
  label.clear();
  if (item >= Size()) return;
  AppendPrefix(item, label);
  AppendNodeText(*document_, nodes_[item], label);
}

void TreeItems::Path(size_t item, std::string& path) const { Path(item, pathMode_, path); }

void TreeItems::Path(size_t item, Mode nameTest, std::string& path) const {
  path.clear();
  if (item >= Size()) return;
  // The steps from the root down: the ancestors are collected first, nearest last.
  std::vector<int32_t> chain;
  for (auto at = static_cast<int32_t>(item); parents_[static_cast<size_t>(at)] >= 0;
       at = parents_[static_cast<size_t>(at)])
    chain.push_back(at);
  // E.g. element 2 of root member "a": the chain holds the element then the member; reversed, the
  // member step comes first, then the element step.
  for (auto step = chain.rbegin(); step != chain.rend(); ++step) AppendStep(static_cast<size_t>(*step), nameTest, path);
}

size_t TreeItems::MemoryBytes() const {
  const tree::DocMemoryUse use = document_->MemoryUse();
  // Capacity, not size, of the two item tables is counted, four bytes an entry.
  return use.text + use.values + use.objects + use.arrays + (parents_.capacity() + nodes_.capacity()) * sizeof(int32_t);
}

}  // namespace qoxa::app
