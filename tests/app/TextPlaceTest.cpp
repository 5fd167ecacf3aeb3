// Lines and columns of texts held without a line index (the headless window, the CLI).
#include <gtest/gtest.h>

#include <string>

#include "AppTestSupport.h"

namespace qoxa::app::testing {
namespace {

// LF, CR LF and a CR alone each end a line; bytes of Chinese characters never count as one.
TEST(TextPlace, LinesAreCountedByTheirBreaksInEveryForm) {
  const struct {
    const char* utf8;
    size_t lines;
  } cases[] = {
      {"", 1},       {"{}", 1},  {"a\n", 2}, {"a\r\nb", 2}, {"a\rb\r", 3}, {"\r\r\n\n", 4}, {"中\r文\n字\r\n", 4},
      {"\n\n\n", 4}, {"😀\r", 2}, {"\r", 2},
  };
  for (const auto& c : cases) {
    const std::string text = Gb(c.utf8);
    EXPECT_EQ(CountLines(text), c.lines) << c.utf8;
    EXPECT_EQ(CountPlace(text, SIZE_MAX).line, c.lines) << c.utf8;
  }
}

// The status line's facts of the source box come from the window's own text.
TEST(TextPlace, HeadlessWindowShowsTheSourceLinesAfterACommand) {
  TestWindow w;
  w.SetSource("{\"a\": 1,\r\n \"b\": [\r2]}\n");
  w.commands.OnCompactClicked();
  EXPECT_EQ(Utf8(w.window.Status(StatusPart::Source)), "19 字节，3 行");
}

}  // namespace
}  // namespace qoxa::app::testing
