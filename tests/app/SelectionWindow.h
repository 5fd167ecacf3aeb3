#pragma once
// The headless window as the selection tests drive it: import with a Mode checked, find an item
// by its path, make it current.
#include <string>
#include <string_view>

#include "AppTestSupport.h"

namespace qoxa::app::testing {

struct SelectionWindow : TestWindow {
  // Imports `source` with `mode` checked.
  void Import(Mode mode, std::string_view source) {
    window.SetChecked(RadioOf(mode), true);
    SetSource(source);
    commands.OnImportClicked();
  }
  // The position of the item whose path table entry is `path` (UTF-8), or -1.
  int ItemWithPath(std::string_view path) const {
    const ItemPaths& paths = commands.PathTable();
    for (size_t i = 0; i < paths.Size(); ++i) {
      if (paths.At(i) == Gb(path)) return static_cast<int>(i);
    }
    return -1;
  }
  // Makes the item current; an item that is current already is left first, so that the change
  // is raised (leaving it runs node selection with no current item, which does nothing).
  void Select(int position) {
    if (window.CurrentItem() == position) window.SetCurrentItem(-1);
    window.SetCurrentItem(position);
  }
  std::string Path() const { return TextOf(EditBox::Path); }
  std::string Result() const { return TextOf(EditBox::Result); }
};

}  // namespace qoxa::app::testing
