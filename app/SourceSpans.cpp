#include "app/SourceSpans.h"

#include <algorithm>
#include <string>

#include "platform/CodePage.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {
namespace {

using tree::DocType;

bool IsContainer(DocType type) { return type == DocType::Object || type == DocType::Array; }

// The end of the string whose content starts at `from` (just after its opening quote): just
// after its closing quote, or the text's end when it has none. Read as the document reads a
// string: a backslash takes the byte after it along, and so does a byte from 0x81 up.
size_t StringEnd(size_t from, size_t length, const TextReader& read) {
  std::string scratch;
  size_t chunk = 256;
  size_t at = from;
  while (at < length) {
    const size_t to = std::min(length, at + chunk);
    const std::string_view bytes = read(at, to, scratch);
    size_t i = 0;
    while (i < bytes.size()) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == '"') return at + i + 1;
      i += (c == '\\' || c >= 0x81) ? 2 : 1;
    }
    at += i;  // a pair that straddles the chunk's end is stepped over whole
    chunk = std::min<size_t>(chunk * 4, size_t{1} << 22);
  }
  return length;
}

}  // namespace

SourceSpans::SourceSpans(const tree::JsonDoc& document, std::string_view source)
    : document_(&document), length_(source.size()) {
  FindBrackets(source);
  FindPlaces(source);
}

// The containers of the document in document order: their brackets come in the same order.
void SourceSpans::FindBrackets(std::string_view source) {
  const tree::JsonDoc& document = *document_;
  std::vector<int32_t> nodes;
  for (int node = 1; node <= document.ValueCount(); ++node) {
    if (IsContainer(document.NodeType(node))) nodes.push_back(node);
  }
  if (nodes.empty() || nodes.front() != 1) return;  // the first value is a scalar: no containers count
  containers_.reserve(nodes.size());
  // The document read up to its error (and never past the first value's end).
  const tree::DocError& error = document.Error();
  size_t limit = source.size();
  if (error.message != tree::DocMessage::None && error.position > 0)
    limit = std::min(limit, static_cast<size_t>(error.position) - 1);
  std::vector<int32_t> open;  // indexes of the containers not yet closed
  size_t next = 0;
  const auto* text = reinterpret_cast<const unsigned char*>(source.data());
  const size_t size = source.size();
  for (size_t i = 0; i < limit;) {
    switch (text[i]) {
      case '"':
        // A string as the document reads it: a backslash or a byte from 0x81 up takes the byte
        // after it along.
        for (++i; i < size && text[i] != '"';) i += (text[i] == '\\' || text[i] >= 0x81) ? 2 : 1;
        ++i;
        continue;
      case '/':
        if (i + 1 < limit && text[i + 1] == '/') {
          // To the line's end; the byte after a CR completes the line break, whatever it is.
          i += 2;
          while (i < limit && text[i] != '\n' && text[i] != '\r') ++i;
          i += i < limit && text[i] == '\r' ? 2 : 1;
          continue;
        }
        if (i + 1 < limit && text[i + 1] == '*') {
          const size_t end = source.find("*/", i + 2);
          i = end == std::string_view::npos ? limit : end + 2;
          continue;
        }
        break;
      case '{':
      case '[':
        if (next == nodes.size()) {
          i = limit;
          continue;
        }
        containers_.push_back(
            {nodes[next++], static_cast<uint32_t>(i), static_cast<uint32_t>(size), open.empty() ? -1 : open.back()});
        open.push_back(static_cast<int32_t>(containers_.size() - 1));
        break;
      case '}':
      case ']':
        if (!open.empty()) {
          containers_[static_cast<size_t>(open.back())].close = static_cast<uint32_t>(i + 1);
          open.pop_back();
          if (open.empty()) i = limit - 1;  // the first value is complete
        }
        break;
      default: break;
    }
    ++i;
  }
}

// A line and column at about every kPlaceStep bytes, at a character start outside a CR LF.
void SourceSpans::FindPlaces(std::string_view source) {
  places_.clear();
  places_.push_back({0, {}});
  TextPlace place;
  size_t from = 0;
  while (from + kPlaceStep < source.size()) {
    // Where the next character starts at or after one step on (by decoding from `from`).
    size_t at = from;
    const auto* text = reinterpret_cast<const unsigned char*>(source.data());
    const size_t target = from + kPlaceStep;
    while (at < target) at += text[at] < 0x80 ? 1 : platform::Gb18030CharLength(source, at);
    if (at < source.size() && source[at] == '\n' && source[at - 1] == '\r') ++at;
    if (at >= source.size()) break;
    place = AdvancePlace(place, source.substr(from, at - from), at - from);
    places_.push_back({at, place});
    from = at;
  }
}

TextPlace SourceSpans::PlaceOf(size_t offset, const TextReader& read) const {
  if (places_.empty()) return {};
  offset = std::min(offset, length_);
  const auto after = std::upper_bound(places_.begin(), places_.end(), offset,
                                      [](size_t at, const Checkpoint& p) { return at < p.offset; });
  const Checkpoint& before = *(after - 1);
  std::string scratch;
  // One byte more, so that a CR just before the offset is seen with what follows it.
  const std::string_view bytes = read(before.offset, std::min(length_, offset + 1), scratch);
  return AdvancePlace(before.place, bytes, offset - before.offset);
}

