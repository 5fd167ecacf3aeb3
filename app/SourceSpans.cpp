#include "app/SourceSpans.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/CodePage.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {
namespace {

using tree::DocType;

bool IsContainer(DocType type) { return type == DocType::Object || type == DocType::Array; }

// A byte that takes the byte after it along inside a string, as the document reads strings: a
// backslash, or a byte from 0x81 up.
bool TakesNextAlong(unsigned char c) { return c == '\\' || c >= 0x81; }

// The end of the string whose content starts at `from` (just after its opening quote): just
// after its closing quote, or the text's end when it has none. A quote ends the string unless a
// byte that takes the next along claims it: the run of such bytes right before a quote starts a
// character (the byte before the run is no such byte, so it is a character of its own or a second
// byte), so the quote is taken along exactly when that run is odd.
size_t StringEnd(std::string_view source, size_t from) {
  const char* const text = source.data();
  const size_t size = source.size();
  for (size_t at = from; at < size;) {
    const auto* found = static_cast<const char*>(std::memchr(text + at, '"', size - at));
    if (found == nullptr) break;
    const auto quote = static_cast<size_t>(found - text);
    size_t run = quote;
    while (run > from && TakesNextAlong(static_cast<unsigned char>(text[run - 1]))) --run;
    if ((quote - run) % 2 == 0) return quote + 1;
    at = quote + 1;
  }
  return size;
}

}  // namespace

SourceSpans::SourceSpans(const tree::JsonDoc& document, size_t length) : document_(&document), length_(length) {}

// The containers of the document in document order: their brackets come in the same order. The
// pass reads up to where the document stopped (its error) and never past the first value's end.
template <typename Stop>
void SourceSpans::Scan(std::string_view source, Stop stop) const {
  BracketScan& scan = scan_;
  const tree::JsonDoc& document = *document_;
  if (!scan.started) {
    scan.started = true;
    // The first value is a scalar: no containers count.
    scan.done = document.ValueCount() == 0 || !IsContainer(document.NodeType(1));
    const tree::DocError& error = document.Error();
    scan.limit = source.size();
    if (error.message != tree::DocMessage::None && error.position > 0)
      scan.limit = std::min(scan.limit, static_cast<size_t>(error.position) - 1);
  }
  const auto finish = [&] {
    scan.done = true;
    for (const int32_t index : scan.open)
      containers_[static_cast<size_t>(index)].close = static_cast<uint32_t>(length_);
    std::vector<int32_t>().swap(scan.open);
  };
  if (scan.done) return;
  const auto* text = reinterpret_cast<const unsigned char*>(source.data());
  const size_t limit = scan.limit;
  const int valueCount = document.ValueCount();
  size_t i = scan.at;
  while (i < limit) {
    switch (text[i]) {
      case '"': i = StringEnd(source, i + 1); continue;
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
      case '[': {
        int32_t node = scan.lastNode + 1;
        while (node <= valueCount && !IsContainer(document.NodeType(node))) ++node;
        if (node > valueCount) {
          i = limit;
          continue;
        }
        scan.lastNode = node;
        containers_.push_back(
            {node, static_cast<uint32_t>(i), kNotClosedYet, scan.open.empty() ? -1 : scan.open.back()});
        scan.open.push_back(static_cast<int32_t>(containers_.size() - 1));
        scan.at = i + 1;
        if (stop()) return;
        break;
      }
      case '}':
      case ']':
        if (!scan.open.empty()) {
          containers_[static_cast<size_t>(scan.open.back())].close = static_cast<uint32_t>(i + 1);
          scan.open.pop_back();
          if (scan.open.empty()) {
            finish();  // the first value is complete
            return;
          }
          scan.at = i + 1;
          if (stop()) return;
        }
        break;
      default: break;
    }
    ++i;
  }
  finish();
}

void SourceSpans::ScanUntilOpened(std::string_view source, int node) const {
  if (!containers_.empty() && containers_.back().node >= node) return;
  Scan(source, [&] { return containers_.back().node >= node; });
}

void SourceSpans::ScanUntilClosed(std::string_view source, size_t index) const {
  if (containers_[index].close != kNotClosedYet) return;
  Scan(source, [&] { return containers_[index].close != kNotClosedYet; });
}

