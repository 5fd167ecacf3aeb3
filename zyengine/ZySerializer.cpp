#include "zyengine/ZySerializer.h"

#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "zyengine/ZyCompact.h"
#include "zyengine/ZyList.h"
#include "zyengine/ZyTable.h"
#include "zyengine/ZyValue.h"

namespace qoxa::zy {
namespace {

char16_t EscapeLetter(char16_t c) {
  switch (c) {
    case u'\\': return u'\\';
    case u'/': return u'/';
    case u'"': return u'"';
    case 8: return u'b';
    case 9: return u't';
    case 10: return u'n';
    case 13: return u'r';
    case 12: return u'f';
    default: return 0;
  }
}

template <class Builder>
void EscapeInto(std::u16string_view text, Builder& out) {
  size_t runStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c > u'\\' || (c > u'/' && c < u'\\') || (c > u'"' && c < u'/') || c == u' ' || c == u'!') continue;
    const char16_t letter = EscapeLetter(c);
    if (!letter) continue;
    out.Append(text.substr(runStart, i - runStart));
    out.Append(u'\\');
    out.Append(letter);
    runStart = i + 1;
  }
  out.Append(text.substr(runStart));
}

template <class Builder>
void WriteString(std::u16string_view text, Builder& out, bool escape) {
  out.Append(u'"');
  if (escape) EscapeInto(text, out);
  else out.Append(text);
  out.Append(u'"');
}

}  // namespace

void EscapeText(std::u16string_view text, ZyTextBuilder& out) { EscapeInto(text, out); }
void EscapeText(std::u16string_view text, ZyByteBuilder& out) { EscapeInto(text, out); }

std::u16string EscapeText(std::u16string_view text) {
  ZyTextBuilder out;
  EscapeText(text, out);
  return std::u16string(out.View());
}

namespace {

// The two kinds of document the writer walks, seen the same way: a value's type, its text (a
// String's content, the text form of a Double, Integer or Raw), a container's children and a
// member's key.
struct RecordTree {
  using Ref = const ZyValue*;
  static ZyType Type(Ref v) { return v->type; }
  // A container that has its list or table (one without writes nothing).
  static bool Holds(Ref v) {
    return v->type == ZyType::Array ? v->payload.list != nullptr : v->payload.table != nullptr;
  }
  static bool Flag(Ref v) { return v->payload.flag != 0; }
  static std::u16string_view Text(Ref v) { return v->text; }
  static int32_t Count(Ref v) { return ChildCount(v); }
  static Ref Child(Ref v, int32_t i) { return ChildAt(v, i); }
  static std::u16string_view Key(Ref member) { return member->key; }
  template <class Builder>
  static bool WriteAsBytes(Ref, bool, bool, bool, Builder&) {
    return false;
  }
};

struct CompactTree {
  using Ref = uint32_t;
  const ZyCompactDoc* doc;
  std::u16string text{};
  std::u16string key{};

  ZyType Type(Ref n) const { return doc->Type(n); }
  static bool Holds(Ref) { return true; }
  bool Flag(Ref n) const { return doc->BoolValue(n); }
  std::u16string_view Text(Ref n) {
    return doc->Type(n) == ZyType::String ? doc->StringText(n, text) : doc->Token(n, text);
  }
  int32_t Count(Ref n) const { return doc->Count(n); }
  Ref Child(Ref n, int32_t i) const { return doc->Child(n, i); }
  std::u16string_view Key(Ref member) { return doc->Key(member, key); }
  // Writes a String (quoted), a token or a member's key (`key`, quoted) straight from the text's
  // bytes when they are what writing it gives; false when it must be written from its text.
  template <class Builder>
  bool WriteAsBytes(Ref n, bool ofKey, bool quoted, bool escape, Builder& out) const {
    if constexpr (std::is_same_v<Builder, ZyByteBuilder>) {
      using Written = ZyCompactDoc::Written;
      const Written form = !quoted ? Written::Token : escape ? Written::QuotedEscaped : Written::Quoted;
      const std::optional<std::string_view> bytes =
          doc->BytesWrittenAsThey(ofKey ? doc->At(n).Key() : doc->ValueSpan(n), form, ofKey || !quoted);
      if (!bytes) return false;
      if (quoted) out.Append(u'"');
      out.AppendBytes(*bytes);
      if (quoted) out.Append(u'"');
      return true;
    } else {
      return false;
    }
  }
};

template <class Ref>
struct SerialFrame {
  Ref container;
  int32_t next;  // how many items have been started
};

// The walk of Serialize over an explicit stack, which the caller keeps: it can stop between two
// steps and go on later with the same stack and depth.
template <class Tree, class Builder>
struct SerialWalk {
  using Ref = typename Tree::Ref;
  Tree& tree;
  Builder& out;
  std::vector<SerialFrame<Ref>>& stack;
  int& depth;
  bool pretty;
  bool escape;