const SourceSpans::Container* SourceSpans::ContainerOf(int node) const {
  const auto found = std::lower_bound(containers_.begin(), containers_.end(), node,
                                      [](const Container& c, int n) { return c.node < n; });
  return found != containers_.end() && found->node == node ? &*found : nullptr;
}

std::optional<size_t> SourceSpans::StartOf(int node) const {
  if (document_ == nullptr) return std::nullopt;
  const std::optional<tree::DocValue> value = document_->Value(node);
  if (!value) return std::nullopt;
  if (IsContainer(value->type)) {
    const Container* container = ContainerOf(node);
    return container != nullptr ? std::optional<size_t>(container->open) : std::nullopt;
  }
  // Positions are 1-based; a string's start is its first byte after the quote.
  if (value->start < (value->type == DocType::String ? 2 : 1)) return std::nullopt;
  const size_t first = static_cast<size_t>(value->start) - 1;
  return value->type == DocType::String ? first - 1 : first;
}

std::optional<SourceSpan> SourceSpans::SpanOf(int node, const TextReader& read) const {
  const std::optional<size_t> start = StartOf(node);
  if (!start || *start >= length_) return std::nullopt;
  const DocType type = document_->NodeType(node);
  if (IsContainer(type)) return SourceSpan{*start, ContainerOf(node)->close};
  if (type == DocType::String) return SourceSpan{*start, StringEnd(*start + 1, length_, read)};
  return SourceSpan{*start, std::min(length_, static_cast<size_t>(document_->Value(node)->end))};
}

int32_t SourceSpans::EnclosingFrom(int32_t index, size_t offset) const {
  while (index >= 0 && containers_[static_cast<size_t>(index)].close < offset)
    index = containers_[static_cast<size_t>(index)].parent;
  return index;
}

int SourceSpans::InnermostAt(size_t offset, const TextReader& read) const {
  if (document_ == nullptr || document_->ValueCount() == 0) return 0;
  // The last value that starts at or before the offset: starts grow with node ids.
  int low = 1;
  int high = document_->ValueCount();
  int last = 0;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const std::optional<size_t> start = StartOf(middle);
    if (start && *start <= offset) {
      last = middle;
      low = middle + 1;
    } else if (!start) {
      // A value without a place (past the end of what was read): nothing after it has one.
      high = middle - 1;
    } else {
      high = middle - 1;
    }
  }
  if (last == 0) return 0;
  const std::optional<SourceSpan> span = SpanOf(last, read);
  int32_t container = -1;
  if (const Container* own = ContainerOf(last)) {
    container = EnclosingFrom(static_cast<int32_t>(own - containers_.data()), offset);
  } else {
    if (span && offset <= span->to) return last;
    // The container that holds this scalar: the last one opened before it, or an ancestor.
    const auto after = std::upper_bound(containers_.begin(), containers_.end(), span ? span->from : offset,
                                        [](size_t at, const Container& c) { return at < c.open; });
    if (after != containers_.begin())
      container = EnclosingFrom(static_cast<int32_t>(after - containers_.begin()) - 1, offset);
  }
  if (container < 0) return 0;
  const Container& found = containers_[static_cast<size_t>(container)];
  if (document_->NodeType(found.node) == DocType::Object) {
    if (const int member = MemberNamedAt(found, offset, read)) return member;
  }
  return found.node;
}

int SourceSpans::ParentOf(int node) const {
  const std::optional<size_t> start = StartOf(node);
  if (!start) return 0;
  // The last container opened before the value, or the nearest of its ancestors still open there.
  const auto after = std::upper_bound(containers_.begin(), containers_.end(), *start,
                                      [](size_t at, const Container& c) { return at < c.open; });
  auto index = static_cast<int32_t>(after - containers_.begin()) - 1;
  if (index >= 0 && containers_[static_cast<size_t>(index)].node == node)
    index = containers_[static_cast<size_t>(index)].parent;
  index = index >= 0 ? EnclosingFrom(index, *start + 1) : -1;
  return index >= 0 ? containers_[static_cast<size_t>(index)].node : 0;
}

// The member of `object` whose name (with its quotes) holds `offset`; 0 when none.
int SourceSpans::MemberNamedAt(const Container& object, size_t offset, const TextReader& read) const {
  std::vector<tree::DocMember> members;
  document_->ListMembers(object.node, members);
  for (const tree::DocMember& member : members) {
    if (member.nameStart < 2) continue;
    const size_t quote = static_cast<size_t>(member.nameStart) - 2;
    // The name as written is at most six bytes per byte it holds (\u escapes), plus its quotes.
    if (offset < quote || offset > quote + 2 + document_->NameAt(member.nameStart).size() * 6) continue;
    if (offset <= StringEnd(quote + 1, length_, read)) return member.nodeId;
  }
  return 0;
}

}  // namespace qoxa::app
