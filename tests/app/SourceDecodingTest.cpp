// Escape decoding after an edit by the user, through a window that reports its edits the way the
// Qt window does: the handler decodes around the edit, writes only what decoding changes, and the
// caret stays after what was typed. Against decoding the whole text after every edit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/text/EscapeDecoding.h"

namespace qoxa::app::testing {
namespace {

class EditingWindow : public HeadlessServices {
 public:
  void SetText(EditBox box, std::string_view text) override {
    HeadlessServices::SetText(box, text);
    if (box != EditBox::Source) return;
    change_.AddWhole();
    caret = 0;
  }
  TextChange TakeTextChange(EditBox box) override {
    if (box != EditBox::Source) return {0, 0, 0, false};
    return change_.Take();
  }
  void ReplaceText(EditBox box, size_t from, size_t to, std::string_view text,
                   const std::function<size_t(size_t)>& mapInside) override {
    std::string whole = Text(box);
    whole.replace(from, to - from, text);
    HeadlessServices::SetText(box, whole);
    if (caret >= to) {
      caret = caret - (to - from) + text.size();
    } else if (caret > from) {
      caret = mapInside ? mapInside(caret) : from + text.size();
    }
    writtenBytes += text.size();
  }
  // The user replaces bytes [from, to) by `text`; the caret ends after it.
  void UserEdit(size_t from, size_t to, std::string_view text) {
    std::string whole = Text(EditBox::Source);
    whole.replace(from, to - from, text);
    HeadlessServices::SetText(EditBox::Source, whole);
    change_.Add({from, to - from, text.size(), false});
    caret = from + text.size();
  }

  size_t caret = 0;
  size_t writtenBytes = 0;

