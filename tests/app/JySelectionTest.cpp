// Node selection in Mode jy against hostile documents: member names are data, and a lookup that
// passes a limit shows that limit's message, after which the next selection works again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "SelectionWindow.h"
#include "scripthost/JyClient.h"
#include "scripthost/JyNativeJson.h"

namespace qoxa::app::testing {
namespace {

using namespace std::chrono_literals;

// Short limits, so that the attacks end quickly.
class JySelection : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = script::GetJyLimits();
    script::JyLimits limits = saved_;
    limits.baseTime = 1500ms;
    limits.baseMemoryBytes = uint64_t{128} << 20;
    script::SetJyLimits(limits);
  }
  void TearDown() override { script::SetJyLimits(saved_); }

 private:
  script::JyLimits saved_;
};

struct NameCase {
  std::string name;  // a member name, as it is in the JSON text (UTF-8)
  std::string path;  // the path box after selecting the member
};

// Each name is the member "k" of {"k": 1, "other": 2}; selecting it shows 1 and the path names
// exactly that member, whatever script the name holds.
TEST_F(JySelection, MemberNamesAreEscapedIntoThePathAndNeverRun) {
  const NameCase cases[] = {
      {R"(it's)", R"(['it\'s'])"},
      {R"(a\\b)", R"(['a\\b'])"},
      {R"(two\nlines)", R"(['two\nlines'])"},
      {R"(x\u2028y)", R"(['x\u2028y'])"},
      {"乗'", R"(['乗\''])"},
      // A loop spliced into the path, a promise, and a change of Object.prototype.toJSON.
      {R"('+(function(){for(;;){}})()+')", R"(['\'+(function(){for(;;){}})()+\''])"},
      {R"('+Promise.resolve().then()+')", R"(['\'+Promise.resolve().then()+\''])"},
      {R"(']||(Object.prototype.toJSON=function(){return 7}),da['other)",
       R"(['\']||(Object.prototype.toJSON=function(){return 7}),da[\'other'])"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    SelectionWindow w;
    w.Import(Mode::Jy, "{\"" + c.name + "\":1,\"other\":2}");
    const int item = w.ItemWithPath(c.path);
    ASSERT_GE(item, 0);
    w.Select(item);
    EXPECT_EQ(w.Path(), c.path);
    EXPECT_EQ(w.Result(), "1");
    // Nothing the name held has run: the next member reads as it is, from the same parse.
    const int64_t parses = w.commands.SelectionEngines().ParseCount();
    w.Select(w.ItemWithPath("other"));
    EXPECT_EQ(w.Result(), "2");
    EXPECT_EQ(w.commands.SelectionEngines().ParseCount(), parses);
  }
}

// A name holding U+0000 or a lone surrogate half: the tree document keeps its escape as the six
// characters, which the label shows; each Mode's path finds the member its engine holds.
TEST(NodeSelection, NamesWithUnitsATextCannotHoldReachTheirValueInEveryMode) {
  struct Case {
    Mode mode;
    const char* path;  // of "foo\u0000bar", then of "\ud800x"
    const char* secondPath;
  };
  for (const Case& c : {Case{Mode::Jy, R"(['foo\u0000bar'])", R"(['\ud800x'])"},
                        Case{Mode::Hx, R"(foo\u0000bar)", R"(\ud800x)"},
                        Case{Mode::E2ee, R"(foo\u0000bar)", R"(\ud800x)"}}) {
    SCOPED_TRACE(NameOf(c.mode));
    SelectionWindow w;
    w.Import(c.mode, R"({"foo\u0000bar":1,"\uD800x":[2]})");
    const std::vector<Item> items = w.Items();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].label, R"(foo\u0000bar: 1)");
    EXPECT_EQ(items[2].label, R"(\ud800x: 数组)");
    w.Select(1);
    EXPECT_EQ(w.Path(), c.path);
    EXPECT_EQ(w.Result(), "1");
    w.Select(2);
    EXPECT_EQ(w.Path(), c.secondPath);
    EXPECT_EQ(w.Result(), "[2]");
  }
}

