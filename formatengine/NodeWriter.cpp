// The codec's writer and its string escaping.
#include <algorithm>
#include <tuple>
#include <vector>

#include "formatengine/AsciiCase.h"
#include "formatengine/ByteText.h"
#include "formatengine/JsonCodec.h"
#include "formatengine/NumberText.h"

namespace qoxa::format {

namespace {

enum class WriteKind { Long, Double, String, Array, Object, Bool, Null, Nothing };

// The type word compared with letter case ignored, in the writer's order.
WriteKind KindOf(const JsonNode& node) {
  using Word = JsonNode::Word;
  switch (node.TypeCode()) {
    case Word::Long: return WriteKind::Long;
    case Word::Double: return WriteKind::Double;
    case Word::String: return WriteKind::String;
    case Word::Array: return WriteKind::Array;
    case Word::Object: return WriteKind::Object;
    case Word::Bool: return WriteKind::Bool;
    case Word::Null: return WriteKind::Null;
    case Word::Unknow: return WriteKind::Nothing;
    case Word::Other: break;
  }
  static constexpr std::pair<const char*, WriteKind> kWords[] = {
      {"long", WriteKind::Long},   {"double", WriteKind::Double}, {"string", WriteKind::String},
      {"array", WriteKind::Array}, {"object", WriteKind::Object}, {"bool", WriteKind::Bool},
      {"null", WriteKind::Null}};
  const std::string& type = node.TypeWord();
  for (const auto& [word, kind] : kWords)
    if (EqualsIgnoringAsciiCase(type, word))
      return kind;
  return WriteKind::Nothing;
}

// Writes a node tree as JSON text: with an explicit stack instead of recursion, so that any depth
// is safe, and reading the children in place instead of through copies.
class NodeWriter {
 public:
  NodeWriter(std::string& out, std::string_view indentUnit, bool pretty, bool sortMembers)
      : out_(out),
        indentUnit_(indentUnit),
        lineBreak_(pretty ? "\r\n" : ""),
        pretty_(pretty),
        sortMembers_(sortMembers) {}

  void Write(const JsonNode& root, int level) {
    Begin(root, level);
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.index == frame.count) {
        Close(frame.level, frame.array ? ']' : '}');
        stack_.pop_back();
      } else {
        BeginNextChild(frame);  // may push a frame: `frame` is not used after this
      }
    }
  }

 private:
  using Member = std::pair<const std::string*, const JsonNode*>;
  // A container being written: its node, its level, and which child comes next.
  struct Frame {
    const JsonNode* node;
    int level;
    bool array;
    size_t index = 0;
    size_t count = 0;
    std::vector<Member> sorted;  // members in SortTexts order, when asked for
  };

  void Indent(int level) {
    if (!pretty_ || level <= 0 || indentUnit_.empty()) return;
    const size_t size = static_cast<size_t>(level) * indentUnit_.size();
    while (indents_.size() < size) indents_ += indentUnit_;  // the deepest level seen so far
    out_.append(indents_, 0, size);
  }

  void Close(int level, char bracket) {
    out_ += lineBreak_;
    Indent(level);
    out_ += bracket;
  }

  void WriteString(std::string_view text, bool keepsEscapes) {
    out_ += '"';
    AppendEscaped(out_, text, keepsEscapes);
    out_ += '"';
  }

  // Writes a scalar whole, or the opening of a container and pushes its frame.
  void Begin(const JsonNode& node, int level) {
    switch (KindOf(node)) {
      case WriteKind::Long:
        if (node.IsPlainNumber()) out_ += node.ValueText();
        else AppendLong(out_, node.GetLong());
        break;
      case WriteKind::Double:
        if (node.IsPlainNumber()) out_ += node.ValueText();
        else AppendJsonDouble(out_, node.GetDouble());
        break;
      case WriteKind::String: WriteString(node.ValueText(), node.KeepsEscapes()); break;
      case WriteKind::Array: BeginArray(node, level); break;
      case WriteKind::Object: BeginObject(node, level); break;
      case WriteKind::Bool: out_ += node.GetBool() ? "true" : "false"; break;
      case WriteKind::Null: out_ += "null"; break;
      case WriteKind::Nothing: break;
    }
  }

