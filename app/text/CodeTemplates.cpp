#include "app/text/CodeTemplates.h"

#include <initializer_list>

#include "app/text/LabelSearch.h"
#include "platform/CodePage.h"

namespace qoxa::app {
namespace {

// "\x73pec" is the name of a support library every snippet declares.
constexpr std::string_view kSupportLibraryLine = ".支持库 \x73pec";
constexpr std::string_view kPathMarker = "替换";

// The templates are written here as UTF-8 lines and handed out as GB18030.
std::string JoinLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  bool first = true;
  for (std::string_view line : lines) {
    if (!first) text += "\r\n";
    text += line;
    first = false;
  }
  return text;
}

std::string HxTemplate() {
  return JoinLines({
      ".版本 2",
      ".支持库 CometHttp",
      kSupportLibraryLine,
      "",
      ".子程序 json_彗星解析, , , 本子程序由【QOXA菜鸟工具】生成",
      ".局部变量 hx1, 彗星JSON, , , 支持库下载  https://example.com/download/cometclient",
      ".局部变量 hx2, 彗星JSON",
      "",
      "hx1.解析 (“源文本”, )",
      "hx2 ＝ hx1.查询 (“替换”)",
      "调试输出 (hx2.取文本值 ())",
  });
}

std::string ZyTemplate() {
  return JoinLines({
      ".版本 2",
      "",
      ".子程序 json_zy解析, , , 本子程序由【QOXA菜鸟工具】生成",
      ".局部变量 json, json解析, , , 模块下载  https://example.com/download/zyjson",
      "",
      "json.解析 (“源文本”)",
      "调试输出 (json.到文本 (“替换”，真))",
  });
}

std::string E2eeTemplate(bool list) {
  const std::string_view variable = list ? "局_成员" : "局_键值";
  const std::string declaration = std::string(".局部变量 ") + std::string(variable) + ", " +
                                  (list ? "存取列表" : "存取键值表") +
                                  ", , , 支持库下载  https://example.com/download/e2ee";
  const std::string load = std::string(variable) + ".从JSON载入 (“源文本”, 真, 真)";
  const std::string read = "调试输出 (" + std::string(variable) + ".取文本 (“替换”))";
  std::string text = JoinLines({
      ".版本 2",
      ".支持库 e2ee",
      kSupportLibraryLine,
      "",
      ".子程序 json_E2EE解析, , , 本子程序由【QOXA菜鸟工具】生成",
      declaration,
      "",
      load,
      read,
  });
  if (!list) text += "\r\n";  // only the key-value table template ends with a line break
  return text;
}

std::string JyTemplate(bool keepTrue) {
  return JoinLines({
      ".版本 2",
      kSupportLibraryLine,
      "",
      ".子程序 json_精易解析, , , 本子程序由【QOXA菜鸟工具】生成",
      ".局部变量 json, 类_json, , , 精易模块 https://example.com/jy-module",
      "",
      "json.解析 (“源文本”)",
      keepTrue ? "调试输出 (json.取通用属性 (“替换”, 真))" : "调试输出 (json.取通用属性 (“替换”, ))",
  });
}

// The path as an 易语言 text expression that reads exactly the path and can run nothing else. A
// string constant “…” cannot hold its own quotation marks or a line break, so a path holding them
// is a concatenation, joined with ＋, of string constants and character constants: #左引号,
// #右引号, #换行符 (CR LF), and 字符 (n) for a lone CR or LF, the ASCII double quote (which the
// editor also takes for a quotation mark), the other control characters but the tab, and each
// byte that forms no character (copied alone, it would take the next byte, a closing quotation
// mark, into one character of its own). An empty path is “”.
std::string PathExpression(std::string_view path) {
  const std::string open = platform::Utf8ToGb18030("“");
  const std::string close = platform::Utf8ToGb18030("”");
  const std::string plus = platform::Utf8ToGb18030(" ＋ ");
  std::string out;
  std::string constant;  // the string constant being gathered
  bool first = true;
  auto append = [&](const std::string& part) {
    if (!first) out += plus;
    out += part;
    first = false;
  };
  auto flushConstant = [&]() {
    if (constant.empty()) return;
    append(open + constant + close);
    constant.clear();
  };
  for (size_t at = 0; at < path.size();) {
    char32_t codePoint = 0;
    const size_t length = platform::DecodeGb18030Char(path, at, codePoint);
    const auto byte = static_cast<unsigned char>(path[at]);
    std::string character;
    if (codePoint == U'\u201C') {
      character = platform::Utf8ToGb18030("#左引号");
    } else if (codePoint == U'\u201D') {
      character = platform::Utf8ToGb18030("#右引号");
    } else if (byte == '\r' && at + 1 < path.size() && path[at + 1] == '\n') {
      character = platform::Utf8ToGb18030("#换行符");
      ++at;  // the CR and the LF together
    } else if ((length == 1 && byte >= 0x80) || (byte < 0x20 && byte != '\t') || byte == '"') {
      character = platform::Utf8ToGb18030("字符 (") + std::to_string(byte) + ")";
    } else {
      constant.append(path, at, length);
      at += length;
      continue;
    }
    flushConstant();
    append(character);
    at += length;
  }
  flushConstant();
  return first ? open + close : out;
}

// Every marker of the template, with the quotation marks around it, replaced by the path as a
// text expression; the path itself is never searched, so a path that holds the marker's
// characters is copied whole.
std::string PutPath(const std::string& templateGb, std::string_view pathGb) {
  const std::string marker = platform::Utf8ToGb18030(std::string("“") + std::string(kPathMarker) + "”");
  const std::string expression = PathExpression(pathGb);
  std::string out;
  size_t from = 0;
  for (size_t at = templateGb.find(marker); at != std::string::npos; at = templateGb.find(marker, from)) {
    out.append(templateGb, from, at - from);
    out += expression;
    from = at + marker.size();
  }
  out.append(templateGb, from);
  return out;
}

}  // namespace

GeneratedCode GenerateCode(Mode mode, std::string_view sourceText, std::string_view resultText,
                           std::string_view pathText) {
  std::string templateUtf8;
  std::string_view message;
  switch (mode) {
    case Mode::Hx:
      templateUtf8 = HxTemplate();
      message = "彗星解析-代码生成完毕，粘贴到易语言即可！";
      break;
    case Mode::Zy:
      templateUtf8 = ZyTemplate();
      message = "zyjson解析-代码生成完毕，粘贴到易语言即可！";
      break;
    case Mode::E2ee:
      templateUtf8 = E2eeTemplate(sourceText.starts_with('['));
      message = "E2EE-代码生成完毕，粘贴到易语言即可！";
      break;
    case Mode::Jy: {
      // A string value (a double quote without `["`) is read without the argument 真.
      const bool dropTrue =
          resultText.find('"') != std::string_view::npos && !ContainsAtCharBoundary(resultText, "[\"");
      templateUtf8 = JyTemplate(!dropTrue);
      message = "精易解析-代码生成完毕，粘贴到易语言即可！";
      break;
    }
  }
  return {PutPath(platform::Utf8ToGb18030(templateUtf8), pathText), platform::Utf8ToGb18030(message)};
}

}  // namespace qoxa::app
