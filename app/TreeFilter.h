#pragma once
// The tree's filter: the items whose label matches a find text, with their ancestors, found by a
// walk over the items in list order that goes a step at a time (the window walks between events,
// so it answers while millions of items are walked and shows the first rows at once).
//
// Depth first, an item's ancestors come before it and an ancestor not yet shown comes after
// every item shown so far: the items shown are found in list order, and what was found is never
// changed by what follows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/TreeItems.h"
#include "app/TreeWalk.h"
#include "app/text/RegexSearch.h"

namespace qoxa::app {

// Whether a label matches: the find text contained in it (letters compared without case unless
// asked, never starting inside a character), or a regular expression found in it.
class LabelMatcher {
 public:
  // `pattern` in GB18030. With `regex`, Valid() is false for a pattern that does not compile.
  LabelMatcher(std::string_view pattern, bool regex, bool caseSensitive);
  bool Valid() const { return !regex_ || regex_->Valid(); }
  bool Matches(std::string_view label);

 private:
  std::string text_;  // the plain find text, folded when case does not count
  bool caseSensitive_;
  std::optional<RegexSearch> regex_;
  std::string folded_;  // the label folded, reused
};

class TreeFilterWalk {
 public:
  TreeFilterWalk(std::shared_ptr<const TreeItems> items, LabelMatcher matcher);

  // Walks up to `count` more items; false once every item was walked.
  bool Step(size_t count);
  bool Done() const { return walked_ >= items_->Size(); }
  size_t Walked() const { return walked_; }
  const std::shared_ptr<const TreeItems>& Items() const { return items_; }
  // The items shown (matches and their ancestors) and the matches, as positions in Items(), in
  // list order.
  const std::vector<int32_t>& Shown() const { return shown_; }
  const std::vector<int32_t>& Matches() const { return matches_; }
  // The items shown so far, as items of their own over the same document (item i is Shown()[i]).
  std::shared_ptr<const TreeItems> ShownItems() const;

 private:
  std::shared_ptr<const TreeItems> items_;
  LabelMatcher matcher_;
  TreeWalk walk_;
  size_t walked_ = 0;
  std::string label_;
  // The ancestors of the item walked last and the item itself (positions in Items()), each with
  // its place in shown_ (-1 while not shown).
  struct Open {
    int32_t item;
    int32_t shownAt;
  };
  std::vector<Open> chain_;
  std::vector<int32_t> shown_;
  std::vector<int32_t> shownParents_;  // per shown item, its parent's place in shown_
  std::vector<int32_t> matches_;
};

}  // namespace qoxa::app
