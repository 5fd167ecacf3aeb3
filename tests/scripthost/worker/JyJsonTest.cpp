/*
 * Runs JyJson through the script engine's reading of a text: Parse evaluates the text as an
 * expression rather than reading strict JSON, and each later call walks a path such as "a.b[0]" or
 * "['名称']" into the stored value. Readers answer as JSON text, plain text, numbers, type codes,
 * counts or names; writers set, push and remove in place. Texts, paths and expectations are passed
 * through Utf8ToGb18030 because the calls take and give GB18030 bytes. A parse replaces the global
 * as well as the document, copies of one JyJson share a document until one of them parses again,
 * and each thread gets its own context.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "scripthost/worker/JyJson.h"
#include "tests/support/CaseText.h"

namespace qoxa::script {
namespace {

using platform::Utf8ToGb18030;

// One lookup: the text is parsed, the path is read as JSON, and an expected "" means the path
// finds nothing.
struct LookupCase {
  const char* text;
  const char* path;
  const char* expected;  // UTF-8
};

// Lets gtest name a failing case by its text and path instead of dumping the struct's bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
  qoxa::testing::PrintCaseText(c.text, os);
  *os << " @ " << c.path;
}

class JyJsonLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(JyJsonLookup, GivesTheJsonTextOfThePath) {
  const LookupCase& c = GetParam();
  JyJson jy;
  ASSERT_TRUE(jy.Parse(Utf8ToGb18030(c.text))) << c.text;
  // All three strings are converted, so Chinese names and values are compared as GB18030 bytes on
  // both sides.
  EXPECT_EQ(jy.GetValue(Utf8ToGb18030(c.path), true), Utf8ToGb18030(c.expected)) << c.text << " @ " << c.path;
}

// Example: "[0].k[1].z" takes element 0, its member k, that array's element 1 and then z, giving
// "中文" with its quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, JyJsonLookup,
    ::testing::Values(LookupCase{R"({"a":1})", "a", "1"}, LookupCase{R"({"a":1})", "", R"({"a":1})"},
                      LookupCase{"[1,2]", "[1]", "2"}, LookupCase{R"({"a":"x"})", "a", R"("x")"},
                      LookupCase{R"({"a":1})", "b", ""}, LookupCase{R"({"a":1})", "a.b.c", ""},
                      LookupCase{R"([{"k":[0,{"z":"中文"}]}])", "[0].k[1].z", R"("中文")"},
                      LookupCase{R"({"a":{"b c":true}})", "a['b c']", "true"},
                      LookupCase{R"({"名称":{"值":"数据"}})", "名称.值", R"("数据")"},
                      LookupCase{R"({"名称":{"值 x":[1]}})", "['名称']['值 x'][0]", "1"},
                      // Lenient texts are evaluated as expressions.
                      LookupCase{"{a:1}", "a", "1"}, LookupCase{"{'a':'x',b:[1,2,],}", "", R"({"a":"x","b":[1,2]})"},
                      LookupCase{"{a:1+2, /* note */ b:0x10}", "", R"({"a":3,"b":16})"},
                      // Member names that look like array indexes come first, in ascending order.
                      LookupCase{R"({"b":1,"2":2,"a":3,"1":4})", "", R"({"1":4,"2":2,"b":1,"a":3})"},
                      // Escapes of the classic writer: controls, quote, backslash and the invisible characters.
                      LookupCase{"[\"q\\\"b\\\\t\\t\\u0001\\u007f\\u00ad\\u200d\\u2028\\ufeff\\uffff/\"]", "[0]",
                                 "\"q\\\"b\\\\t\\t\\u0001\\u007f\\u00ad\\u200d\\u2028\\ufeff\\uffff/\""},
                      LookupCase{"[\"\\u009f\\u00a0\\u0604\\u0605\\u206f\\u2070\\uffef\\ufff0\"]", "[0]",
                                 "\"\\u009f\u00a0\\u0604\u0605\\u206f\u2070\uffef\\ufff0\""},
                      LookupCase{"[\"\\u00e9\\u4e2d\\ud83d\\ude00\"]", "[0]", "\"é中😀\""},
                      // A lone surrogate stays an escape instead of turning into a replacement character.
                      LookupCase{"[\"\\ud800x\"]", "[0]", "\"\\ud800x\""},
                      // "__proto__" in an object literal sets the prototype, as evaluation gives it.
                      LookupCase{R"({"__proto__":{"p":1},"a":2})", "p", "1"},
                      LookupCase{R"({"__proto__":{"p":1},"a":2})", "", R"({"a":2})"}));

