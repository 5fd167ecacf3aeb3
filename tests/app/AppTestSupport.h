#pragma once
// The window as the tests drive it: headless services with the main commands on top.
#include <string>
#include <string_view>
#include <vector>

#include "app/HeadlessServices.h"
#include "app/MainCommands.h"
#include "platform/CodePage.h"

namespace qoxa::app::testing {

inline std::string Gb(std::string_view utf8) { return platform::Utf8ToGb18030(utf8); }
inline std::string Utf8(std::string_view gb) { return platform::Gb18030ToUtf8(gb); }

inline const char* NameOf(Mode mode) {
  switch (mode) {
    case Mode::Zy: return "zy";
    case Mode::Hx: return "hx";
    case Mode::E2ee: return "e2ee";
    case Mode::Jy: break;
  }
  return "jy";
}

// What the result box shows when the Mode's engine cannot read the source text (UTF-8).
inline std::string UnreadableText(Mode mode) {
  switch (mode) {
    case Mode::Zy: return "zy提示：非严谨的json格式，解析失败";
    case Mode::Hx: return "彗星提示：非严谨的json格式，解析失败";
    case Mode::E2ee: return "E2EE提示：非严谨的json格式，解析失败";
    case Mode::Jy: break;
  }
  return "精易提示：非严谨的json格式，解析失败";
}

struct Item {
  std::string label;  // UTF-8
  std::string path;   // UTF-8
  int depth;
  bool operator==(const Item&) const = default;
};

inline void PrintTo(const Item& item, std::ostream* os) {
  *os << "{\"" << item.label << "\", \"" << item.path << "\", " << item.depth << "}";
}

struct TestWindow {
  HeadlessServices window;
  MainCommands commands{window};

  TestWindow() {
    window.onCurrentItemChanged = [this] { commands.OnTreeItemChanged(); };
  }

  void SetSource(std::string_view utf8) { window.SetText(EditBox::Source, Gb(utf8)); }
  std::string TextOf(EditBox box) const { return Utf8(window.Text(box)); }

  std::vector<Item> Items() const {
    std::vector<Item> items;
    const TreeItems& tree = window.Tree();
    std::string label;
    for (size_t i = 0; i < tree.Size(); ++i) {
      const std::string path = i < commands.PathTable().Size() ? Utf8(commands.PathTable().At(i)) : "<no path>";
      tree.Label(i, label);
      // The depth of the item list: 0 for the root, 1 for its children, two more per level below.
      const int level = tree.Level(i);
      items.push_back({Utf8(label), path, level == 0 ? 0 : 2 * level - 1});
    }
    return items;
  }
};

}  // namespace qoxa::app::testing
