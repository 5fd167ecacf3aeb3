// jy paths written for random member names, evaluated by the real jy engine in its worker: each
// path finds the member it was written for, whatever bytes its name holds (quotes, backslashes,
// line breaks as escapes, bytes that form no character, \u0000 and lone surrogates).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/TreeImport.h"
#include "app/TreeWalk.h"
#include "app/text/PathDialects.h"
#include "platform/CodePage.h"
#include "scripthost/JyClient.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {
namespace {

// Pieces of a member name as written in the JSON text (GB18030 bytes).
struct Piece {
  std::string json;
  bool highByteAlone = false;  // a byte from 0x80 up that forms no character by itself
  bool keptEscape = false;     // \u0000 or a surrogate half: the tree document keeps it as written
  bool backslash = false;      // an escaped backslash
};

std::vector<Piece> NamePieces() {
  std::vector<Piece> pieces;
  for (const char* ascii : {"'", "]", "[", ")", "+", "/", "*", "a", "Z", "0", "7", " ", ".", "$", ";", "\t", "`"}) {
    pieces.push_back({ascii});
  }
  for (const char* escape :
       {"\\\"", "\\n", "\\r", "\\t", "\\/", "\\u2028", "\\u2029", "\\ud83d\\ude00", "\\u0027", "\\u4e2d", "\\u0081"}) {
    pieces.push_back({escape});
  }
  for (const char* kept : {"\\u0000", "\\ud800", "\\udfff"}) pieces.push_back({kept, false, true});
  for (const char* backslash : {"\\\\", "\\u005c"}) pieces.push_back({backslash, false, false, true});
  for (const char* utf8 : {"中", "乗", "\u0080", "\u2028", "\u2029", "😀", "\uFFFD"}) {
    pieces.push_back({platform::Utf8ToGb18030(utf8)});
  }
  for (unsigned byte : {0x80u, 0x81u, 0xA1u, 0xD6u, 0xFEu, 0xFFu}) {
    pieces.push_back({std::string(1, static_cast<char>(byte)), true});
  }
  return pieces;
}

// A name of a few random pieces. A byte from 0x80 up that stands alone takes the byte after it
// into one character where the text is read as GB18030, and the tree document and the engine's
// conversion do not pair every such byte alike: it is followed only by an ASCII character other
// than a backslash (which would start an escape in one of them and not in the other), never put
// at the end (it would take the closing quote). A name may hold kept escapes and backslashes
// together: the tree document's name then keeps its backslashes escaped too.
std::string RandomName(std::mt19937& random, const std::vector<Piece>& pieces) {
  std::uniform_int_distribution<size_t> count(1, 6);
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  std::string json;
  bool lastAlone = false;
  for (size_t i = count(random); i > 0; --i) {
    const Piece& piece = pieces[pick(random)];
    if (lastAlone && (piece.json[0] == '\\' || static_cast<unsigned char>(piece.json[0]) >= 0x80)) json += 'x';
    json += piece.json;
    lastAlone = piece.highByteAlone;
  }
  if (lastAlone) json += 'x';
  return json;
}

TEST(JyPathRoundTrip, EveryRandomNameIsFoundByItsPath) {
  const std::vector<Piece> pieces = NamePieces();
  std::mt19937 random(20261213);
  script::JyClient engine;
  ASSERT_TRUE(engine.StartWorker());
  constexpr int kDocuments = 60;
  constexpr int kNamesPerDocument = 40;
  int checked = 0;
  for (int d = 0; d < kDocuments; ++d) {
    // {"<name>":0,"<name>":1,…} inside an array, so that the paths also have a step before the
    // name; each name starts with its number, so no two are the same.
    std::string source = "[{";
    for (int i = 0; i < kNamesPerDocument; ++i) {
      if (i > 0) source += ',';
      const std::string number = std::to_string(i);
      source += '"';
      source += number + RandomName(random, pieces) + "\":" + number;
    }
    source += "}]";
    SCOPED_TRACE(source);
    tree::JsonDoc check;
    ASSERT_TRUE(check.ParseText(source));
    ASSERT_EQ(engine.Parse(source).status, script::JyStatus::Answered);

    const std::shared_ptr<const TreeItems> items = ComputeTreeItems(source, Mode::Jy);
    ASSERT_EQ(items->Size(), static_cast<size_t>(kNamesPerDocument) + 2);
    TreeWalk walk(items->Document(), Mode::Jy, true);
    std::string path;
    std::string label;
    for (size_t item = 0; walk.Next(); ++item) {
      items->Path(item, path);
      EXPECT_EQ(walk.Path(), path);  // the window and the command-line tool write the same path
      if (item < 2) continue;
      items->Label(item, label);
      SCOPED_TRACE(label);
      EXPECT_TRUE(IsReadOnlyJyPath(path)) << path;
      const script::JyReply reply = engine.GetValue(path, true);
      ASSERT_EQ(reply.status, script::JyStatus::Answered);
      EXPECT_EQ(reply.text, items->Document().ValueView(items->Node(item))) << path;
      ++checked;
    }
  }
  EXPECT_EQ(checked, kDocuments * kNamesPerDocument);
}

}  // namespace
}  // namespace qoxa::app