// A failed parse leaves nothing to read: every path then gives the empty text.
TEST(JyJson, ParseFailsForTextsWithoutValue) {
  for (const char* text : {"", "null", "undefined", "{", "{\"a\":1} // note", "not json", "\"a\"+", "x=1;y"}) {
    JyJson jy;
    EXPECT_FALSE(jy.Parse(text)) << text;
    EXPECT_EQ(jy.GetValue("a", true), "") << text;
  }
}

TEST(JyJson, TextIsAnExpressionInsideEval) {
  JyJson jy;
  // The text is read by eval: a text that is a string literal has its content run as a program.
  ASSERT_TRUE(jy.Parse("\"1+2\""));
  // The string literal evaluates to "1+2", which eval then runs as a program, giving 3 rather than
  // the string.
  EXPECT_EQ(jy.GetValue("", true), "3");
  ASSERT_TRUE(jy.Parse("0"));
  EXPECT_EQ(jy.GetValue("", true), "0");
  // Blanks and a CR LF around the value are accepted, and the value is written back compactly.
  ASSERT_TRUE(jy.Parse("  [1, 2]\r\n"));
  EXPECT_EQ(jy.ToJson(), "[1,2]");
}

TEST(JyJson, PromiseJobsRunRightAfterTheEvaluationThatQueuedThem) {
  JyJson jy;
  ASSERT_TRUE(jy.Parse("\"Promise.resolve().then()\""));
  EXPECT_EQ(jy.ToJson(), "{}");
  // The queued job writes late through da after the literal {a:1} has become the document, so the
  // member shows up in it.
  ASSERT_TRUE(jy.Parse("(Promise.resolve().then(function(){ da.late = 1 }), {a:1})"));
  EXPECT_EQ(jy.ToJson(), R"({"a":1,"late":1})");
  // A job's error is dropped like any script error.
  ASSERT_TRUE(jy.Parse("(Promise.reject(1), Promise.resolve().then(function(){ throw 2 }), [3])"));
  // The path is evaluated as an expression too: length 1 plus the promise's string form gives the
  // string "1[object Promise]", and the job's failing name lookup leaves the document [3]
  // untouched.
  EXPECT_EQ(jy.GetValue("length+Promise.resolve().then(function(){ undefinedName })", true), "\"1[object Promise]\"");
  EXPECT_EQ(jy.ToJson(), "[3]");
}

TEST(JyJson, EveryParseStartsWithAFreshGlobal) {
  JyJson jy;
  ASSERT_TRUE(jy.Parse("(leak = 5, {a:1})"));
  EXPECT_EQ(jy.GetValue("", true), R"({"a":1})");
  // leak is gone after the next parse, while JSON and the helper get__count are present in every
  // fresh global.
  ASSERT_TRUE(jy.Parse("[typeof leak, typeof JSON, typeof get__count]"));
  EXPECT_EQ(jy.GetValue("", true), R"(["undefined","object","function"])");
  // Changes to the built-ins do not outlive their parse either.
  ASSERT_TRUE(jy.Parse("(Array.prototype.push = null, Object.prototype.x = 1, [1])"));
  ASSERT_TRUE(jy.Parse("[typeof Array.prototype.push, typeof ({}).x]"));
  EXPECT_EQ(jy.GetValue("", true), R"(["function","undefined"])");
}

