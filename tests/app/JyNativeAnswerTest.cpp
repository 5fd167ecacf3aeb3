// jy's answers for strict JSON found from the text itself, compared with what the script engine
// in its worker answers for the same text and path: over every item of the documents below and
// of generated ones, and for the paths and texts the native answer must leave to the worker.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "SelectionWindow.h"
#include "scripthost/JyClient.h"
#include "scripthost/JyNativeJson.h"
#include "standins/CometJson.h"

namespace qoxa::app::testing {
namespace {

using namespace std::chrono_literals;

// Every item's path as the import writes it for jy; for each path the native answer, where it
// gives one, must be the worker's byte for byte. Answers how many items were answered natively.
size_t CompareEveryItem(const std::string& gbText, size_t& items) {
  SelectionWindow w;
  w.window.SetChecked(RadioOf(Mode::Jy), true);
  w.window.SetText(EditBox::Source, gbText);
  w.commands.OnImportClicked();
  script::JyClient worker;
  const script::JyReply parsed = worker.Parse(gbText);
  EXPECT_EQ(parsed.status, script::JyStatus::Answered);
  EXPECT_TRUE(parsed.hasValue);
  const ItemPaths& paths = w.commands.PathTable();
  items = paths.Size();
  size_t native = 0;
  for (size_t i = 0; i < paths.Size(); ++i) {
    const std::string path = paths.At(i);
    const std::optional<std::string> answer = script::JyNativeJsonAt(gbText, path);
    if (!answer) continue;
    ++native;
    const script::JyReply reply = worker.GetValue(path, true);
    EXPECT_EQ(reply.status, script::JyStatus::Answered);
    EXPECT_EQ(Utf8(*answer), Utf8(reply.text)) << "path " << Utf8(path);
  }
  return native;
}

// Documents that hold what the engine's reader and writer treat specially (UTF-8 here).
TEST(JyNativeAnswer, EveryItemOfTheDocumentsAsTheWorkerAnswersIt) {
  struct Document {
    std::string text;
    size_t leftToWorker;  // items whose paths the native answer does not settle
  };
  const Document documents[] = {
      // Numbers: the shortest text that reads back, the plain and exponent forms, -0, infinities.
      {R"([0,-0,-0.0,1.5,1e22,1e21,1e20,123e18,1e-7,0.000001,1.25e-6,12345678901234567890,9007199254740993,)"
       R"(5e-324,1e-400,-1e-400,1e400,-1e400,0.1,100,1E2,2.5e-3,-2.5E+3,0.30000000000000004,)"
       R"(123456789012345678901234567890e-10,1e+0,4.35,-123456789012345,999999999999999999999,1.7976931348623157e308])",
       0},
      // Member order: index-like names first ascending, then the others as they first appear; a
      // repeated name keeps its first place with its last value (also when spelt with escapes).
      {R"({"b":1,"2":2,"a":3,"1":4,"01":5,"4294967295":6,"4294967294":7,"-1":8,"b":9,"\u0061":10,"0":11,"1.0":12})", 0},
      // The members of the first "k" are no members of the value: the script holds the second.
      {R"({"k":{"x":1,"y":2,"x":{"z":[1,2]}},"k":[3,{"10":1,"9":2}]})", 6},
      // Strings: the writer's escapes, the classic ones, unpaired surrogates, characters of every
      // size. The tree keeps the name "ctl\u0000" with its escape, which the path writes as the
      // same escape in a string literal: it names the member too.
      {R"({"s":"a\"b\\c\/d\b\f\n\r\t\u0001\u001f\u007f\u0080\u009f\u00ad\u0600\u200d\u2028\u2029\u2060\ufeff\ufff0\ufffd",)"
       R"("lone":["\ud800","x\udc00y","\udbff\udfff","\ude00\ud83d","\ud83d\ude00"],"中文名":"汉字，标点。","😀":"𝄞 ü ß",)"
       R"("\u4e2d":"\u4E2D","ctl\u0000":"\u0000","raw":"\u007F","sp ace":" ","q'uote":"it's","back\\slash":"\\"})",
       0},
      // Containers: empty ones, names that need brackets, nesting, literals.
      {R"({"a":[{"b":[[],{}]},[1,[2,[3,[4,[]]]]]],"":{"":[]},"x y":{"it's":true,"q\"":null,"f":false},"length":3})", 0},
      {R"([[],[],[[]],{},[{}],[true,false,null]])", 0},
      {"  [ 1 , { \"a\" : [ ] , \"b\" : { } } , \"x\" ]  ", 0},
  };
  for (const Document& document : documents) {
    SCOPED_TRACE(document.text);
    const std::string gb = Gb(document.text);
    ASSERT_TRUE(script::JyNativeTakesText(gb));
    size_t items = 0;
    EXPECT_EQ(CompareEveryItem(gb, items) + document.leftToWorker, items);
  }
}

// A random strict JSON text: names from a small set (so that they repeat and some are
// index-like), numbers of every form, strings with escapes and Chinese text, nesting.
class DocumentMaker {
 public:
  explicit DocumentMaker(unsigned seed) : random_(seed) {}

