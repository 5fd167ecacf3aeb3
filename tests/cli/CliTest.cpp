// Runs the built qoxa-json-cli as a script would and checks its output and exit status: the
// window's commands (tree, format, compact), standard input, usage and help.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "CliFixture.h"
#include "platform/CodePage.h"

namespace qoxa::cli::testing {
namespace {

class CliTest : public CliFixture {};

TEST_F(CliTest, TreeAsTextAndJson) {
  const std::string file = File("doc.json", R"([1,"a",{"k":"x\ty"}])");
  CliOutcome text = Run("tree " + file);
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out,
            "数组\t\n"
            "  [0] 1\t[0]\n"
            "  [1] “a”\t[1]\n"
            "  [2] 对象\t[2]\n"
            "    k: “x\\ty”\t[2].k\n");
  EXPECT_EQ(text.err, "");

  CliOutcome json = Run("tree --json " + file);
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out,
            "[{\"level\": 0, \"label\": \"数组\", \"path\": \"\"}, "
            "{\"level\": 1, \"label\": \"[0] 1\", \"path\": \"[0]\"}, "
            "{\"level\": 1, \"label\": \"[1] “a”\", \"path\": \"[1]\"}, "
            "{\"level\": 1, \"label\": \"[2] 对象\", \"path\": \"[2]\"}, "
            "{\"level\": 2, \"label\": \"k: “x\\u0009y”\", \"path\": \"[2].k\"}]\n");
}

TEST_F(CliTest, TreeModeAndEncoding) {
  const std::string file = File("doc.json", R"({"x1":{"名":true}})");
  CliOutcome zy = Run("tree --mode zy --encoding gb18030 " + file);
  EXPECT_EQ(zy.status, 0);
  EXPECT_EQ(zy.out, qoxa::platform::Utf8ToGb18030("对象\t\n  x1: 对象\tx1\n    名: true\tx1['名']\n"));
  CliOutcome jy = Run("tree " + file);
  EXPECT_EQ(jy.out, "对象\t\n  x1: 对象\t['x1']\n    名: true\t['x1']['名']\n");
}

TEST_F(CliTest, TreeOfEmptySourceReportsTheMessage) {
  CliOutcome result = Run("tree " + File("empty.json", ""));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "JSON原文本内容为空，请输入数据！\n");
}

// A text read only in part: the partial tree on standard output, the status line's error on
// standard error, exit 1; a broken text and one nested too deep.
TEST_F(CliTest, TreeOfBrokenTextPrintsThePartialTreeAndTheError) {
  const CliOutcome broken = Run("tree " + File("broken.json", "[1,\n2,]"));
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.out, "数组\t\n  [0] 1\t[0]\n  [1] 2\t[1]\n");
  EXPECT_EQ(broken.err, "无法解析的内容(2:2)\n");

  const CliOutcome deep = Run("tree --json " + File("deep.json", std::string(1001, '[') + std::string(1001, ']')));
  EXPECT_EQ(deep.status, 1);
  EXPECT_TRUE(deep.out.starts_with("[{\"level\": 0, \"label\": \"数组\", \"path\": \"\"}, "))
      << deep.out.substr(0, 200);
  EXPECT_EQ(deep.err, "嵌套层数过深(1:1001)\n");
}

TEST_F(CliTest, ParseWithTheTreeDocument) {
  CliOutcome bad = Run("parse --engine doc " + File("bad.json", "{x"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "对象格式错误(1:2)");
  CliOutcome badJson = Run("parse --json --engine doc " + File("bad.json", "{x"));
  EXPECT_EQ(badJson.out, "{\"ok\": false, \"message\": \"对象格式错误(1:2)\"}\n");
  CliOutcome good = Run("parse --engine=doc " + File("good.json", "[1]"));
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out, "ok");
}

TEST_F(CliTest, BadUsageAndUnreadableFileExitTwo) {
  const std::string file = File("doc.json", "[1]");
  for (const std::string& arguments :
       {std::string(""), "nonsense " + file, std::string("tree"), "tree --mode xx " + file,
        "tree --encoding latin1 " + file, "tree --engine doc " + file, "parse " + file, "tree " + file + " " + file,
        "tree " + PathOf("missing.json"), "tree " + PathOf("")}) {
    CliOutcome result = Run(arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_EQ(result.out, "") << arguments;
    EXPECT_NE(result.err, "") << arguments;
  }
  // A FIFO nobody writes to and an endless device are refused at once, not waited on or read.
  const std::string fifo = PlainPathOf("fifo.json");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {fifo, std::string("/dev/zero")}) {
    CliOutcome result = Run("tree '" + name + "'");
    EXPECT_EQ(result.status, 2) << name;
    EXPECT_EQ(result.out, "") << name;
    EXPECT_EQ(result.err, "qoxa-json-cli: 无法读取文件：" + name + "\n") << name;
  }
}