// With false, strings come without quotes or escapes, null and missing paths give "", and numbers
// take the script's own number form, so 1e21 reads as "1e+21".
TEST(JyJson, GetValueWithoutJsonGivesThePlainText) {
  JyJson jy;
  ASSERT_TRUE(jy.Parse(Utf8ToGb18030(R"({"s":"中\"x","n":1.5,"b":false,"z":null,"big":1e21})")));
  EXPECT_EQ(jy.GetValue("s", false), Utf8ToGb18030("中\"x"));
  EXPECT_EQ(jy.GetValue("n", false), "1.5");
  EXPECT_EQ(jy.GetValue("big", false), "1e+21");
  EXPECT_EQ(jy.GetValue("b", false), "false");
  EXPECT_EQ(jy.GetValue("z", false), "");
  EXPECT_EQ(jy.GetValue("missing.deeper", false), "");
  EXPECT_DOUBLE_EQ(jy.GetNumber("n"), 1.5);
  // A path that finds nothing reads as the number 0.
  EXPECT_DOUBLE_EQ(jy.GetNumber("missing.deeper"), 0);
}

// Count gives -2 for a path that finds nothing, and Keys empties the vector before filling it.
TEST(JyJson, CountAndKeysLeaveThePrototypeMembersOut) {
  JyJson jy;
  ASSERT_TRUE(jy.Parse(R"({"a":{"x":1,"y,z":2,"toJSONString":3,"parseJSONx":4},"l":[5,6,7],"e":{}})"));
  EXPECT_EQ(jy.Count(""), 3);
  EXPECT_EQ(jy.Count("l"), 3);
  EXPECT_EQ(jy.Count("e"), 0);
  EXPECT_EQ(jy.Count("a"), 3);  // its own "toJSONString" is left out like the prototype's
  EXPECT_EQ(jy.Count("missing"), -2);
  std::vector<std::string> names;
  EXPECT_EQ(jy.Keys(names, "a"), 3);
  // Only the whole name toJSONString is left out, so parseJSONx stays.
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y,z", "parseJSONx"}));
  EXPECT_EQ(jy.Keys(names, ""), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "l", "e"}));
  EXPECT_EQ(jy.Keys(names, "missing.deeper"), 0);
  EXPECT_TRUE(names.empty());
  // The members are enumerable on every object, as the helper script installs them.
  ASSERT_TRUE(jy.Parse("(function(){var n=[];for(var k in {})n.push(k);return n})()"));
  EXPECT_EQ(jy.ToJson(), R"(["toJSONString","parseJSON"])");
}

// Codes as the cases show them: 0 for null or a missing last member, -1 when an earlier step
// fails, 1 boolean, 2 number, 4 object, 5 array, 6 string. Exists is false for null.
TEST(JyJson, TypeOfAndExists) {
  JyJson jy;
  ASSERT_TRUE(jy.Parse(R"({"s":"x","n":1,"b":true,"o":{},"l":[1],"z":null})"));
  EXPECT_EQ(jy.TypeOf("s"), 6);
  EXPECT_EQ(jy.TypeOf("n"), 2);
  EXPECT_EQ(jy.TypeOf("b"), 1);
  EXPECT_EQ(jy.TypeOf("o"), 4);
  EXPECT_EQ(jy.TypeOf("l"), 5);
  EXPECT_EQ(jy.TypeOf("z"), 0);
  EXPECT_EQ(jy.TypeOf("missing"), 0);
  EXPECT_EQ(jy.TypeOf("missing.deeper"), -1);
  EXPECT_EQ(jy.TypeOf(""), 4);
  EXPECT_TRUE(jy.Exists("l"));
  EXPECT_TRUE(jy.Exists("l[0]"));
  EXPECT_FALSE(jy.Exists("z"));
  EXPECT_FALSE(jy.Exists("missing.deeper"));
  ASSERT_TRUE(jy.Parse("[[1]]"));
  EXPECT_EQ(jy.TypeOf("[0]"), 5);
  EXPECT_TRUE(jy.Exists("[0][0]"));
}

