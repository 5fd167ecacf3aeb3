// The text written under a limit: a prefix of the whole text, cut at a character boundary, and
// the writing stops there even where the whole text would be far too big to build.
#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage.h"
#include "zyengine/ZyJson.h"
#include "zyengine/ZyTextPieces.h"

namespace qoxa::zy {
namespace {

// Every limit from nothing to the whole text, over ASCII, two- and four-byte characters and
// the pretty layout's line breaks and tabs.
TEST(TextLimit, EveryLimitGivesAPrefixOfWholeCharacters) {
  ZyJson doc;
  ASSERT_EQ(doc.Parse(platform::Utf8ToGb18030(R"({"名称":["中文😀", {"k":"a\"b"}], "n":1.50, "t":true})")), 1);
  for (const bool pretty : {false, true}) {
    const std::string whole = doc.ToText("", pretty);
    for (size_t limit = 0; limit <= whole.size() + 1; ++limit) {
      bool truncated = false;
      const std::string text = doc.ToText("", pretty, true, limit, truncated);
      EXPECT_EQ(truncated, limit < whole.size()) << limit;
      EXPECT_EQ(text, whole.substr(0, text.size())) << limit;
      EXPECT_LE(text.size(), limit) << limit;
      // Cut where a character starts: the rest of the text converts on its own.
      EXPECT_EQ(platform::Gb18030ToUtf8(text) + platform::Gb18030ToUtf8(whole.substr(text.size())),
                platform::Gb18030ToUtf8(whole))
          << limit;
    }
  }
}

// A document nested 100,000 levels deep writes about five billion tabs when pretty: under a
// limit of one megabyte the writing ends at once.
TEST(TextLimit, DeepDocumentStopsAtTheLimit) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += R"({"a":)";
  text += "1";
  text.append(100000, '}');
  ZyJson doc;
  ASSERT_EQ(doc.Parse(text), 1);
  bool truncated = false;
  const std::string written = doc.ToText("", true, true, size_t{1} << 20, truncated);
  EXPECT_TRUE(truncated);
  EXPECT_EQ(written.size(), size_t{1} << 20);  // tabs fill it up to the last byte
  EXPECT_TRUE(written.starts_with("{\r\n\t\"a\":{\r\n\t\t\"a\":{"));
}

// The text in pieces: for pieces of every size from one byte, with and without a limit, the pieces
// joined are the text written at once, and the text is cut at the same place.
TEST(TextPieces, JoinedPiecesAreTheTextWrittenAtOnce) {
  ZyJson doc;
  ASSERT_EQ(
      doc.Parse(platform::Utf8ToGb18030(
          R"({"名称":["中文😀", {"k":"a\"b", "e":{}, "l":[]}], "n":1.50, "t":true, "d":{"x":[[1],[2,{"y":null}]]}})")),
      1);
  for (const bool pretty : {false, true}) {
    for (const std::string_view path : {"", "名称", "d.x", "n", "missing"}) {
      const std::string gbPath = platform::Utf8ToGb18030(path);
      const std::string whole = doc.ToText(gbPath, pretty);
      for (const size_t limit : {whole.size() + 1, whole.size() / 2, size_t{0}}) {
        bool truncated = false;
        const std::string expected = doc.ToText(gbPath, pretty, true, limit, truncated);
        for (size_t bytes = 1; bytes <= whole.size() + 1; ++bytes) {
          const std::unique_ptr<ZyTextPieces> pieces = doc.TextPieces(gbPath, pretty, true, limit);
          std::string joined;
          size_t calls = 0;
          while (pieces->Next(joined, bytes)) ASSERT_LE(++calls, whole.size()) << "never ends";
          EXPECT_EQ(joined, expected) << path << " pretty " << pretty << " limit " << limit << " bytes " << bytes;
          EXPECT_EQ(pieces->Truncated(), truncated) << path << " limit " << limit << " bytes " << bytes;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qoxa::zy