  void BeginArray(const JsonNode& node, int level) {
    out_ += '[';
    out_ += lineBreak_;
    const auto count = static_cast<size_t>(node.Count());
    if (count == 0) {
      Close(level, ']');
      return;
    }
    stack_.push_back({&node, level, true, 0, count, {}});
  }

  void BeginObject(const JsonNode& node, int level) {
    out_ += '{';
    out_ += lineBreak_;
    const auto& members = node.StoredMembers();
    const size_t count = node.TypeCode() == JsonNode::Word::Object ? members.size() : 0;
    if (count == 0) {
      Close(level, '}');
      return;
    }
    Frame frame{&node, level, false, 0, count, {}};
    if (sortMembers_) {
      frame.sorted.reserve(count);
      for (const auto& [name, child] : members) frame.sorted.emplace_back(&name, &child);
      // Same result as the bubble sort of SortTexts: that sort only swaps neighbours that
      // compare greater, so it is stable, and a stable sort's result is unique.
      std::stable_sort(frame.sorted.begin(), frame.sorted.end(),
                       [](const Member& a, const Member& b) { return CompareCharwise(*a.first, *b.first) < 0; });
    }
    stack_.push_back(std::move(frame));
  }

  // The separator, the indentation and (in an object) the name of the frame's next child, then
  // the child itself.
  void BeginNextChild(Frame& frame) {
    if (frame.index > 0) {
      out_ += ',';
      out_ += lineBreak_;
    }
    Indent(frame.level + 1);
    const JsonNode* child;
    if (frame.array) {
      child = &frame.node->StoredElements()[frame.index];
    } else {
      const std::string* name;
      if (sortMembers_) {
        std::tie(name, child) = frame.sorted[frame.index];
      } else {
        const JsonNode::NamedNode& member = frame.node->StoredMembers()[frame.index];
        name = &member.first;
        child = &member.second;
      }
      WriteString(*name, child->NameKeepsEscapes());
      out_ += pretty_ ? " : " : ":";
    }
    ++frame.index;
    Begin(*child, frame.level + 1);
  }

  std::string& out_;
  const std::string_view indentUnit_;
  const std::string_view lineBreak_;
  const bool pretty_;
  const bool sortMembers_;
  std::string indents_;  // indentUnit repeated for the deepest level seen so far
  std::vector<Frame> stack_;
};

}  // namespace

std::string JsonCodec::Format(const JsonNode& node, bool pretty, bool sortMembers, int level) const {
  std::string builder = IndentText(pretty, level);
  NodeWriter(builder, indentUnit_, pretty, sortMembers).Write(node, level);
  return builder;
}

std::string JsonCodec::WriteNode(const JsonNode& node, bool pretty, bool sortMembers, int level, std::string& builder,
                                 bool outermost) const {
  if (outermost) builder += IndentText(pretty, level);
  NodeWriter(builder, indentUnit_, pretty, sortMembers).Write(node, level);
  return outermost ? builder : std::string();
}

std::string JsonCodec::QuoteText(std::string& s) const {
  std::string escaped;
  escaped.reserve(s.size() + 8);
  AppendEscaped(escaped, s);
  s = escaped;
  return '"' + escaped + '"';
}

std::string JsonCodec::UnquoteText(std::string& s) const {
  std::string t = ReplacePair(s, '\\', '"', "\"");
  t = ReplacePair(t, '\\', '/', "/");
  t = ReplacePair(t, '\\', 'r', "\r");
  t = ReplacePair(t, '\\', 'n', "\n");
  t = ReplacePair(t, '\\', 't', "\t");
  t = ReplacePair(t, '\\', 'b', "\b");
  t = ReplacePair(t, '\\', 'f', "\f");
  t = ReplacePair(t, '\\', '\\', "\\");
  s = t;
  return t;
}

std::string JsonCodec::IndentText(bool pretty, int level) const {
  std::string out;
  if (pretty)
    for (int i = 0; i < level; ++i) out += indentUnit_;
  return out;
}

void JsonCodec::SortTexts(std::vector<std::string>& list, bool descending) const {
  // A stable sort with the same comparison gives exactly the bubble sort's result (that bubble
  // sort swaps only neighbours that compare greater, or less when descending, so it is stable).
  std::stable_sort(list.begin(), list.end(), [descending](const std::string& a, const std::string& b) {
    const int c = CompareCharwise(a, b);
    return descending ? c > 0 : c < 0;
  });
}

}  // namespace qoxa::format
