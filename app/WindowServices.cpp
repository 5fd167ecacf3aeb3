#include "app/WindowServices.h"

namespace qoxa::app {

namespace {

// Room for what a reader adds around a text it takes over (the tree document: 33 bytes).
constexpr size_t kSpareBytes = 64;

}  // namespace

std::string WindowServices::TextForKeeps(EditBox box) {
  std::string buffer;
  const std::string_view text = TextView(box, buffer);
  if (text.data() == buffer.data() && text.size() == buffer.size() && buffer.capacity() >= text.size() + kSpareBytes)
    return buffer;
  std::string copy;
  copy.reserve(text.size() + kSpareBytes);
  copy.append(text);
  return copy;
}

}  // namespace qoxa::app
