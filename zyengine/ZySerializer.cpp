#include "zyengine/ZySerializer.h"

#include <limits>
#include <vector>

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

using detail::SerialFrame;

// The walk of Serialize over an explicit stack, which the caller keeps: it can stop between two
// steps and go on later with the same stack and depth.
template <class Builder>
struct SerialWalk {
  Builder& out;
  std::vector<SerialFrame>& stack;
  int& depth;
  bool pretty;
  bool escape;

  // Writes a scalar whole, or the opening of a container and pushes it.
  void Begin(const ZyValue* v) {
    switch (v->type) {
      case ZyType::Null: out.Append(u"null"); break;
      case ZyType::Bool: out.Append(v->payload.flag ? std::u16string_view(u"true") : u"false"); break;
      case ZyType::String: WriteString(v->text, out, escape); break;
      case ZyType::Array:
        if (!v->payload.list) break;
        out.Append(u'[');
        ++depth;
        stack.push_back({v, v->payload.list, 0});
        break;
      case ZyType::Object:
        if (!v->payload.table) break;
        out.Append(u'{');
        if (pretty) out.Append(u"\r\n");
        ++depth;
        stack.push_back({v, &v->payload.table->Order(), 0});
        break;
      default: out.Append(v->text); break;  // Double, Integer, Raw: the text form as stored
    }
  }

  // Steps on until the text is complete, the builder is full (a full builder takes nothing more:
  // the work stops) or the builder holds `until` bytes.
  void Run(size_t until) {
    while (!stack.empty() && !out.Full() && out.Length() < until) {
      SerialFrame& f = stack.back();
      const int32_t count = f.items->Count();
      if (f.container->type == ZyType::Array) {
        if (f.next < count) {
          if (f.next > 0) out.Append(u',');
          Begin(f.items->At(f.next++));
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
          const ZyValue* member = f.items->At(f.next++);
          WriteString(member->key, out, escape);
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

template <class Builder>
void SerializeInto(const ZyValue* root, Builder& out, bool pretty, int depth, bool escape) {
  std::vector<SerialFrame> stack;
  SerialWalk<Builder> walk{out, stack, depth, pretty, escape};
  walk.Begin(root);
  walk.Run(std::numeric_limits<size_t>::max());
}

}  // namespace

void Serialize(const ZyValue* v, ZyTextBuilder& out, bool pretty, int depth, bool escape) {
  SerializeInto(v, out, pretty, depth, escape);
}

void Serialize(const ZyValue* v, ZyByteBuilder& out, bool pretty, int depth, bool escape) {
  SerializeInto(v, out, pretty, depth, escape);
}

ZyResumableWriter::ZyResumableWriter(const ZyValue* root, bool pretty, bool escape)
    : root_(root), pretty_(pretty), escape_(escape) {}

bool ZyResumableWriter::WriteSome(ZyByteBuilder& out, size_t until) {
  SerialWalk<ZyByteBuilder> walk{out, stack_, depth_, pretty_, escape_};
  if (root_) {
    walk.Begin(root_);
    root_ = nullptr;
  }
  walk.Run(until);
  return !stack_.empty() && !out.Full();
}

}  // namespace qoxa::zy
