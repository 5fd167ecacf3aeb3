#pragma once
// The import's walk over a tree document: every item in list order (depth first, each container
// before its contents, members as the document lists them), with its parent and node, and on
// request its label and path. The import stores what the walk finds; the command-line tool and
// find walk again to read labels and paths in order without looking each item up.
//
// An explicit stack replaces recursion, so any nesting depth is walked; the member lists of the
// open containers are reused from one container to the next.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/MemberOrder.h"
#include "app/text/Mode.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {

class TreeWalk {
 public:
  // `pathMode` gives the name test of the paths; with `keepPath` false no path is built. `order`
  // is the order of each object's members.
  TreeWalk(const tree::JsonDoc& document, Mode pathMode, bool keepPath, MemberOrder order = MemberOrder::Library);

  // Moves to the next item (the first: the root); false after the last.
  bool Next();

  size_t Position() const { return position_; }
  int32_t Parent() const { return parent_; }
  int32_t Node() const { return node_; }
  int Level() const { return level_; }
  // The label of the current item, replacing what `label` held.
  void Label(std::string& label) const;
  // The path of the current item (with keepPath).
  std::string_view Path() const { return path_; }

 private:
  // One open container: its item, where its path ends, its children and the next of them.
  struct Frame {
    int32_t item = 0;
    bool isArray = false;
    size_t pathLength = 0;
    std::span<const int32_t> elements;
    std::vector<tree::DocMember> members;
    size_t next = 0;
  };
  void Open(int32_t item, int node);

  const tree::JsonDoc& document_;
  Mode pathMode_;
  bool keepPath_;
  MemberOrder order_;
  std::vector<Frame> frames_;
  size_t open_ = 0;  // frames_[0 .. open_) are the open containers, innermost last
  bool started_ = false;
  size_t position_ = 0;
  int32_t parent_ = -1;
  int32_t node_ = 0;
  int level_ = 0;
  // How the current item hangs from its parent: none (the root), an element or a member.
  enum class Link { Root, Element, Member } link_ = Link::Root;
  size_t index_ = 0;       // an element's index
  std::string_view name_;  // a member's name
  std::string path_;
};

}  // namespace qoxa::app