  std::string Make() {
    std::string out;
    Container(out, 0);
    return out;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  void Container(std::string& out, int depth) {
    const bool object = Pick(2) == 0;
    out += object ? '{' : '[';
    const int count = Pick(6);
    for (int i = 0; i < count; ++i) {
      if (i > 0) out += ',';
      if (object) {
        static const char* const kNames[] = {"a",   "b",       "0",  "1",    "7", "10",    "名",
                                             "x y", "\\u0061", "01", "it's", "",  "length"};
        out += '"';
        out += kNames[Pick(13)];
        out += "\":";
      }
      Value(out, depth + 1);
    }
    out += object ? '}' : ']';
  }

  void Value(std::string& out, int depth) {
    const int kind = Pick(depth < 5 ? 8 : 6);
    switch (kind) {
      case 0: out += Pick(2) ? "true" : (Pick(2) ? "false" : "null"); break;
      case 1:
      case 2: Number(out); break;
      case 3:
      case 4:
      case 5: String(out); break;
      default: Container(out, depth); break;
    }
  }

  void Number(std::string& out) {
    if (Pick(2)) out += '-';
    const int digits = 1 + Pick(20);
    out += static_cast<char>('1' + Pick(9));
    for (int i = 1; i < digits; ++i) out += static_cast<char>('0' + Pick(10));
    if (Pick(2)) {
      out += '.';
      for (int i = Pick(12); i >= 0; --i) out += static_cast<char>('0' + Pick(10));
    }
    if (Pick(2)) {
      out += Pick(2) ? 'e' : 'E';
      static const char* const kSigns[] = {"", "+", "-"};
      out += kSigns[Pick(3)];
      out += std::to_string(Pick(340));
    }
  }

  void String(std::string& out) {
    static const char* const kPieces[] = {
        "a",   "Z",       " ",       "中",      "文",      "😀",       "\\n",     "\\\"",    "\\\\",           "\\/",
        "\\t", "\\u0000", "\\u001f", "\\u007f", "\\u00ad", "\\u2028", "\\ud800", "\\udfff", "\\ud83d\\ude00", "\\uFEFF",
        "'",   "\x7f"};
    out += '"';
    for (int i = Pick(8); i > 0; --i) out += kPieces[Pick(22)];
    out += '"';
  }

  std::mt19937 random_;
};

TEST(JyNativeAnswer, EveryItemOfGeneratedDocumentsAsTheWorkerAnswersIt) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const std::string document = DocumentMaker(seed).Make();
    SCOPED_TRACE(document);
    const std::string gb = Gb(document);
    ASSERT_TRUE(script::JyNativeTakesText(gb));
    size_t items = 0;
    CompareEveryItem(gb, items);
  }
}

// Where the answer is not certain without the script engine, the native answer stays out.
TEST(JyNativeAnswer, LeavesToTheWorkerWhatItCannotSettle) {
  const std::string document = Gb(R"({"a":[1,2],"s":"text","o":{"k":1},"n":null,"名":1})");
  const char* const paths[] = {
      "a.length", "s.length",      "o.constructor", "o.toJSONString", "missing",    "a[2]",
      "a[01]",    "o.k.x",         "n.x",           "a[0]+1",         "o['k'+'']",  "o[\"k\"].x",
      ".o",       "o..k",          "o.k;",          "a[-1]",          "o['\\x6b']", "o['k']['x']",
      "名",       "a[4294967295]",
  };
  for (const char* path : paths) {
    EXPECT_EQ(script::JyNativeJsonAt(document, Gb(path)), std::nullopt) << path;
  }
  // What it does settle, in every spelling of a plain path.
  const std::pair<const char*, const char*> answered[] = {
      {"o.k", "1"},         {"o['k']", "1"},
      {"o[\"k\"]", "1"},    {"['o'].k", "1"},
      {"a[1]", "2"},        {"['名']", "1"},
      {"['\\u540d']", "1"}, {"", R"({"a":[1,2],"s":"text","o":{"k":1},"n":null,"名":1})"},
      {"a['1']", "2"},
  };
  for (const auto& [path, value] : answered) {
    EXPECT_EQ(script::JyNativeJsonAt(document, Gb(path)), Gb(value)) << path;
  }
}

TEST(JyNativeAnswer, LeavesTextsTheScriptReadsOtherwiseToTheWorker) {
  const std::string deep = std::string(10001, '[') + std::string(10001, ']');
  const std::string refused[] = {
      R"({"__proto__":{"a":1}})", R"({"x":{"\u005f_proto__":1}})", R"("a string runs as a program")", "1", "true", deep,
  };
  for (const std::string& text : refused) EXPECT_FALSE(script::JyNativeTakesText(Gb(text))) << text.substr(0, 40);
  // A member value spelling the name is no member name.
  EXPECT_TRUE(script::JyNativeTakesText(Gb(R"(["__proto__",{"a":"__proto__"}])")));
  // A value nested deeper than the engine's writer surely takes is left to it.
  const std::string nested = std::string(600, '[') + std::string(600, ']');
  EXPECT_TRUE(script::JyNativeTakesText(nested));
  EXPECT_EQ(script::JyNativeJsonAt(nested, ""), std::nullopt);
  EXPECT_EQ(script::JyNativeJsonAt(nested, "[0]"), std::nullopt);
  const std::string shallow = std::string(300, '[') + std::string(300, ']');
  EXPECT_EQ(script::JyNativeJsonAt(shallow, "[0][0]"), shallow.substr(2, 596));
}

// The strictness check's look at the text on its way settles what jy's own pass would, or says
// that only that pass can.
TEST(JyNativeAnswer, TheStrictnessCheckTellsWhatTheTextsOwnPassWould) {
  const auto nested = [](int depth, std::string_view inner) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(inner) +
           std::string(static_cast<size_t>(depth), ']');
  };
  const std::string texts[] = {
      R"({"__proto__":{"a":1}})",
      R"({"x":{"\u005f_proto__":1}})",
      R"({"x":{"a\u005f_proto__":1}})",
      R"({"x__proto__y":1})",
      R"({"\u0061":[{}],"b":"__proto__"})",
      R"("a string runs as a program")",
      "1",
      R"( [{"a":{}}] )",
      nested(10000, ""),
      nested(9999, "[]"),
      nested(9999, "[{}]"),
      nested(10000, "1"),
      nested(10001, ""),
      Gb(R"({"名称":"中文__proto__","数据":[1,{"k":"\"quoted\""}]})"),
  };
  for (const std::string& text : texts) {
    standins::StrictJsonShape shape;
    ASSERT_TRUE(standins::CometJson::IsStrictJson(text, shape)) << text.substr(0, 40);
    const bool takes = script::JyNativeTakesText(text);
    if (!shape.escapedOrProtoName)
      EXPECT_EQ(script::JyNativeTakesTextOfDepth(text, shape.depth), takes) << text.substr(0, 40);
    else EXPECT_TRUE(text.find('\\') != std::string::npos || text.find("__proto__") != std::string::npos);
  }
  standins::StrictJsonShape shape;
  ASSERT_TRUE(standins::CometJson::IsStrictJson(nested(9999, "[]"), shape));
  EXPECT_EQ(shape.depth, 10000u);
}

