#include <gtest/gtest.h>

#include "platform/CodePage.h"

using namespace qoxa::platform;

TEST(CodePage, RoundTripsChineseAndCharactersOutsideCodePage936) {
  const std::string utf8 = "中文 a\xF0\x9F\x98\x80 \xE2\x82\xAC";  // 中文, an emoji, the euro sign
  const std::string gb = Utf8ToGb18030(utf8);
  EXPECT_EQ(gb.substr(0, 4), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(Gb18030ToUtf8(gb), utf8);
  EXPECT_EQ(Utf16ToGb18030(Gb18030ToUtf16(gb)), gb);
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(utf8)), utf8);
}

TEST(CodePage, InvalidBytesBecomeReplacementCharactersAndConversionGoesOn) {
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(Gb18030ToUtf8("a\xFF"), "a\xEF\xBF\xBD");  // a lead byte cut off at the end
  const char16_t lone[] = {u'x', 0xD800, u'y', 0};
  EXPECT_EQ(Utf16ToUtf8(lone), "x\xEF\xBF\xBDy");
  EXPECT_EQ(Utf8ToGb18030(""), "");
}

TEST(CodePage, Utf8Validation) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"plain", true},         {"中", true},        {"\xF0\x9F\x98\x80", true}, {"\xC0\xAF", false},
      {"\xED\xA0\x80", false}, {"\xE4\xB8", false}, {"\xD6\xD0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    std::string converted = "stale";
    EXPECT_EQ(ValidUtf8ToGb18030(c.bytes, converted), c.valid) << c.bytes;
    EXPECT_EQ(converted, c.valid ? Utf8ToGb18030(c.bytes) : "") << c.bytes;
  }
  EXPECT_TRUE(HasNonAscii("a\x80"));
  EXPECT_FALSE(HasNonAscii("%E4%B8%AD"));
}

// Every Unicode scalar value (all 1,112,064, U+0000 included) has a GB18030 code and comes back
// from it, through every conversion.
TEST(CodePage, EveryScalarValueRoundTripsThroughGb18030) {
  std::u16string all;
  all.reserve(0x110000 * 2);
  size_t scalars = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    ++scalars;
    if (c < 0x10000) {
      all += static_cast<char16_t>(c);
    } else {
      all += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      all += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  ASSERT_EQ(scalars, 1112064u);
  const std::string gb = Utf16ToGb18030(all);
  const std::u16string back = Gb18030ToUtf16(gb);
  ASSERT_EQ(back.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    ASSERT_EQ(static_cast<uint32_t>(back[i]), static_cast<uint32_t>(all[i])) << "at UTF-16 unit " << i;
  }
  const std::string utf8 = Utf16ToUtf8(all);
  EXPECT_EQ(Utf8ToGb18030(utf8), gb);
  EXPECT_TRUE(Gb18030ToUtf8(gb) == utf8);
}

// The other way round: every two-byte code and every four-byte code of the Basic Multilingual
// Plane decodes to one character whose code it is (no code is lost or shared).
TEST(CodePage, EveryGb18030CodeOfTheBasicPlaneDecodesToItsOwnCharacter) {
  int twoByte = 0, fourByte = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string decoded = Gb18030ToUtf16(code);
      if (decoded.size() != 1 || decoded[0] == 0xFFFD) continue;  // codes without a character
      ++twoByte;
      EXPECT_EQ(Utf16ToGb18030(decoded), code) << std::hex << lead << trail;
    }
  }
  for (unsigned b1 = 0x81; b1 <= 0x84; ++b1) {
    for (unsigned b2 = 0x30; b2 <= 0x39; ++b2) {
      for (unsigned b3 = 0x81; b3 <= 0xFE; ++b3) {
        for (unsigned b4 = 0x30; b4 <= 0x39; ++b4) {
          const std::string code{static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3),
                                 static_cast<char>(b4)};
          const std::u16string decoded = Gb18030ToUtf16(code);
          if (decoded.size() != 1 || decoded[0] == 0xFFFD) continue;
          ++fourByte;
          EXPECT_EQ(Utf16ToGb18030(decoded), code) << std::hex << b1 << b2 << b3 << b4;
        }
      }
    }
  }
  // One code for each character of the plane outside ASCII and the surrogates; U+FFFD is counted
  // apart (it was skipped above, as it also stands for the codes without a character).
  EXPECT_EQ(twoByte + fourByte + 1, 65536 - 128 - 2048);
}

// Texts far longer than the pieces the conversions work in, with characters of every length
// across the piece boundaries; converted whole, or piece by piece at the ends PieceEnd finds.
TEST(CodePage, LongTextsConvertAcrossPiecesAndInPieces) {
  std::string utf8;
  for (int i = 0; utf8.size() < 200000; ++i) utf8 += i % 7 == 0 ? "\xF0\x9F\x98\x80" : i % 3 == 0 ? "a" : "中";
  const std::string gb = Utf8ToGb18030(utf8);
  EXPECT_EQ(Gb18030ToUtf8(gb), utf8);
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(utf8)), utf8);
  EXPECT_EQ(Utf16ToGb18030(Gb18030ToUtf16(gb)), gb);
  std::string converted;
  ASSERT_TRUE(ValidUtf8ToGb18030(utf8, converted));
  EXPECT_EQ(converted, gb);
  EXPECT_FALSE(ValidUtf8ToGb18030(utf8 + "\xFF", converted));

  // No byte below 0x30 in it: the piece ends are found character by character.
  std::string pieces;
  for (std::string_view rest = gb; !rest.empty();) {
    size_t end = Gb18030PieceEnd(rest.substr(0, 1001));
    if (end == 0 || rest.size() <= 1001) end = rest.size();
    AppendGb18030ToUtf8(rest.substr(0, end), pieces);
    rest.remove_prefix(end);
  }
  EXPECT_EQ(pieces, utf8);
  EXPECT_EQ(Gb18030PieceEnd("ab,\xD6\xD0\xD6"), 3u);  // after the comma
}