  // Writes a scalar whole, or the opening of a container and pushes it.
  void Begin(Ref v) {
    switch (tree.Type(v)) {
      case ZyType::Null: out.Append(u"null"); break;
      case ZyType::Bool: out.Append(tree.Flag(v) ? std::u16string_view(u"true") : u"false"); break;
      case ZyType::String:
        if (!tree.WriteAsBytes(v, false, true, escape, out)) WriteString(tree.Text(v), out, escape);
        break;
      case ZyType::Array:
        if (!tree.Holds(v)) break;
        out.Append(u'[');
        ++depth;
        stack.push_back({v, 0});
        break;
      case ZyType::Object:
        if (!tree.Holds(v)) break;
        out.Append(u'{');
        if (pretty) out.Append(u"\r\n");
        ++depth;
        stack.push_back({v, 0});
        break;
      default:  // Double, Integer, Raw: the text form as stored
        if (!tree.WriteAsBytes(v, false, false, escape, out)) out.Append(tree.Text(v));
        break;
    }
  }

  // Steps on until the text is complete, the builder is full (a full builder takes nothing more:
  // the work stops) or the builder holds `until` bytes.
  void Run(size_t until) {
    while (!stack.empty() && !out.Full() && out.Length() < until) {
      SerialFrame<Ref>& f = stack.back();
      const int32_t count = tree.Count(f.container);
      if (tree.Type(f.container) == ZyType::Array) {
        if (f.next < count) {
          if (f.next > 0) out.Append(u',');
          Begin(tree.Child(f.container, f.next++));
          continue;
        }
        --depth;
        out.Append(u']');
      } else {
        // Each member but the first is preceded by ',' and a line break; the last is followed by one.
        if (f.next < count) {
          if (f.next > 0) {
            out.Append(u',');
            if (pretty) out.Append(u"\r\n");
          }
          if (pretty && depth > 0) out.AppendRepeated(u'\t', static_cast<size_t>(depth));
          const Ref member = tree.Child(f.container, f.next++);
          if (!tree.WriteAsBytes(member, true, true, escape, out)) WriteString(tree.Key(member), out, escape);
          out.Append(u':');
          Begin(member);
          continue;
        }
        if (pretty && count > 0) out.Append(u"\r\n");
        --depth;
        if (pretty && depth > 0) out.AppendRepeated(u'\t', static_cast<size_t>(depth));
        out.Append(u'}');
      }
      stack.pop_back();
    }
  }
};

template <class Tree, class Builder>
void SerializeInto(Tree& tree, typename Tree::Ref root, Builder& out, bool pretty, int depth, bool escape) {
  std::vector<SerialFrame<typename Tree::Ref>> stack;
  SerialWalk<Tree, Builder> walk{tree, out, stack, depth, pretty, escape};
  walk.Begin(root);
  walk.Run(std::numeric_limits<size_t>::max());
}

template <class Tree>
class ResumableWriter final : public ZyResumableWriter {
 public:
  ResumableWriter(Tree tree, typename Tree::Ref root, std::shared_ptr<const ZyCompactDoc> keep, bool pretty,
                  bool escape)
      : tree_(std::move(tree)), root_(root), keep_(std::move(keep)), pretty_(pretty), escape_(escape) {}

  bool WriteSome(ZyByteBuilder& out, size_t until) override {
    SerialWalk<Tree, ZyByteBuilder> walk{tree_, out, stack_, depth_, pretty_, escape_};
    if (!begun_) {
      walk.Begin(root_);
      begun_ = true;
    }
    walk.Run(until);
    return !stack_.empty() && !out.Full();
  }

 private:
  Tree tree_;
  typename Tree::Ref root_;
  std::shared_ptr<const ZyCompactDoc> keep_;
  bool pretty_;
  bool escape_;
  bool begun_ = false;
  int depth_ = 0;
  std::vector<SerialFrame<typename Tree::Ref>> stack_;
};

}  // namespace

void Serialize(const ZyValue* v, ZyTextBuilder& out, bool pretty, int depth, bool escape) {
  RecordTree tree;
  SerializeInto(tree, v, out, pretty, depth, escape);
}

void Serialize(const ZyValue* v, ZyByteBuilder& out, bool pretty, int depth, bool escape) {
  RecordTree tree;
  SerializeInto(tree, v, out, pretty, depth, escape);
}

void Serialize(const ZyCompactDoc& doc, uint32_t node, ZyTextBuilder& out, bool pretty, int depth, bool escape) {
  CompactTree tree{&doc};
  SerializeInto(tree, node, out, pretty, depth, escape);
}

void Serialize(const ZyCompactDoc& doc, uint32_t node, ZyByteBuilder& out, bool pretty, int depth, bool escape) {
  CompactTree tree{&doc};
  SerializeInto(tree, node, out, pretty, depth, escape);
}

std::unique_ptr<ZyResumableWriter> ZyResumableWriter::Of(const ZyValue* root, bool pretty, bool escape) {
  return std::make_unique<ResumableWriter<RecordTree>>(RecordTree{}, root, nullptr, pretty, escape);
}

std::unique_ptr<ZyResumableWriter> ZyResumableWriter::Of(std::shared_ptr<const ZyCompactDoc> doc, uint32_t node,
                                                         bool pretty, bool escape) {
  const ZyCompactDoc* tree = doc.get();
  return std::make_unique<ResumableWriter<CompactTree>>(CompactTree{tree}, node, std::move(doc), pretty, escape);
}

}  // namespace qoxa::zy