// Pieces of any size join into the whole text, and they hold their own copy of the value.
TEST(JyNativeAnswer, PiecesJoinIntoTheWholeTextAfterTheSourceIsGone) {
  for (const size_t bytes : {size_t{1}, size_t{5}, size_t{64}}) {
    std::string source = Gb(R"({"x":0,"v":[{"b":1,"a":[2,"三\u0001"],"1":{}},[],{"0":[[]]},-0,1e21]})");
    const std::optional<std::string> whole = script::JyNativeJsonAt(source, "v");
    ASSERT_TRUE(whole);
    std::unique_ptr<script::JyNativeText> pieces = script::JyNativeText::At(source, "v");
    ASSERT_NE(pieces, nullptr);
    std::string().swap(source);
    std::string joined;
    int count = 1;
    while (pieces->Next(joined, bytes)) ++count;
    EXPECT_EQ(Utf8(joined), Utf8(*whole)) << bytes;
    EXPECT_EQ(Utf8(joined), R"([{"1":{},"b":1,"a":[2,"三\u0001"]},[],{"0":[[]]},0,1e+21])");
    EXPECT_GT(count, bytes < 64 ? 5 : 0) << bytes;
  }
  EXPECT_EQ(script::JyNativeText::At(Gb("[1]"), "length"), nullptr);
}