// A line and column at about every kPlaceStep bytes, at a character start outside a CR LF: made
// from the last one on, up to the last one at or before `offset` (the one after it lies at least
// a step further on, so the places kept so far answer as all of them would).
void SourceSpans::PlacesUpTo(std::string_view source, size_t offset) const {
  if (places_.empty()) places_.push_back({0, {}});
  const auto* text = reinterpret_cast<const unsigned char*>(source.data());
  while (!placesDone_ && places_.back().offset + kPlaceStep <= offset) {
    const size_t from = places_.back().offset;
    if (from + kPlaceStep >= source.size()) {
      placesDone_ = true;
      break;
    }
    // Where the next character starts at or after one step on (by decoding from `from`).
    size_t at = from;
    const size_t target = from + kPlaceStep;
    while (at < target) at += text[at] < 0x80 ? 1 : platform::Gb18030CharLength(source, at);
    if (at < source.size() && source[at] == '\n' && source[at - 1] == '\r') ++at;
    if (at >= source.size()) {
      placesDone_ = true;
      break;
    }
    const TextPlace place = AdvancePlace(places_.back().place, source.substr(from, at - from), at - from);
    places_.push_back({at, place});
  }
}

TextPlace SourceSpans::PlaceOf(size_t offset, std::string_view source) const {
  offset = std::min(offset, length_);
  PlacesUpTo(source, offset);
  const auto after = std::upper_bound(places_.begin(), places_.end(), offset,
                                      [](size_t at, const Checkpoint& p) { return at < p.offset; });
  const Checkpoint& before = *(after - 1);
  // One byte more, so that a CR just before the offset is seen with what follows it.
  const std::string_view bytes = source.substr(before.offset, std::min(length_, offset + 1) - before.offset);
  return AdvancePlace(before.place, bytes, offset - before.offset);
}

const SourceSpans::Container* SourceSpans::ContainerOf(int node, std::string_view source) const {
  ScanUntilOpened(source, node);
  const auto found = std::lower_bound(containers_.begin(), containers_.end(), node,
                                      [](const Container& c, int n) { return c.node < n; });
  return found != containers_.end() && found->node == node ? &*found : nullptr;
}

std::optional<size_t> SourceSpans::StartOf(int node, std::string_view source) const {
  if (document_ == nullptr) return std::nullopt;
  const std::optional<tree::DocValue> value = document_->Value(node);
  if (!value) return std::nullopt;
  if (IsContainer(value->type)) {
    const Container* container = ContainerOf(node, source);
    return container != nullptr ? std::optional<size_t>(container->open) : std::nullopt;
  }
  // Positions are 1-based; a string's start is its first byte after the quote.
  if (value->start < (value->type == DocType::String ? 2 : 1)) return std::nullopt;
  const size_t first = static_cast<size_t>(value->start) - 1;
  return value->type == DocType::String ? first - 1 : first;
}

std::optional<SourceSpan> SourceSpans::SpanOf(int node, std::string_view source) const {
  const std::optional<size_t> start = StartOf(node, source);
  if (!start || *start >= length_) return std::nullopt;
  const DocType type = document_->NodeType(node);
  if (IsContainer(type)) {
    // Closing it may go on with the pass, which may move the table: kept by its index.
    const auto index = static_cast<size_t>(ContainerOf(node, source) - containers_.data());
    ScanUntilClosed(source, index);
    return SourceSpan{*start, containers_[index].close};
  }
  if (type == DocType::String) return SourceSpan{*start, StringEnd(source.substr(0, length_), *start + 1)};
  return SourceSpan{*start, std::min(length_, static_cast<size_t>(document_->Value(node)->end))};
}

int32_t SourceSpans::EnclosingFrom(int32_t index, size_t offset) const {
  while (index >= 0 && containers_[static_cast<size_t>(index)].close < offset)
    index = containers_[static_cast<size_t>(index)].parent;
  return index;
}

int SourceSpans::InnermostAt(size_t offset, std::string_view source) const {
  if (document_ == nullptr || document_->ValueCount() == 0) return 0;
  ScanAll(source);
  // The last value that starts at or before the offset: starts grow with node ids.
  int low = 1;
  int high = document_->ValueCount();
  int last = 0;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const std::optional<size_t> start = StartOf(middle, source);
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
  const std::optional<SourceSpan> span = SpanOf(last, source);
  int32_t container = -1;
  if (const Container* own = ContainerOf(last, source)) {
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
    if (const int member = MemberNamedAt(found, offset, source)) return member;
  }
  return found.node;
}

int SourceSpans::ParentOf(int node, std::string_view source) const {
  ScanAll(source);
  const std::optional<size_t> start = StartOf(node, source);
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
int SourceSpans::MemberNamedAt(const Container& object, size_t offset, std::string_view source) const {
  std::vector<tree::DocMember> members;
  document_->ListMembers(object.node, members);
  for (const tree::DocMember& member : members) {
    if (member.nameStart < 2) continue;
    const size_t quote = static_cast<size_t>(member.nameStart) - 2;
    // The name as written is at most six bytes per byte it holds (\u escapes), plus its quotes.
    if (offset < quote || offset > quote + 2 + document_->NameAt(member.nameStart).size() * 6) continue;
    if (offset <= StringEnd(source.substr(0, length_), quote + 1)) return member.nodeId;
  }
  return 0;
}

}  // namespace qoxa::app