struct AttackCase {
  const char* what;
  std::string source;  // written into the source box after importing {"x":[1]}
  std::string path;    // the path box afterwards
  std::string result;  // the result box afterwards (UTF-8)
};

TEST_F(JySelection, AttacksShowTheirLimitAndTheNextSelectionWorks) {
  const std::string timeLimit = "精易提示：取值超时，已停止";
  const std::string memoryLimit = "精易提示：内存超限，已停止";
  // A text that builds gigabytes of small objects reaches one limit or the other first, as the
  // machine's speed decides.
  const std::string eitherLimit = "either limit";
  const AttackCase cases[] = {
      // The value is a promise, which has no member x: both fallback forms are tried.
      {"the 26-byte promise document", "\"Promise.resolve().then()\"", "['x']", ""},
      // A limit's message ends the selection: no fallback runs after it.
      {"JSON.parse of a 64 MB text", "JSON.parse('['+'[1],'.repeat(2**24)+'1]')", "x", eitherLimit},
      {"a string of a gigabyte", "'x'.repeat(2**30-2)", "x", memoryLimit},
      {"a getter that never returns", "{get x(){for(;;){}}}", "x", timeLimit},
      {"a promise job that never returns", "{x: Promise.resolve().then(function(){for(;;){}})}", "x", timeLimit},
  };
  SelectionWindow w;
  w.Import(Mode::Jy, R"({"x":[1]})");
  const int x = w.ItemWithPath("x");
  for (const AttackCase& c : cases) {
    SCOPED_TRACE(c.what);
    w.SetSource(c.source);
    const auto start = std::chrono::steady_clock::now();
    w.Select(x);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(w.Path(), c.path);
    if (c.result == eitherLimit) {
      EXPECT_TRUE(w.Result() == timeLimit || w.Result() == memoryLimit) << w.Result();
    } else {
      EXPECT_EQ(w.Result(), c.result);
    }
    // The next selection gets a fresh worker and its answer.
    w.SetSource(R"({"x":[2]})");
    w.Select(x);
    EXPECT_EQ(w.Result(), "[2]");
  }
}

}  // namespace
}  // namespace qoxa::app::testing

namespace qoxa::app::testing {
namespace {

// A lookup is long work of its own: cancelled (here as it starts), the worker goes, the item and
// the boxes are as before the click, and the next click parses again and answers.
TEST_F(JySelection, CancelledLookupLeavesTheItemBeforeAndTheNextOneAnswers) {
  // The worker's own route: a strict JSON text would otherwise be answered without it.
  script::SetJyNativeAnswers(false);
  struct Restore {
    ~Restore() { script::SetJyNativeAnswers(true); }
  } restore;
  SelectionWindow w;
  w.Import(Mode::Jy, R"({"a":[1,2],"b":"中文"})");
  w.Select(w.ItemWithPath("a"));
  ASSERT_EQ(w.Result(), "[1,2]");
  const int parses = static_cast<int>(w.commands.SelectionEngines().ParseCount());
  const int before = w.window.CurrentItem();
  const int works = w.window.WorkCount();

  w.window.onWork = [](LongWork&, platform::WorkProgress& progress) { progress.RequestCancel(); };
  w.Select(w.ItemWithPath("b"));
  EXPECT_EQ(w.window.WorkCount(), works + 1);  // one lookup, not the fallbacks after it
  EXPECT_EQ(w.window.CurrentItem(), before);
  EXPECT_EQ(w.Path(), "a");
  EXPECT_EQ(w.Result(), "[1,2]");

  w.window.onWork = nullptr;
  w.Select(w.ItemWithPath("b"));
  EXPECT_EQ(w.Path(), "b");
  EXPECT_EQ(w.Result(), "\"中文\"");
  EXPECT_EQ(w.commands.SelectionEngines().ParseCount(), parses + 1);  // in a fresh worker
}

}  // namespace
}  // namespace qoxa::app::testing
