#include "app/TreeFilter.h"

#include <algorithm>
#include <utility>

#include "app/text/LabelSearch.h"

namespace qoxa::app {
namespace {
// Letters A-Z as a-z; other bytes (also those of two- and four-byte characters, whose bytes from
// 0x40 up may look like letters) as they are.
void FoldInto(std::string_view text, std::string& folded) {
  folded.assign(text);
  for (size_t i = 0; i < folded.size(); ++i) {
    const auto byte = static_cast<unsigned char>(folded[i]);
    if (byte >= 0x80) {
      ++i;  // the second byte of a two-byte unit stays (a four-byte character's are digits)
    } else if (byte >= 'A' && byte <= 'Z') {
      folded[i] = static_cast<char>(byte - 'A' + 'a');
    }
  }
}
}  // namespace

LabelMatcher::LabelMatcher(std::string_view pattern, bool regex, bool caseSensitive) : caseSensitive_(caseSensitive) {
  if (regex) {
    regex_.emplace(pattern, caseSensitive);
  } else if (caseSensitive) {
    text_.assign(pattern);
  } else {
    FoldInto(pattern, text_);
  }
}

bool LabelMatcher::Matches(std::string_view label) {
  if (regex_) return regex_->Found(label);
  if (caseSensitive_) return ContainsAtCharBoundary(label, text_);
  FoldInto(label, folded_);
  return ContainsAtCharBoundary(folded_, text_);
}

TreeFilterWalk::TreeFilterWalk(std::shared_ptr<const TreeItems> items, LabelMatcher matcher)
    : items_(std::move(items)),
      matcher_(std::move(matcher)),
      walk_(items_->Document(), items_->PathMode(), false, items_->Order()) {}

bool TreeFilterWalk::Step(size_t count) {
  for (size_t done = 0; done < count && !Done(); ++done) {
    if (!walk_.Next()) {
      walked_ = items_->Size();
      break;
    }
    const auto item = static_cast<int32_t>(walk_.Position());
    ++walked_;
    // The chain ends with the item's parent.
    while (!chain_.empty() && chain_.back().item != walk_.Parent()) chain_.pop_back();
    chain_.push_back({item, -1});
    walk_.Label(label_);
    if (!matcher_.Matches(label_)) continue;
    matches_.push_back(item);
    // The ancestors not yet shown, from the outermost, then the item.
    for (size_t k = 0; k < chain_.size(); ++k) {
      if (chain_[k].shownAt >= 0) continue;
      chain_[k].shownAt = static_cast<int32_t>(shown_.size());
      shown_.push_back(chain_[k].item);
      shownParents_.push_back(k == 0 ? -1 : chain_[k - 1].shownAt);
    }
  }
  return !Done();
}

std::shared_ptr<const TreeItems> TreeFilterWalk::ShownItems() const {
  std::vector<int32_t> nodes(shown_.size());
  std::transform(shown_.begin(), shown_.end(), nodes.begin(),
                 [this](int32_t item) { return items_->Node(static_cast<size_t>(item)); });
  return std::make_shared<const TreeItems>(items_->SharedDocument(), items_->PathMode(), items_->Order(), shownParents_,
                                           std::move(nodes));
}

}  // namespace qoxa::app
