#pragma once
// The width of each character as the view's font draws it, asked of the font once per character
// and kept in pages of 256 characters.
#include <array>
#include <functional>
#include <memory>
#include <unordered_map>

namespace qoxa::textview {

class AdvanceTable {
 public:
  explicit AdvanceTable(std::function<float(char32_t)> measure) : measure_(std::move(measure)) {}

  float Of(char32_t c) {
    if (c < 0x10000) {
      const float* page = pages_[c >> 8].get();
      if (page != nullptr && page[c & 0xFF] >= 0) return page[c & 0xFF];
    }
    return Measure(c);
  }
  // The font changed: every width is asked again.
  void Clear();

 private:
  float Measure(char32_t c);

  std::function<float(char32_t)> measure_;
  std::array<std::unique_ptr<float[]>, 256> pages_;
  std::unordered_map<char32_t, float> beyondBmp_;
};

}  // namespace qoxa::textview