// jy's answers from the text hold no document: switching between jy and another Mode keeps the
// other Mode's parse, and each Mode still shows its own engine's answer.
TEST(JyNativeAnswer, SwitchingBetweenJyAndAnotherModeParsesNothingAgain) {
  SelectionWindow w;
  w.Import(Mode::Zy, R"({"a":[1.50,{"b":true}]})");
  const int item = w.ItemWithPath("a[0]");
  SelectionCache& cache = w.commands.SelectionEngines();
  w.Select(item);
  EXPECT_EQ(w.Result(), "1.50");
  w.window.SetChecked(RadioOf(Mode::Jy), true);
  w.Select(item);
  EXPECT_EQ(w.Result(), "1.5");
  const int64_t parses = cache.ParseCount();
  for (int round = 0; round < 2; ++round) {
    w.window.SetChecked(RadioOf(Mode::Zy), true);
    w.Select(item);
    EXPECT_EQ(w.Result(), "1.50");
    w.window.SetChecked(RadioOf(Mode::Jy), true);
    w.Select(item);
    EXPECT_EQ(w.Result(), "1.5");
  }
  EXPECT_EQ(cache.ParseCount(), parses);
  // A third Mode's parse takes the place of the one kept beside jy's.
  w.window.SetChecked(RadioOf(Mode::Hx), true);
  w.Select(item);
  EXPECT_EQ(cache.ParseCount(), parses + 1);
  w.window.SetChecked(RadioOf(Mode::Zy), true);
  w.Select(item);
  EXPECT_EQ(cache.ParseCount(), parses + 2);
  EXPECT_EQ(w.Result(), "1.50");
}

// While it lives, the worker is given no time for any request.
struct NoTimeForTheWorker {
  NoTimeForTheWorker() {
    script::JyLimits limits = saved;
    limits.baseTime = 0ms;
    limits.timePerMegabyte = 0ms;
    script::SetJyLimits(limits);
  }
  ~NoTimeForTheWorker() { script::SetJyLimits(saved); }
  const script::JyLimits saved = script::GetJyLimits();
};

// A strict JSON text is answered without the script engine, so a document the engine cannot read
// within its limits is still shown: here no limit would let the worker answer anything.
TEST(JyNativeAnswer, NodeSelectionShowsStrictJsonWithoutTheWorker) {
  const NoTimeForTheWorker noTime;
  SelectionWindow w;
  w.Import(Mode::Jy, R"([[],[],{"a":[1e21,"\u2028"]}])");
  w.Select(w.ItemWithPath(""));
  EXPECT_EQ(w.Result(), R"([[],[],{"a":[1e+21,"\u2028"]}])");
  w.Select(w.ItemWithPath("[2].a[0]"));
  EXPECT_EQ(w.Result(), "1e+21");
}

// A text that is no strict JSON goes to the worker, which a limit of no time stops.
TEST(JyNativeAnswer, TextThatIsNoStrictJsonGoesToTheWorker) {
  const NoTimeForTheWorker noTime;
  SelectionWindow w;
  w.Import(Mode::Jy, "[1,]");
  w.Select(w.ItemWithPath(""));
  EXPECT_EQ(w.Result(), "精易提示：取值超时，已停止");
}

// A path the text cannot settle (the first "k" is no member of the value, and the second is a
// string, whose length the script reads) needs the worker's parse of the text: it runs as long work
// like the parse-ahead, so a cancel leaves the item, the boxes and the cache as they were, and the
// next click parses in the worker and answers.
TEST(JyNativeAnswer, TheWorkersParseForAPathTheTextCannotSettleIsLongWork) {
  SelectionWindow w;
  w.Import(Mode::Jy, R"({"k":{"length":1},"k":"ab"})");
  w.Select(w.ItemWithPath(""));
  ASSERT_EQ(w.Result(), R"({"k":"ab"})");
  const int before = w.window.CurrentItem();
  const int works = w.window.WorkCount();
  const int64_t parses = w.commands.SelectionEngines().ParseCount();

  w.window.onWork = [](LongWork&, platform::WorkProgress& progress) { progress.RequestCancel(); };
  w.Select(w.ItemWithPath("k.length"));
  EXPECT_EQ(w.window.WorkCount(), works + 1);  // the parse, and no lookup after it
  EXPECT_EQ(w.window.CurrentItem(), before);
  EXPECT_EQ(w.Path(), "");
  EXPECT_EQ(w.Result(), R"({"k":"ab"})");

  w.window.onWork = nullptr;
  w.Select(w.ItemWithPath("k.length"));
  EXPECT_EQ(w.window.WorkCount(), works + 3);  // the parse, then the lookup
  EXPECT_EQ(w.Path(), "k.length");
  EXPECT_EQ(w.Result(), "2");
  // The worker holds the document now: the next path it answers needs no parse.
  w.Select(w.ItemWithPath(""));
  EXPECT_EQ(w.Result(), R"({"k":"ab"})");
  w.Select(w.ItemWithPath("k.length"));
  EXPECT_EQ(w.window.WorkCount(), works + 4);
  EXPECT_EQ(w.Result(), "2");
  EXPECT_EQ(w.commands.SelectionEngines().ParseCount(), parses);
}

}  // namespace
}  // namespace qoxa::app::testing
