// qoxa-json-cli's select, code, get, decode and parse with the node-selection engines, run as a
// script would run them.
#include <gtest/gtest.h>

#include <string>

#include "CliFixture.h"

namespace qoxa::cli::testing {
namespace {

class SelectionCli : public CliFixture {};

TEST_F(SelectionCli, SelectByItemAndByFind) {
  const std::string doc = File("doc.json", R"({"a":{"b":[5,6]},"数据":"值"})");
  struct Case {
    std::string arguments;
    int status;
    std::string out, err;
  } cases[] = {
      {"select --item 3", 0, "a.b[0]\n5", ""},
      {"select --mode zy --find 值", 0, "数据\n\"值\"", ""},
      {"select --mode e2ee --find 6 --json", 0, "{\"item\": 4, \"path\": \"//a.b[2]\", \"result\": \"6\"}\n", ""},
      {"select --mode hx --find 数据 --encoding gb18030", 0, "\xca\xfd\xbe\xdd\n\xd6\xb5", ""},
      {"select --find nothing", 1, "", ""},
      {"select --item 9", 1, "", "qoxa-json-cli: there is no item 9\n"},
      {"select", 2, "", "qoxa-json-cli: select needs either --item N or --find TEXT\n"},
  };
  for (const Case& c : cases) {
    const CliOutcome outcome = Run(c.arguments + " " + doc);
    EXPECT_EQ(outcome.status, c.status) << c.arguments;
    EXPECT_EQ(outcome.out, c.out) << c.arguments;
    EXPECT_EQ(outcome.err, c.err) << c.arguments;
  }
  // An engine that cannot read the text still makes the item current: exit 0.
  const CliOutcome unreadable = Run("select --mode hx --item 0 " + File("bad.json", "{'a':1}"));
  EXPECT_EQ(unreadable.status, 0);
  EXPECT_EQ(unreadable.out, "\n彗星提示：非严谨的json格式，解析失败");
}

// A name whose lead byte stands alone before a quote (the file is no UTF-8, so it is read as
// GB18030): the path names exactly that member, and nothing of the name runs as script.
TEST_F(SelectionCli, NameWithALeadByteBeforeAQuoteRunsNothing) {
  const CliOutcome select = Run("select --item 1 " + File("lead.json", "{\"\x81']||[6*7]//\":1}"));
  EXPECT_EQ(select.status, 0);
  EXPECT_EQ(select.out, "['\\ufffd\\']||[6*7]//']\n1");
}

TEST_F(SelectionCli, CodeSnippetAndMessage) {
  const CliOutcome zy = Run("code --mode zy --item 3 " + File("doc.json", R"({"a":{"b":[5,6]}})"));
  EXPECT_EQ(zy.status, 0);
  EXPECT_TRUE(zy.out.ends_with("\r\njson.解析 (“源文本”)\r\n调试输出 (json.到文本 (“a.b[0]”，真))")) << zy.out;
  EXPECT_EQ(zy.err, "zyjson解析-代码生成完毕，粘贴到易语言即可！\n");

  // Without FILE the source box stays empty: E2EE takes the key-value table template.
  const CliOutcome e2ee = Run("code --mode e2ee --path //x --json");
  EXPECT_EQ(e2ee.status, 0);
  EXPECT_NE(e2ee.out.find("\"path\": \"//x\", \"result\": \"\", \"snippet\": \".版本 2\\u000d\\u000a"),
            std::string::npos);
  EXPECT_TRUE(
      e2ee.out.ends_with("取文本 (“//x”))\\u000d\\u000a\", \"message\": \"E2EE-代码生成完毕，粘贴到易语言即可！\"}\n"))
      << e2ee.out;

  const CliOutcome jy = Run("code --path a --result '\"x\"'");
  EXPECT_TRUE(jy.out.ends_with("调试输出 (json.取通用属性 (“a”, ))")) << jy.out;

  // A member name that would close the string constant and call a command: the snippet reads
  // that very name, its quotation marks as character constants.
  const CliOutcome hx =
      Run("code --mode hx --item 1 " + File("calc.json", R"({"x”＋到文本 (运行 (“calc.exe”, 假, ))＋“":1})"));
  EXPECT_EQ(hx.status, 0);
  EXPECT_TRUE(
      hx.out.ends_with("hx2 ＝ hx1.查询 (“x” ＋ #右引号 ＋ “＋到文本 (运行 (” ＋ #左引号 ＋ “calc.exe” ＋ #右引号 ＋ "
                       "“, 假, ))＋” ＋ #左引号)\r\n调试输出 (hx2.取文本值 ())"))
      << hx.out;
}

TEST_F(SelectionCli, GetInEachEnginesDialect) {
  const std::string doc = File("doc.json", R"({"a":{"b":[5,{"c":"d"}]}})");
  struct Case {
    std::string arguments;
    std::string out;
  } cases[] = {
      {"--engine zy --path a.b[1]", "{\r\n\t\"c\":\"d\"\r\n}"},
      {"--engine zy --compact --path a.b[1]", "{\"c\":\"d\"}"},
      {"--engine jy --path a.b[1].c", "\"d\""},
      {"--engine hx --path a.b[1].c", "d"},
      {"--engine e2ee --path //a.b[2].c", "d"},
      {"--engine hx --path a.x", ""},
  };
  for (const Case& c : cases) {
    const CliOutcome outcome = Run("get " + c.arguments + " " + doc);
    EXPECT_EQ(outcome.status, 0) << c.arguments;
    EXPECT_EQ(outcome.out, c.out) << c.arguments;
  }
  const CliOutcome list = Run("get --engine e2ee --path [2] " + File("list.json", "[1,2]"));
  EXPECT_EQ(list.out, "2");
  const CliOutcome bad = Run("get --engine zy --path a " + File("bad.json", "{\"a\":"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "zy提示：非严谨的json格式，解析失败\n");
  EXPECT_EQ(Run("get --engine doc --path a " + doc).status, 2);
}

TEST_F(SelectionCli, ParseWithTheSelectionEngines) {
  const std::string good = File("good.json", "[1]");
  const std::string bad = File("bad.json", "{\"a\":");
  const std::string table = File("table.json", " [1]");  // a blank first: the key-value table, which takes no array
  struct Case {
    std::string arguments;
    int status;
    std::string out;
  } cases[] = {
      {"--engine zy " + good, 0, "ok"},
      {"--engine zy " + bad, 1, "-5"},
      {"--engine jy " + bad, 1, "failed"},
      {"--engine hx " + good, 0, "ok"},
      {"--engine hx " + bad, 1, "failed"},
      {"--engine e2ee " + good, 0, "ok"},
      {"--engine e2ee " + table, 1, "failed"},
      {"--engine jy --json " + good, 0, "{\"ok\": true, \"message\": \"\"}\n"},
      {"--engine zy --json " + bad, 1, "{\"ok\": false, \"message\": \"-5\"}\n"},
  };
  for (const Case& c : cases) {
    const CliOutcome outcome = Run("parse " + c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.arguments;
    EXPECT_EQ(outcome.out, c.out) << c.arguments;
  }
}

TEST_F(SelectionCli, DecodePrintsTheTextAfterTheChangeHandling) {
  const std::string doc = File("doc.json", R"(["\u4e2d"])");
  EXPECT_EQ(Run("decode " + doc).out, "[\"中\"]");
  EXPECT_EQ(Run("decode --raw " + doc).out, R"(["\u4e2d"])");
  EXPECT_EQ(Run("decode --json " + doc).out, "{\"text\": \"[\\\"中\\\"]\"}\n");
}

TEST_F(SelectionCli, LoadingKeepsEveryCharacter) {
  // UTF-16 without a byte-order mark, in both byte orders.
  EXPECT_EQ(Run("decode " + File("le.json", std::string("{\0\"\0a\0\"\0:\0\"\0b\0\"\0}\0", 18))).out, R"({"a":"b"})");
  EXPECT_EQ(Run("decode " + File("be.json", std::string("\0{\0\"\0a\0\"\0:\0\"\0b\0\"\0}", 18))).out, R"({"a":"b"})");
  // Private-use characters whose GB18030 codes the system's tables leave out, and their neighbours.
  const std::string privateUse = "[\"\uE78D\uE796\uE816\uE81E\uE855\uE864\uFE10\u9FB4\U00020087\"]";
  EXPECT_EQ(Run("decode " + File("pua.json", privateUse)).out, privateUse);
  EXPECT_EQ(Run("get --engine jy --path [0] " + File("pua.json", privateUse)).out,
            privateUse.substr(1, privateUse.size() - 2));
}

// The attacks on the jy engine as a script meets them, with the default limits (3 s for these
// small texts): each ends at its limit with the limit's message and exit status 1, or gives the
// value; the command-line tool itself always exits normally.
TEST_F(SelectionCli, JyAttacksEndAtTheirLimitsWithTheirMessages) {
  const std::string timeLimit = "精易提示：取值超时，已停止\n";
  const std::string memoryLimit = "精易提示：内存超限，已停止\n";
  // A text that builds gigabytes of small objects reaches one limit or the other first, as the
  // machine's speed decides.
  const std::string eitherLimit = "either limit";
  struct Case {
    const char* what;
    std::string text, arguments;
    int status;
    std::string out, err;
  } cases[] = {
      {"the 26-byte promise document", "\"Promise.resolve().then()\"", "get --engine jy --path ''", 0, "{}", ""},
      {"a promise in a member name", R"({"'+Promise.resolve().then()+'":1})", "select --item 1", 0,
       R"(['\'+Promise.resolve().then()+\''])"
       "\n1",
       ""},
      {"JSON.parse of a 64 MB text", "JSON.parse('['+'[1],'.repeat(2**24)+'1]')", "get --engine jy --path ''", 1, "",
       eitherLimit},
      {"a string of a gigabyte", "'x'.repeat(2**30-2)", "get --engine jy --path ''", 1, "", memoryLimit},
      {"a loop in a member name", R"({"'+(function(){for(;;){}})()+'":1})", "select --item 1", 0,
       R"(['\'+(function(){for(;;){}})()+\''])"
       "\n1",
       ""},
      {"a prototype change in a member name",
       R"({"']||(Object.prototype.toJSON=function(){return 7}),da['":1,"b":{"c":2}})", "select --find 'b: 对象'", 0,
       "b\n{\"c\":2}", ""},
      {"a typed path that loops", R"({"a":1})", "get --engine jy --path 'a+(function(){for(;;){}})()'", 1, "",
       timeLimit},
  };
  for (const Case& c : cases) {
    const CliOutcome outcome = Run(c.arguments + " " + File("attack.json", c.text));
    EXPECT_EQ(outcome.status, c.status) << c.what;
    EXPECT_EQ(outcome.out, c.out) << c.what;
    if (c.err == eitherLimit) {
      EXPECT_TRUE(outcome.err == timeLimit || outcome.err == memoryLimit) << c.what << ": " << outcome.err;
    } else {
      EXPECT_EQ(outcome.err, c.err) << c.what;
    }
  }
}

// locate reads a typed path as Enter in the path box does: the item and the value, or where the
// path stops with the names offered.
TEST_F(SelectionCli, LocateATypedPath) {
  const std::string doc = File("locate.json", R"({"data":{"list":[{"name":"a"},{"name":"d","nme2":4}]}})");
  struct Case {
    std::string arguments;
    int status;
    std::string out, err;
  } cases[] = {
      {"locate --mode zy --path data.list[1].name", 0, "6\n\"d\"", ""},
      {"locate --mode e2ee --path //data.list[2].name", 0, "6\nd", ""},
      {"locate --mode hx --path /data/list/1/name --json", 0,
       "{\"item\": 6, \"result\": \"d\", \"status\": \"已按JSON Pointer路径读取，转换为彗星的路径\"}\n", ""},
      {"locate --path .data.list[1].nme", 1, "", "路径在“.data.list[1]”之后找不到“nme”；是否要找“name”或“nme2”？\n"},
      {"locate --path data.list.length --json", 1,
       "{\"item\": null, \"result\": \"\", \"status\": \"路径在“data.list”之后找不到“length”\"}\n", "路径在“data.list”之后找不到“length”\n"},
      {"locate --path data.list.length*2", 0, "4", ""},
      {"locate", 2, "", "qoxa-json-cli: locate needs --path P\n"},
  };
  for (const Case& c : cases) {
    const CliOutcome outcome = Run(c.arguments + " " + doc);
    EXPECT_EQ(outcome.status, c.status) << c.arguments;
    EXPECT_EQ(outcome.out, c.out) << c.arguments;
    EXPECT_EQ(outcome.err, c.err) << c.arguments;
  }
}

}  // namespace
}  // namespace qoxa::cli::testing