TEST(JyJson, ChangingTheDocument) {
  JyJson jy;
  ASSERT_TRUE(jy.Parse(R"({"a":{}})"));
  EXPECT_TRUE(jy.SetText("a.s", Utf8ToGb18030("it's \\ 中")));
  // With true the text is evaluated, so the lenient {b:2} is accepted and an empty text gives {}.
  EXPECT_TRUE(jy.SetText("a.j", "[1,{b:2}]", true));
  EXPECT_TRUE(jy.SetText("a.e", "", true));
  EXPECT_TRUE(jy.SetJson("a.k", "{\"x\":null}"));
  EXPECT_TRUE(jy.SetNumber("a.n", -2.5));
  EXPECT_EQ(jy.GetJson("a"), Utf8ToGb18030(R"({"s":"it's \\ 中","j":[1,{"b":2}],"e":{},"k":{"x":null},"n":-2.5})"));
  // A write whose parent path finds nothing gives false.
  EXPECT_FALSE(jy.SetText("missing.deeper", "x"));

  // A member that is not yet an array becomes one holding the pushed value.
  EXPECT_TRUE(jy.Push("x", "l"));  // not an array yet: becomes one
  EXPECT_TRUE(jy.Push("{\"y\":1}", "l", true));
  EXPECT_EQ(jy.GetJson("l"), R"(["x",{"y":1}])");
  // Element indexes count from 0.
  EXPECT_EQ(jy.GetElement(1, "l", true), R"({"y":1})");
  EXPECT_EQ(jy.GetElement(0, "l", false), "x");
  EXPECT_EQ(jy.GetElementObject(1, "l").GetValue("y", true), "1");
  EXPECT_EQ(jy.GetObject("a.j").GetValue("[1].b", true), "2");
  EXPECT_TRUE(jy.RemoveAt("a.j[0]"));
  EXPECT_EQ(jy.GetJson("a.j"), R"([{"b":2}])");
  // A path ending in an index removes the element, while this path ending in a member name gives
  // false.
  EXPECT_FALSE(jy.RemoveAt("a.j"));

  // The argument picks the root by the type codes above: 5 gives [] and, below, 4 gives {}.
  jy.Reset(5);
  EXPECT_EQ(jy.ToJson(), "[]");
  EXPECT_TRUE(jy.Push("1", "", true));
  // Index 1 on a one-element array appends the element.
  EXPECT_TRUE(jy.SetElement(1, "two"));
  EXPECT_TRUE(jy.SetElement(2, "[3]", true));
  EXPECT_EQ(jy.ToJson(), R"([1,"two",[3]])");
  EXPECT_TRUE(jy.RemoveElement(0));
  EXPECT_EQ(jy.ToJson(), R"(["two",[3]])");
  EXPECT_TRUE(jy.RemoveAt("[0]"));
  EXPECT_EQ(jy.ToJson(), R"([[3]])");
  jy.Reset(4);
  EXPECT_EQ(jy.ToJson(), "{}");
  // With true the text 'q' is evaluated to a string; without it, the text itself is stored as a
  // string.
  EXPECT_TRUE(jy.SetRoot("'q'", true));
  EXPECT_EQ(jy.ToJson(), R"("q")");
  EXPECT_TRUE(jy.SetRoot("x'y"));
  EXPECT_EQ(jy.ToJson(), R"("x'y")");
  jy.Clear();
  EXPECT_EQ(jy.ToJson(), "{}");
}

TEST(JyJson, EachThreadHasItsOwnContext) {
  std::string fromThread;
  std::thread([&] {
    JyJson jy;
    // The result is copied out as a string before the thread's JyJson and its context go away.
    if (jy.Parse("[1,{\"k\":\"v\"}]")) fromThread = jy.GetValue("[1].k", true);
  }).join();
  EXPECT_EQ(fromThread, "\"v\"");
  JyJson jy;
  ASSERT_TRUE(jy.Parse("[2]"));
  EXPECT_EQ(jy.GetValue("[0]", true), "2");
}

TEST(JyJson, CopiesShareTheDocumentUntilOneParsesAgain) {
  JyJson first;
  ASSERT_TRUE(first.Parse("{\"a\":1}"));
  // The copy shares the document, so SetNumber through second shows in first.
  JyJson second = first;
  second.SetNumber("a", 2);
  EXPECT_EQ(first.GetValue("a", true), "2");
  // Parsing gives second a new document, while first keeps the shared one with a set to 2.
  ASSERT_TRUE(second.Parse("[0]"));
  EXPECT_EQ(first.GetValue("", true), R"({"a":2})");
  EXPECT_EQ(second.GetValue("", true), "[0]");
  // A JyJson built with a name parses and reads like an unnamed one.
  JyJson named("doc");
  ASSERT_TRUE(named.Parse("[7]"));
  EXPECT_EQ(named.GetValue("[0]", true), "7");
}

}  // namespace
}  // namespace qoxa::script