TEST_F(CliTest, HelpAndVersion) {
  EXPECT_EQ(Run("--version").out, "qoxa-json-cli 1.0.0\n");
  CliOutcome help = Run("tree --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: qoxa-json-cli COMMAND [OPTIONS] [FILE]"), std::string::npos);
}

// compact of a UTF-8 file is printed from the file's own UTF-8: byte for byte what the source
// box's way gives (standard input takes that way), also where the file is no such text.
TEST_F(CliTest, CompactOfAUtf8FileGivesWhatTheSourceBoxGives) {
  const std::string texts[] = {
      "{ \"a\" : [ 1 , \"\\u4e2d\\u0041 \\\" }\" ] ,\n\t\"中文\" : { } }",
      "[ \"\\ud83d\\ude00\", \"\\ud800\", \"\\u0000\", \"\\\\u0041\" , '{ , }' ,\r\n}",
      "{ \"é😀\\\\\" , \"x\":\"\\u00e9 , }\" }",
      "{ \"p\": \"100\\u0025\\u0045\" , }",  // decoded "%E": the box reads the text once more
      "{ \"p\": \"%E4%B8%AD\" , }",
      "\xEF\xBB\xBF{ \"bom\" : 1 , }",
      "{ \"gb\" : \"\xD6\xD0\" , }",  // not UTF-8: GB18030 already
      "{ \"zero\" : 1 , }\0{ }",
      "",
  };
  for (const std::string& text : texts) {
    const CliOutcome fromFile = Run("compact " + File("doc.json", text));
    const CliOutcome fromBox = RunPiped("compact -", text);
    EXPECT_EQ(fromFile.status, fromBox.status) << text;
    EXPECT_EQ(fromFile.out, fromBox.out) << text;
    EXPECT_EQ(fromFile.err, fromBox.err) << text;
  }
  EXPECT_EQ(Run("compact " + File("doc.json", texts[0])).out, "{\"a\" : [ 1 ,\"中A \\\" }\" ] ,\"中文\" : {}}");
}

// The window's format and compact commands: the source box's new text on standard output, and a
// failed format's message on standard error.
TEST_F(CliTest, FormatAndCompactPrintTheNewText) {
  const std::string formatted =
      "{\r\n    \"a\" : {\r\n        \"c\" : \"中\"\r\n    },\r\n    \"b\" : [\r\n        1,\r\n        2\r\n    "
      "]\r\n}";
  const CliOutcome format = Run("format " + File("doc.json", R"({"b":[1,2],"a":{"c":"中"}})"));
  EXPECT_EQ(format.status, 0);
  EXPECT_EQ(format.out, formatted);
  EXPECT_EQ(format.err, "");

  const CliOutcome compact = Run("compact " + File("pretty.json", formatted));
  EXPECT_EQ(compact.status, 0);
  EXPECT_EQ(compact.out, "{\"a\" : {\"c\" : \"中\"},\"b\" : [\r\n        1,2\r\n    ]}");

  for (const char* bad : {"nonsense", "// c\n{\"a\":1}"}) {
    const CliOutcome failed = Run("format " + File("bad.json", bad));
    EXPECT_EQ(failed.status, 1) << bad;
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "格式化失败\n");
  }
}

// "-" reads the text from standard input, loaded as a dropped file is.
TEST_F(CliTest, StandardInputIsReadAsAFile) {
  const CliOutcome tree = Run("tree -", R"({"k":[true]})");
  EXPECT_EQ(tree.status, 0);
  EXPECT_EQ(tree.out, "对象\t\n  k: 数组\tk\n    [0] true\tk[0]\n");
  const CliOutcome decoded = Run("decode -", "\xEF\xBB\xBF[\"\\u4e2d\"]");  // a byte-order mark, then UTF-8
  EXPECT_EQ(decoded.out, "[\"中\"]");
  const CliOutcome piped = RunPiped("decode -", "\xEF\xBB\xBF[\"\\u4e2d\"]");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, "[\"中\"]");
  const CliOutcome empty = Run("tree -", "");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "JSON原文本内容为空，请输入数据！\n");
}

}  // namespace
}  // namespace qoxa::cli::testing
