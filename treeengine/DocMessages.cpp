/*
 * Maps each DocMessage to its GB18030 text, converting the UTF-8 table below on the first call and
 * reusing the converted copies afterwards. ErrorText appends the error's line and column to that
 * text.
 */
#include "treeengine/DocMessages.h"

#include <array>

#include "platform/CodePage.h"

namespace qoxa::tree {
namespace {

// Written here in UTF-8 and converted to GB18030 once, at first use.
constexpr std::array kUtf8Texts = {
    "",
    "JSON内容不完整",
    "无法解析的内容",
    "解析逻辑型出错",
    "解析空值出错",
    "解析数值出错",
    "解析注释文本出错",
    "无法读取对象名称",
    "对象格式错误",
    "对象键值定义形式错误",
    "对象定义格式不完整",
    "数组定义格式不完整",
    "解析文本出错：文本定义包含换行",
    "解析文本出错：未知的转义符",
    "解析文本出错：Unicode定义出错",
    "解析文本出错：文本定义未正确收尾",
    "嵌套层数过深",
    "数组",
    "对象",
};
// The table is indexed by the enum's value, so its length must match ObjectText's value plus one,
// or the build stops.
static_assert(kUtf8Texts.size() == static_cast<size_t>(DocMessage::ObjectText) + 1, "one text per message");

}  // namespace

const std::string& MessageText(DocMessage message) {
  // A function-local static, so the conversion runs once, and C++ makes that first initialization
  // thread-safe.
  static const auto texts = [] {
    std::array<std::string, kUtf8Texts.size()> converted;
    for (size_t i = 0; i < kUtf8Texts.size(); ++i) converted[i] = platform::Utf8ToGb18030(kUtf8Texts[i]);
    return converted;
  }();
  return texts[static_cast<size_t>(message)];
}

std::string ErrorText(const DocError& error) {
  return MessageText(error.message) + "(" + std::to_string(error.line) + ":" + std::to_string(error.column) + ")";
}

}  // namespace qoxa::tree
