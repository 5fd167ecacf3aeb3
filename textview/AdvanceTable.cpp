/*
 * Fills the width cache behind AdvanceTable::Of. Characters below U+10000 go into 256-entry pages
 * created on first use, and the rest go into a map; a negative width from the font is stored as
 * zero.
 */
#include "textview/AdvanceTable.h"

#include <algorithm>

namespace qoxa::textview {

void AdvanceTable::Clear() {
  for (auto& page : pages_) page.reset();
  beyondBmp_.clear();
}

float AdvanceTable::Measure(char32_t c) {
  if (c >= 0x10000) {
    const auto found = beyondBmp_.find(c);
    if (found != beyondBmp_.end()) return found->second;
    return beyondBmp_[c] = std::max(0.0f, measure_(c));
  }
  auto& page = pages_[c >> 8];
  if (page == nullptr) {
    page = std::make_unique<float[]>(256);
    // -1 marks a width not yet measured; stored widths are never below zero, so Of can tell the
    // two apart.
    std::fill(page.get(), page.get() + 256, -1.0f);
  }
  return page[c & 0xFF] = std::max(0.0f, measure_(c));
}

}  // namespace qoxa::textview
