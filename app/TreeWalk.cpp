/*
 * Walks a tree document depth first with an explicit stack of frames, one for each open container.
 * Next hands out the root first. After that it drops the frames whose children are used up and
 * steps the innermost open frame to its next element or member. That child is opened as a frame
 * right after it is handed out, so each container comes before its contents. Each frame records
 * how long the path was when it opened, so a sibling's path is cut back to that length before its
 * own step is added.
 */
#include "app/TreeWalk.h"

#include <algorithm>

#include "app/TreeItemTexts.h"

namespace qoxa::app {
TreeWalk::TreeWalk(const tree::JsonDoc& document, Mode pathMode, bool keepPath, MemberOrder order)
    : document_(document), pathMode_(pathMode), keepPath_(keepPath), order_(order) {}

void TreeWalk::Open(int32_t item, int node) {
  const tree::DocType type = document_.NodeType(node);
  if (type != tree::DocType::Array && type != tree::DocType::Object) return;
  // A new frame is added only when every kept frame is in use; otherwise an old frame is reused,
  // so its member vector keeps its capacity.
  if (open_ == frames_.size()) frames_.emplace_back();
  Frame& frame = frames_[open_++];
  frame.item = item;
  frame.isArray = type == tree::DocType::Array;
  // This is the path length after the container's own step, so each of its children cuts the path
  // back to it.
  frame.pathLength = path_.size();
  frame.next = 0;
  if (frame.isArray) {
    frame.elements = document_.Elements(node);
    frame.members.clear();
  } else {
    frame.elements = {};
    document_.ListMembers(node, frame.members);
    // Names stand in the document's text in the order they are written.
    if (order_ == MemberOrder::Source) {
      // Sorting by where each name starts in the text gives the members in written order.
      std::sort(frame.members.begin(), frame.members.end(),
                [](const tree::DocMember& a, const tree::DocMember& b) { return a.nameStart < b.nameStart; });
    }
  }
}

bool TreeWalk::Next() {
  if (!started_) {
    started_ = true;
    position_ = 0;
    parent_ = -1;
    node_ = 1;  // the root; a document that holds nothing still gives it, with an empty label
    level_ = 0;
    link_ = Link::Root;
    Open(0, node_);
    return true;
  }
  while (open_ > 0) {
    Frame& frame = frames_[open_ - 1];
    const size_t count = frame.isArray ? frame.elements.size() : frame.members.size();
    // When a frame's children are used up it is closed, and the loop goes on with its parent's
    // next child.
    if (frame.next >= count) {
      --open_;
      continue;
    }
    const size_t index = frame.next++;
    ++position_;
    parent_ = frame.item;
    // The level is the number of open frames; for example, the root's children are read with one
    // frame open and so get level 1.
    level_ = static_cast<int>(open_);
    // This drops the step of the previous sibling and of anything below it.
    if (keepPath_) path_.resize(frame.pathLength);
    if (frame.isArray) {
      link_ = Link::Element;
      index_ = index;
      node_ = frame.elements[index];
      if (keepPath_) AppendElementStep(index, path_);
    } else {
      link_ = Link::Member;
      const tree::DocMember& member = frame.members[index];
      name_ = document_.NameAt(member.nameStart);
      node_ = member.nodeId;
      if (keepPath_) AppendMemberStep(name_, pathMode_, path_, document_.NameKeepsEscapes(name_));
    }
    // Open may add to frames_ and so move it; the new item's position becomes the parent of its
    // children.
    Open(static_cast<int32_t>(position_), node_);  // invalidates `frame`
    return true;
  }
  return false;
}

void TreeWalk::Label(std::string& label) const {
  label.clear();
  if (link_ == Link::Element) AppendElementLabel(index_, label);
  else if (link_ == Link::Member) AppendMemberLabel(name_, label);
  AppendNodeText(document_, node_, label);
}

}  // namespace qoxa::app
