#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/DroppedFile.h"
#include "platform/SystemInfo.h"

namespace qoxa::app::testing {
namespace {

TEST(ClearCommand, EmptiesBoxesAndTreeAndChecksJy) {
  TestWindow t;
  t.window.SetChecked(RadioButton::E2ee, true);
  t.SetSource(R"({"a":1})");
  t.commands.OnImportClicked();
  for (EditBox box : {EditBox::Path, EditBox::Result, EditBox::Find}) t.window.SetText(box, "x");
  t.commands.OnClearClicked();
  for (EditBox box : {EditBox::Source, EditBox::Path, EditBox::Result, EditBox::Find})
    EXPECT_EQ(t.window.Text(box), "");
  EXPECT_TRUE(t.window.IsChecked(RadioButton::Jy));
  for (RadioButton radio : {RadioButton::Zy, RadioButton::Hx, RadioButton::E2ee})
    EXPECT_FALSE(t.window.IsChecked(radio));
  EXPECT_EQ(t.commands.CheckedMode(), Mode::Jy);
  EXPECT_EQ(t.window.TreeItemCount(), 0);
  EXPECT_EQ(t.commands.PathTable().Size(), 2u) << "the path table waits for the next import";
}

TEST(ModeCommand, EmptySourceClearsPathAndResultThenShowsTheImportMessage) {
  TestWindow t;
  t.window.SetText(EditBox::Path, "a");
  t.window.SetText(EditBox::Result, "1");
  t.window.SetChecked(RadioButton::Hx, true);
  t.commands.OnModeClicked();
  EXPECT_EQ(t.window.Text(EditBox::Path), "");
  EXPECT_EQ(t.window.Text(EditBox::Result), "");
  ASSERT_EQ(t.window.Messages().size(), 1u);
  EXPECT_EQ(Utf8(t.window.Messages()[0].text), "JSON原文本内容为空，请输入数据！");
}

TEST(ModeCommand, RebuildsTheTreeForTheCheckedMode) {
  TestWindow t;
  t.SetSource(R"({"x1":2})");
  t.commands.OnModeClicked();  // jy, the button already checked
  EXPECT_EQ(t.Items()[1].path, "['x1']");
  t.window.SetChecked(RadioButton::Zy, true);
  t.commands.OnModeClicked();
  EXPECT_EQ(t.Items()[1].path, "x1");
  EXPECT_EQ(t.commands.CheckedMode(), Mode::Zy);
  t.SetSource(R"({"y2":3})");
  t.commands.OnModeClicked();  // zy again: rebuilt all the same
  EXPECT_EQ(t.Items()[1].path, "y2");
}

// Ctrl+Z selects all, the next Ctrl+Z drops the selection, and so on; nothing else is acted on.
// The box keeps the focus from the first press on, so every press reaches it.
TEST(SourceKeyDown, CtrlZTogglesSelectAll) {
  struct Press {
    int key;
    int modifiers;
    bool selectedAfter;
  };
  const Press presses[] = {
      {90, 1, true},   // 1st Ctrl+Z
      {90, 3, true},   // Ctrl+Shift+Z: ignored
      {90, 0, true},   // plain Z: ignored
      {89, 1, true},   // Ctrl+Y: ignored
      {90, 5, true},   // Ctrl+Alt+Z: ignored
      {90, 1, false},  // 2nd Ctrl+Z
      {90, 2, false},  // Shift+Z: ignored
      {90, 1, true},   // 3rd Ctrl+Z
      {90, 1, false},
  };
  TestWindow t;
  t.SetSource("[1,2]");
  int step = 0;
  for (const Press& press : presses) {
    t.commands.OnSourceKeyDown(press.key, press.modifiers);
    EXPECT_EQ(t.window.AllSelected(EditBox::Source), press.selectedAfter) << "step " << step;
    EXPECT_TRUE(t.window.HasFocus(EditBox::Source)) << "step " << step;
    ++step;
  }
  EXPECT_EQ(t.window.Text(EditBox::Source), "[1,2]");
}

class DroppedFileTest : public ::testing::Test {
 protected:
  std::string WriteFile(const std::string& bytes) {
    const std::string path = (dir_ / ("drop" + std::to_string(count_++))).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qoxa-drop-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  int count_ = 0;
};

TEST_F(DroppedFileTest, BytesBecomeTheSourceText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;  // GB18030
  };
  const std::string zhongGb = Gb("中");
  const Case cases[] = {
      {"ascii", "[1, 2]", "[1, 2]"},
      {"zero byte ends the text", std::string("[1]\0[2]", 7), "[1]"},
      {"gb18030 taken as is", "[\"" + Gb("中文数据") + "\"]", "[\"" + Gb("中文数据") + "\"]"},
      {"utf-8 without mark", "[\"\xE4\xB8\xAD\"]", "[\"" + zhongGb + "\"]"},
      {"utf-8 with mark", "\xEF\xBB\xBF[\"\xE4\xB8\xAD\"]", "[\"" + zhongGb + "\"]"},
      {"utf-8 mark, ascii", "\xEF\xBB\xBF{}", "{}"},
      {"utf-16le", std::string("\xFF\xFE[\0\x2D\x4E]\0", 8), "[" + zhongGb + "]"},
      {"utf-16be", std::string("\xFE\xFF\0[\x4E\x2D\0]", 8), "[" + zhongGb + "]"},
      {"utf-16le, zero unit ends",
       std::string("\xFF\xFE"
                   "1\0\0\0"
                   "2\0",
                   8),
       "1"},
      {"utf-16le outside the BMP", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), Gb("\xF0\x9F\x98\x80")},
      // Without a byte-order mark: the zero bytes of the characters below U+0100 tell UTF-16
      // and its byte order (中 is U+4E2D, 一 is U+4E00).
      {"utf-16le without mark", std::string("{\0\"\0a\0\"\0:\0\"\0b\0\"\0}\0", 18), R"({"a":"b"})"},
      {"utf-16be without mark", std::string("\0{\0\"\0a\0\"\0:\0\"\0b\0\"\0}", 18), R"({"a":"b"})"},
      {"utf-16le without mark, Chinese", std::string("[\0\"\0\x2D\x4E\x00\x4E\"\0]\0", 12), "[\"" + Gb("中一") + "\"]"},
      {"utf-16be without mark, Chinese", std::string("\0[\0\"\x4E\x2D\x4E\x00\0\"\0]", 12), "[\"" + Gb("中一") + "\"]"},
      // An even length with a zero byte is no UTF-16 unless the first character says so.
      {"even length, zero byte inside", std::string("[1]\0[22]", 8), "[1]"},
      {"even length, zero padding", std::string("[1]\0\0\0", 6), "[1]"},
      {"empty file", "", ""},
  };
  for (const Case& c : cases) {
    TestWindow t;
    t.SetSource("old");
    t.commands.OnFileDropped(WriteFile(c.bytes));
    EXPECT_EQ(t.window.Text(EditBox::Source), c.expected) << c.name;
  }
}

TEST_F(DroppedFileTest, UnreadableFileEmptiesTheSourceBox) {
  const std::string missing = (dir_ / "missing.json").string();
  const std::string unreadable = WriteFile("[1]");
  std::filesystem::permissions(unreadable, std::filesystem::perms::none);
  // Root, or a system whose rights these are not (Windows only makes the file read-only).
  const bool rootReadsAnyway = std::ifstream(unreadable).is_open();
  // A sparse file larger than the machine's memory: refused before anything is read.
  const std::string huge = (dir_ / "huge.json").string();
  { std::ofstream(huge, std::ios::binary) << "["; }
  const auto memoryBytes = static_cast<uintmax_t>(qoxa::platform::PhysicalMemoryBytes());
  std::error_code error;
  std::filesystem::resize_file(huge, memoryBytes + (1u << 20), error);
  std::vector<std::string> names = {missing, dir_.string(), unreadable, huge};
#if !defined(_WIN32)
  // Special files are refused without waiting on them: a FIFO nobody writes to would block the
  // open, an endless device would be read until memory runs out.
  const std::string fifo = (dir_ / "fifo.json").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  names.push_back(fifo);
  names.push_back("/dev/zero");
#endif
  for (const std::string& name : names) {
    if (name == unreadable && rootReadsAnyway) continue;
    if (name == huge && error) continue;
    TestWindow t;
    t.SetSource("[1]");
    t.commands.OnFileDropped(name);
    EXPECT_EQ(t.window.Text(EditBox::Source), "") << name;
    EXPECT_EQ(Utf8(t.window.Status(StatusPart::Notice)), "无法读取文件：" + name);
    EXPECT_EQ(t.window.Status(StatusPart::Source), "") << name;
  }
  // Windows keeps a read-only file from being removed with its folder.
  std::filesystem::permissions(unreadable, std::filesystem::perms::owner_all);
}

// The status line shows the file's size while the box holds the file's text, and the UTF-8 size
// of the text once it is edited (GB18030 holds 中 in two bytes, UTF-8 in three).
TEST_F(DroppedFileTest, StatusShowsTheFileSizeThenTheUtf8Size) {
  TestWindow t;
  t.commands.OnFileDropped(WriteFile("\xEF\xBB\xBF[\"\\u4e2d\", \"\xE4\xB8\xAD\"]\n"));  // 21 bytes
  EXPECT_EQ(t.TextOf(EditBox::Source), "[\"中\", \"中\"]\n");
  EXPECT_EQ(Utf8(t.window.Status(StatusPart::Source)), "21 字节，2 行");
  t.window.SetText(EditBox::Source, t.window.Text(EditBox::Source) + "1");
  t.commands.OnSourceTextChanged();
  EXPECT_EQ(Utf8(t.window.Status(StatusPart::Source)), "16 字节，2 行");
}

TEST_F(DroppedFileTest, DroppedTextGoesThroughEscapeDecoding) {
  TestWindow t;
  t.commands.OnFileDropped(WriteFile(R"({"a":"\u4e2d\u6587"})"));
  EXPECT_EQ(t.TextOf(EditBox::Source), R"({"a":"中文"})");
}

// A window that reports the program's own writes into the source box as changes, the way some
// toolkits do: the handler's own write must not run it again.
class EchoingWindow : public HeadlessServices {
 public:
  void SetText(EditBox box, std::string_view text) override {
    HeadlessServices::SetText(box, text);
    Echo(box);
  }
  void AdoptText(EditBox box, std::string&& text) override {
    HeadlessServices::AdoptText(box, std::move(text));
    Echo(box);
  }
  void Echo(EditBox box) {
    if (box != EditBox::Source || commands == nullptr) return;
    ++sourceWrites;
    commands->OnSourceTextChanged();
  }
  MainCommands* commands = nullptr;
  int sourceWrites = 0;
};

TEST(SourceTextChanged, HandlerDoesNotRunForItsOwnWrites) {
  EchoingWindow window;
  MainCommands commands(window);
  // The escaped backslash stays escaped, so the decoded text still holds a backslash-u: were the
  // handler run for its own write it would decode again and again.
  window.SetText(EditBox::Source, R"(["\u005c\u4e2d"])");
  window.commands = &commands;
  commands.OnSourceTextChanged();  // the user's edit
  EXPECT_EQ(Utf8(window.Text(EditBox::Source)), R"(["\u005c中"])");
  EXPECT_EQ(window.sourceWrites, 1);
}

// Sizes as the file dialog shows them; the UTF-8 size of GB18030 text of every length.
TEST(StatusSize, SizesAndUtf8LengthsAsTheUserKnowsThem) {
  const struct {
    uint64_t bytes;
    const char* shown;
  } sizes[] = {
      {0, "0 字节"},          {999, "999 字节"},     {1023, "1,023 字节"},       {1024, "1.00 KiB"},
      {631501, "616.70 KiB"}, {1500000, "1.43 MiB"}, {300u << 20, "300.00 MiB"}, {uint64_t{5} << 30, "5.00 GiB"}};
  for (const auto& c : sizes) EXPECT_EQ(Utf8(SizeText(c.bytes)), c.shown) << c.bytes;
  const struct {
    const char* utf8;
  } texts[] = {{""}, {"plain ASCII over eight bytes"}, {"中"}, {"é·×Ω"}, {"😀a"}, {"abcdefg中hijklmnop😀€"},
               {"丂ˊЁ\uE000齄"}};  // GBK's own Han area, a two-byte symbol below U+0800, a user-defined one
  for (const auto& c : texts) EXPECT_EQ(Utf8SizeOfGb18030(Gb(c.utf8)), std::string_view(c.utf8).size()) << c.utf8;
}

TEST(DroppedBytes, ReadFailsWithoutThrowing) {
  std::string bytes = "left over";
  EXPECT_FALSE(ReadDroppedFile("/nonexistent/qoxa/file", bytes));
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace qoxa::app::testing