 private:
  PendingTextChange change_;
};

struct Fixture {
  EditingWindow window;
  MainCommands commands{window};
  void Load(std::string_view gb) {
    window.SetText(EditBox::Source, gb);
    commands.OnSourceTextChanged();
  }
  void Edit(size_t from, size_t to, std::string_view gb) {
    window.UserEdit(from, to, gb);
    commands.OnSourceTextChanged();
  }
  std::string Text() const { return window.Text(EditBox::Source); }
};

// What the text becomes when the whole of it is decoded.
std::string DecodedWhole(std::string text) {
  if (ContainsBackslashU(text)) text = DecodeEscapes(text);
  if (ContainsPercentE(text)) text = Utf8ToAnsi(text);
  return text;
}

struct EditCase {
  const char* name;
  std::string before;  // GB18030, as loaded
  size_t from;
  size_t to;
  std::string typed;
  std::string after;
  size_t caret;
};

TEST(SourceDecoding, AnEditDecodesWhatItCompletesAndKeepsTheCaret) {
  const std::string gbMiddle = Gb("中");
  const std::string utf8Middle = "\xE4\xB8\xAD";
  const EditCase cases[] = {
      // Nothing to decode: nothing is written, the caret stays after the typed character.
      {"URL-encoded text", "https://x.cn/?q=%E4%B8%AD", 25, 25, "&", "https://x.cn/?q=%E4%B8%AD&", 26},
      {"in front of a URL", "%E4%B8%AD", 0, 0, "x", "x%E4%B8%AD", 1},
      {"kept escapes", R"(["\u0022",""])", 11, 11, "a", R"(["\u0022","a"])", 12},
      {"an escaped backslash", R"(["\\u4e2d"])", 9, 9, "x", R"(["\\u4e2dx"])", 10},
      // The edit completes an escape: it is decoded, the caret after the character.
      {"the last digit", R"(["\u4e2"])", 7, 7, "d", "[\"" + gbMiddle + "\"]", 4},
      {"a pasted escape", R"(["ab"])", 3, 3, R"(\u4e2d\u6587)", "[\"a" + Gb("中文") + "b\"]", 7},
      {"the backslash that escaped it goes", R"(["\\u4e2d"])", 2, 3, "", "[\"" + gbMiddle + "\"]", 2},
      // UTF-8 bytes with %E make the whole text UTF-8: it is converted, the caret keeps its place.
      {"pasted UTF-8", "%E4 ", 4, 4, utf8Middle + "x", "%E4 " + gbMiddle + "x", 7},
      {"UTF-8 with a GB18030 character elsewhere", gbMiddle + "%E4 ", 6, 6, utf8Middle, gbMiddle + "%E4 " + utf8Middle,
       9},
  };
  for (const EditCase& c : cases) {
    Fixture f;
    f.Load(c.before);
    ASSERT_EQ(f.Text(), c.before) << c.name;
    f.window.writtenBytes = 0;
    f.Edit(c.from, c.to, c.typed);
    EXPECT_EQ(f.Text(), c.after) << c.name;
    EXPECT_EQ(f.window.caret, c.caret) << c.name;
    if (f.Text() == [&] {
          std::string t = c.before;
          return t.replace(c.from, c.to - c.from, c.typed);
        }()) {
      EXPECT_EQ(f.window.writtenBytes, 0u) << c.name;
    }
  }
}

// A paste of megabytes is judged over the whole text, and the next small edit still sees it whole.
TEST(SourceDecoding, ALargePasteAndAnEditAfterIt) {
  Fixture f;
  f.Load(Gb("中"));  // GB18030 bytes: not UTF-8
  std::string pasted;
  while (pasted.size() < (3u << 20)) pasted += "%E\xC3\xA9 ";  // "%Eé " in UTF-8
  f.Edit(2, 2, pasted);
  EXPECT_EQ(f.Text(), Gb("中") + pasted);  // the GB18030 character keeps the text from being UTF-8
  f.Edit(0, 2, "");                        // now it is UTF-8 throughout: converted
  EXPECT_EQ(f.Text(), Utf8ToAnsi(pasted));
  EXPECT_NE(f.Text(), pasted);
  EXPECT_EQ(f.window.caret, 0u);
}

// Random edits of texts made of escapes, their parts, "%E", UTF-8 and GB18030 characters: after
// each one the text is what decoding the whole text gives.
TEST(SourceDecoding, EditsGiveWhatDecodingTheWholeTextGives) {
  const std::vector<std::string> pieces = {
      "\\",  "u",    "4e2d",    "00e9",    "%E",     "%E4",          "\"",       ",",        "a",   " ",
      "\\u", "\\\\", "\\ud83d", "\\ude00", Gb("中"), "\xE4\xB8\xAD", "\xC3\xA9", "\x81\x5C", "\xE4"};
  std::mt19937 rng(5);
  const auto piece = [&](size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += pieces[rng() % pieces.size()];
    return text;
  };
  int decoded = 0;
  int converted = 0;
  for (int run = 0; run < 200; ++run) {
    Fixture f;
    f.Load(piece(rng() % 12));
    ASSERT_EQ(f.Text(), DecodedWhole(piece(0) + f.Text()));
    for (int round = 0; round < 60; ++round) {
      const std::string before = f.Text();
      if (DecodeEscapes(before) != before) {
        f.Load(DecodedWhole(before));  // decoding made a new escape: start again from the whole text
        continue;
      }
      const size_t from = rng() % (before.size() + 1);
      const size_t to = std::min(before.size(), from + rng() % 4);
      const std::string typed = piece(rng() % 3);
      std::string expected = before;
      expected.replace(from, to - from, typed);
      f.Edit(from, to, typed);
      ASSERT_EQ(f.Text(), DecodedWhole(expected)) << "run " << run << " round " << round;
      if (f.Text() != expected)
        ++(ContainsPercentE(expected) && Utf8ToAnsi(expected) != expected ? converted : decoded);
    }
  }
  // Both kinds of decoding happened often enough for the comparison to mean something.
  EXPECT_GT(decoded, 100);
  EXPECT_GT(converted, 20);
}

}  // namespace
}  // namespace qoxa::app::testing
