// The document, its parse entry points, the value dispatcher and the container readers.
#include "treeengine/JsonDoc.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

#include "platform/WorkProgress.h"
#include "treeengine/DocMessages.h"

namespace qoxa::tree {
namespace {

// A stored value's tag: its type together with a boolean's value or a number's kind (the
// order of JsonDoc::kTypeOfTag and kAuxOfTag).
enum ValueTag : uint8_t {
  kTagNull,
  kTagObject,
  kTagArray,
  kTagString,
  kTagInteger,  // kind 4
  kTagDecimal,  // kind 5
  kTagFalse,
  kTagTrue,
  kTagDecimalExponent,     // kind 11
  kTagIntegerExponent,     // kind 12
  kTagStringKeepsEscapes,  // a string with aux kStringKeepsEscapes, decoded
  kTagStringDecoded,       // a string whose escapes change it
  kTagDecimalExponentDecoded,  // numbers written with "E"
  kTagIntegerExponentDecoded,
};

uint8_t NumberTag(NumberKind kind) {
  switch (kind) {
    case NumberKind::Decimal: return kTagDecimal;
    case NumberKind::DecimalWithExponent: return kTagDecimalExponent;
    case NumberKind::IntegerWithExponent: return kTagIntegerExponent;
    case NumberKind::Integer: break;
  }
  return kTagInteger;
}

// Nesting stops here: opening a container one level deeper is a parse error. With the limit
// the readers may recurse (two frames per level) without any risk to the stack.
constexpr int32_t kMaxDepth = 1000;

// Positions are 32-bit and the readers count a little past the end, so longer texts are
// refused rather than read with wrapping positions.
constexpr size_t kTailRoom = 32;
constexpr size_t kMaxSourceLength = static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 2 * kTailRoom;

// Empties a container and gives its memory back (clear() and `= {}` keep the capacity).
template <class Container>
void Release(Container& container) {
  Container().swap(container);
}

// Empties a container for the next parse. Its memory stays when the next text needs about as
// much (a document read again, or one of similar size, then finds its pages already mapped and
// does not pay the page faults of fresh memory again); far more than `wanted` is given back.
template <class Container>
void Recycle(Container& container, size_t wanted) {
  constexpr size_t kSlackBytes = size_t{1} << 20;
  const size_t elementSize = sizeof(typename Container::value_type);
  if (container.capacity() * elementSize > 4 * wanted * elementSize + kSlackBytes) {
    Release(container);
  } else {
    container.clear();
  }
}

struct TableSizes {
  size_t values, members, elements, containers, decoded;
};

TableSizes EstimateTables(size_t sourceLength) {
  // Typical documents hold about one value per 8 bytes of text and one member or element per 16.
  // Decoded strings are rarer: reserved for one per 32 bytes, grown beyond if need be.
  return {sourceLength / 8 + 16, sourceLength / 16 + 16, sourceLength / 16 + 16, sourceLength / 32 + 16,
          sourceLength / 32 + 16};
}

}  // namespace

bool JsonDoc::ParseText(std::string_view source, bool keepMemberOrder, std::string* errorMessage) {
  if (source.size() <= kMaxSourceLength) return Parse(source, true, keepMemberOrder, errorMessage, true);
  // Too long as a whole: whether it is depends on where the first zero byte cuts it.
  const size_t zero = source.find('\0');
  if (zero != std::string_view::npos) source = source.substr(0, zero);
  return Parse(source, false, keepMemberOrder, errorMessage, true);
}

bool JsonDoc::ParseBytes(std::string_view source, bool keepMemberOrder, std::string* errorMessage, bool decodeUnicode) {
  return Parse(source, false, keepMemberOrder, errorMessage, decodeUnicode);
}

bool JsonDoc::ParseOwnedText(std::string&& source, bool keepMemberOrder, std::string* errorMessage,
                             const platform::ProgressStep* progress) {
  const bool ok = ParseSharedText(std::make_shared<const std::string>(std::move(source)), keepMemberOrder,
                                  errorMessage, progress);
  ownsSource_ = true;
  return ok;
}

bool JsonDoc::ParseSharedText(std::shared_ptr<const std::string> source, bool keepMemberOrder,
                              std::string* errorMessage, const platform::ProgressStep* progress) {
  if (!source) source = std::make_shared<const std::string>();
  const size_t length = std::min(source->find('\0'), source->size());  // the text ends at its first zero byte
  if (length > kMaxSourceLength) return Parse({}, false, keepMemberOrder, errorMessage, true, true);
  RecycleTables(length);
  ownsSource_ = false;
  return ParseLoaded(std::move(source), length, keepMemberOrder, errorMessage, true, progress);
}

bool JsonDoc::Parse(std::string_view source, bool stopAtZero, bool keepMemberOrder, std::string* errorMessage,
                    bool decodeUnicode, bool tooLong) {
  // Starts from an empty document, keeping table memory that fits the new text (Clear frees it).
  tooLong = tooLong || source.size() > kMaxSourceLength;
  RecycleTables(tooLong ? 0 : source.size());
  if (tooLong) {
    keepMemberOrder_ = keepMemberOrder;
    memberStore_.keepOrder = keepMemberOrder;
    decodeUnicode_ = decodeUnicode;
    SetError(DocMessage::Incomplete, 1);
    if (errorMessage != nullptr) *errorMessage = ErrorText(error_);
    return false;
  }
  // The document reads a copy of its own (the caller's bytes may not outlive it).
  std::string text;
  if (stopAtZero) {
    // The text ends at its first zero byte: looked for piece by piece while copying, so that
    // each piece is read from memory once and copied from the cache.
    text.reserve(source.size());
    constexpr size_t kPiece = size_t{64} << 10;
    for (size_t at = 0; at < source.size(); at += kPiece) {
      const std::string_view piece = source.substr(at, kPiece);
      const void* zero = std::memchr(piece.data(), 0, piece.size());
      if (zero != nullptr) {
        text.append(piece.data(), static_cast<size_t>(static_cast<const char*>(zero) - piece.data()));
        break;
      }
      text.append(piece);
    }
  } else {
    text.assign(source);
  }
  auto shared = std::make_shared<const std::string>(std::move(text));
  const size_t length = shared->size();
  const bool ok = ParseLoaded(std::move(shared), length, keepMemberOrder, errorMessage, decodeUnicode, nullptr);
  ownsSource_ = true;
  return ok;
}

bool JsonDoc::ParseLoaded(std::shared_ptr<const std::string> source, size_t length, bool keepMemberOrder,
                          std::string* errorMessage, bool decodeUnicode, const platform::ProgressStep* progress) {
  source_ = std::move(source);
  // One before the first byte, so that bytes_[pos] is the byte at 1-based position pos; the
  // readers look no further than the zero byte at length + 1.
  bytes_ = source_->data() - 1;
  sourceLength_ = static_cast<int32_t>(length);
  keepMemberOrder_ = keepMemberOrder;
  memberStore_.keepOrder = keepMemberOrder;
  decodeUnicode_ = decodeUnicode;
  progress_ = progress;
  pollCountdown_ = kPollInterval;
  // Reserving the typical table sizes up front saves the copies of growing tables. Pages of a
  // reserve that stay unused are never touched, so they cost address space only.
  const TableSizes sizes = EstimateTables(static_cast<size_t>(sourceLength_));
  spans_.reserve(sizes.values);
  tags_.reserve(sizes.values);
  memberStore_.entries.reserve(sizes.members);
  elementStore_.reserve(sizes.elements);
  objects_.reserve(sizes.containers);
  arrays_.reserve(sizes.containers);
  decoded_.reserve(length);
  decodedSpans_.reserve(sizes.decoded);
  int32_t pos = 1;
  const bool ok = ReadValue(pos, false);
  progress_ = nullptr;
  if (!ok && errorMessage != nullptr) {
    *errorMessage = ErrorText(error_);
  }
  return ok;
}

bool JsonDoc::Poll(int32_t pos) {
  if (progress_ == nullptr) return true;
  return progress_->Report(static_cast<uint64_t>(pos), static_cast<uint64_t>(sourceLength_));
}

void JsonDoc::Clear() {
  ReleaseTables();
  sourceLength_ = 0;
  line_ = 1;
  lineStart_ = 0;
  depth_ = 0;
}

void JsonDoc::RecycleTables(size_t sourceLength) {
  const TableSizes sizes = EstimateTables(sourceLength);
  Recycle(objects_, sizes.containers);
  Recycle(arrays_, sizes.containers);
  Recycle(spans_, sizes.values);
  Recycle(tags_, sizes.values);
  Recycle(memberStore_.entries, sizes.members);
  Recycle(memberStore_.orderedNames, sizes.members);
  Recycle(memberStore_.orderedRuns, sizes.containers);
  Release(memberStore_.indexes);
  Release(memberStore_.indexedFirsts);
  Release(memberStore_.byNode);
  Recycle(elementStore_, sizes.elements);
  Recycle(openObjects_, 0);
  Recycle(openMembers_, 0);
  Recycle(openBuckets_, 0);
  Recycle(openNames_, 0);
  Recycle(openElements_, 0);
  ForgetSource();
  Release(namesKeepingEscapes_);
  sourceLength_ = 0;
  line_ = 1;
  lineStart_ = 0;
  depth_ = 0;
}

void JsonDoc::ReleaseTables() {
  Release(objects_);
  Release(arrays_);
  Release(spans_);
  Release(tags_);
  Release(memberStore_.entries);
  Release(memberStore_.orderedNames);
  Release(memberStore_.orderedRuns);
  Release(memberStore_.indexes);
  Release(memberStore_.indexedFirsts);
  Release(memberStore_.byNode);
  Release(elementStore_);
  Release(openObjects_);
  Release(openMembers_);
  Release(openBuckets_);
  Release(openNames_);
  Release(openElements_);
  ForgetSource();
  Release(namesKeepingEscapes_);
}

void JsonDoc::ForgetSource() {
  static constexpr char kNoText[2] = {};  // what bytes_ reads without a text: zero bytes
  source_.reset();
  bytes_ = kNoText;
  ownsSource_ = false;
  Release(decoded_);
  decodedEnd_ = 0;
  Release(decodedSpans_);
  Release(firstDecodedInBlock_);
}

// The parse stops right after an error, so the line reached is the error's line.
void JsonDoc::SetError(DocMessage message, int32_t pos) { error_ = {message, pos, line_, pos - lineStart_}; }

[[gnu::always_inline]] inline int32_t JsonDoc::AddValue(uint8_t tag, int32_t start, int32_t end, int parentKind,
                                                        [[maybe_unused]] int32_t parentId) {
  spans_.push_back({start, end});
  tags_.push_back(tag);
  const auto id = static_cast<int32_t>(spans_.size());
  // The parent is always the innermost open container.
  assert(parentKind != kInObject || openObjects_.back().table == parentId);
  if (parentKind == kInObject) {
    // A name reaches the table only once its value is stored.
    openMembers_.push_back({openObjects_.back().pendingName, id});
    openBuckets_.push_back(openObjects_.back().pendingBucket);
  } else if (parentKind == kInArray) {
    openElements_.push_back(id);
  }
  return id;
}

std::string_view JsonDoc::LeafView(int node) const {
  if (node < 1 || node > ValueCount()) return {};
  const auto index = static_cast<size_t>(node) - 1;
  const ValueSpan span = spans_[index];
  if (span.start < 1 || span.end < span.start || span.end > sourceLength_) return {};
  std::string_view bytes(bytes_ + span.start, static_cast<size_t>(span.end - span.start + 1));
  if (tags_[index] >= kFirstDecodedTag) bytes = Names().Decoded(span.start).value_or(std::string_view{});
  return bytes.substr(0, bytes.find('\0'));
}

void JsonDoc::KeepDecoded(int32_t start, size_t offset) {
  static_assert(kTagStringKeepsEscapes == kFirstDecodedTag);
  const auto index = static_cast<uint32_t>(decodedSpans_.size());
  const size_t block = static_cast<size_t>(start) >> DocNames::kBlockBits;
  if (firstDecodedInBlock_.size() <= block) firstDecodedInBlock_.resize(block + 1, index);
  decodedSpans_.push_back({start, static_cast<uint32_t>(offset)});
  decodedEnd_ = decoded_.size();
}

bool JsonDoc::ReadValue(int32_t& pos, bool nested, int parentKind, int32_t parentId) {
  if (parentKind == kTopLevel && !nested) pos = 1;
  return DispatchValue(pos, parentKind, parentId);
}

// The dispatcher's body, inlined into the container readers: one call less per value.
[[gnu::always_inline]] inline bool JsonDoc::DispatchValue(int32_t& pos, int parentKind, int32_t parentId) {
  const char* s = bytes_;
  while (pos <= sourceLength_) {
    int32_t start = 0;
    int32_t end = 0;
    switch (s[pos]) {
      case '{': return ReadObject(pos, parentKind, parentId);
      case '[': return ReadArray(pos, parentKind, parentId);
      case 't':
      case 'f': {
        const bool isTrue = s[pos] == 't';
        if (!(isTrue ? MatchTrue(pos, start, end) : MatchFalse(pos, start, end))) {
          SetError(DocMessage::BadBoolean, pos);
          return false;
        }
        AddValue(isTrue ? kTagTrue : kTagFalse, start, end, parentKind, parentId);
        return true;
      }
      case 'n':
        if (!MatchNull(pos, start, end)) {
          SetError(DocMessage::BadNull, pos);
          return false;
        }
        AddValue(kTagNull, start, end, parentKind, parentId);
        return true;
      case '"':
        if (!ReadString(pos, start, end)) return false;
        AddValue(KeepsEscapes() ? kTagStringKeepsEscapes : stringDecoded_ ? kTagStringDecoded : kTagString, start, end,
                 parentKind, parentId);
        return true;
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
      case '-':
      case '.': {
        NumberKind kind = NumberKind::Integer;
        int32_t upperE = 0;
        if (!ReadNumber(pos, start, end, kind, upperE)) {
          SetError(DocMessage::BadNumber, pos);
          return false;
        }
        if (upperE != 0) {
          // Its text gives the exponent as "e": kept apart, as the text is not written into.
          const size_t offset = decoded_.size();
          decoded_.append(s + start, static_cast<size_t>(end - start + 1));
          decoded_[offset + static_cast<size_t>(upperE - start)] = 'e';
          KeepDecoded(start, offset);
          AddValue(kind == NumberKind::DecimalWithExponent ? kTagDecimalExponentDecoded : kTagIntegerExponentDecoded,
                   start, end, parentKind, parentId);
          return true;
        }
        AddValue(NumberTag(kind), start, end, parentKind, parentId);
        return true;
      }
      case '/':
        // A comment where a value is expected is read and counts as that value, unstored.
        if (!ReadComment(pos, start, end)) {
          SetError(DocMessage::BadComment, pos);
          return false;
        }
        return true;
      case ' ':
      case '\t':
      case '\r': ++pos; break;
      case '\n':
        NewLineAt(pos);
        ++pos;
        break;
      default: SetError(DocMessage::Unparsable, pos); return false;
    }
  }
  SetError(DocMessage::Incomplete, pos);
  return false;
}

bool JsonDoc::ReadObject(int32_t& pos, int parentKind, int32_t parentId) {
  if (depth_ >= kMaxDepth) {
    SetError(DocMessage::TooDeep, pos);
    return false;
  }
  objects_.emplace_back();
  const auto k = static_cast<int32_t>(objects_.size());
  AddValue(kTagObject, k, 0, parentKind, parentId);
  ++pos;
  ++depth_;
  openObjects_.push_back({k, openMembers_.size(), openNames_.size(), 0, 0});
  const bool ok = ReadMembers(pos, k);
  const OpenObject& object = openObjects_.back();
  objects_[static_cast<size_t>(k) - 1] = DocMemberTable::Seal(
      memberStore_, Names(), k, std::span(openMembers_).subspan(object.membersBegin),
      std::span(openNames_).subspan(object.orderedBegin), std::span(openBuckets_).subspan(object.membersBegin));
  openMembers_.resize(object.membersBegin);
  openBuckets_.resize(object.membersBegin);
  openNames_.resize(object.orderedBegin);
  openObjects_.pop_back();
  --depth_;
  return ok;
}

// Skips spaces, tabs and line breaks from pos; the zero byte behind the end of the text stops it.
[[gnu::always_inline]] inline void JsonDoc::SkipSpace(int32_t& pos) {
  const char* s = bytes_;
  for (;;) {
    const char c = s[pos];
    if (static_cast<unsigned char>(c) > ' ') return;
    if (c == ' ' || c == '\t' || c == '\r') {
      ++pos;
    } else if (c == '\n') {
      NewLineAt(pos);
      ++pos;
    } else {
      return;
    }
  }
}

// Name, colon, value, over and over; whitespace may stand between any two of them.
bool JsonDoc::ReadMembers(int32_t& pos, int32_t k) {
  const char* s = bytes_;
  const int32_t n = sourceLength_;
  for (;;) {
    SkipSpace(pos);
    if (pos > n) break;
    const char c = s[pos];
    if (c == '}') {
      ++pos;
      return true;
    }
    if (c == ',') {  // commas are optional and may repeat
      ++pos;
      continue;
    }
    if (c != '"') {
      SetError(DocMessage::BadObject, pos);
      return false;
    }
    int32_t start = 0;
    int32_t end = 0;
    if (!ReadString(pos, start, end)) {
      SetError(DocMessage::BadMemberName, error_.position);
      return false;
    }
    // A name ends at its first zero byte, like every text taken from the document.
    std::string_view name = stringDecoded_ ? std::string_view(decoded_).substr(decodedSpans_.back().offset)
                                           : std::string_view(s + start, static_cast<size_t>(end - start + 1));
    if (stringHadZero_) {
      name = name.substr(0, name.find('\0'));
      if (stringDecoded_) {  // the name's bytes are the last of the side buffer
        decoded_.resize(decodedSpans_.back().offset + name.size());
        decodedEnd_ = decoded_.size();
        name = std::string_view(decoded_).substr(decodedSpans_.back().offset);
      }
    }
    if (KeepsEscapes()) {
      const auto at = std::lower_bound(namesKeepingEscapes_.begin(), namesKeepingEscapes_.end(), name);
      if (at == namesKeepingEscapes_.end() || *at != name) namesKeepingEscapes_.emplace(at, name);
    }
    openObjects_.back().pendingName = start;
    // Its bucket, worked out while the name is at hand (the table is put in bucket order when sealed).
    openObjects_.back().pendingBucket = static_cast<uint8_t>(DocMemberTable::BucketOf(DocMemberTable::Hash(name)));
    if (keepMemberOrder_) openNames_.push_back({start, static_cast<int32_t>(name.size())});
    SkipSpace(pos);
    if (pos > n) break;
    if (s[pos] != ':') {
      SetError(DocMessage::BadMemberColon, pos);
      return false;
    }
    ++pos;
    SkipSpace(pos);
    if (pos > n) break;
    if (!DispatchValue(pos, kInObject, k)) return false;
    if (PollDue() && !Poll(pos)) return false;
  }
  SetError(DocMessage::ObjectIncomplete, pos);
  return false;
}

bool JsonDoc::ReadArray(int32_t& pos, int parentKind, int32_t parentId) {
  if (depth_ >= kMaxDepth) {
    SetError(DocMessage::TooDeep, pos);
    return false;
  }
  arrays_.emplace_back();
  const auto k = static_cast<int32_t>(arrays_.size());
  AddValue(kTagArray, k, 0, parentKind, parentId);
  ++pos;
  ++depth_;
  const size_t begin = openElements_.size();
  const bool ok = ReadElements(pos, k);
  arrays_[static_cast<size_t>(k) - 1] =
      DocElementList(static_cast<int32_t>(elementStore_.size()), static_cast<int32_t>(openElements_.size() - begin));
  elementStore_.insert(elementStore_.end(), openElements_.begin() + static_cast<std::ptrdiff_t>(begin),
                       openElements_.end());
  openElements_.resize(begin);
  --depth_;
  return ok;
}

bool JsonDoc::ReadElements(int32_t& pos, int32_t k) {
  const char* s = bytes_;
  while (pos <= sourceLength_) {
    switch (s[pos]) {
      case ']': ++pos; return true;
      case ',':  // a comma must be followed by a value: arrays take no trailing comma
        ++pos;
        if (!DispatchValue(pos, kInArray, k)) return false;
        if (PollDue() && !Poll(pos)) return false;
        break;
      case ' ':
      case '\t':
      case '\r': ++pos; break;
      case '\n':
        NewLineAt(pos);
        ++pos;
        break;
      default:  // elements need no comma between them
        if (!DispatchValue(pos, kInArray, k)) return false;
        if (PollDue() && !Poll(pos)) return false;
        break;
    }
  }
  SetError(DocMessage::ArrayIncomplete, pos);
  return false;
}

bool JsonDoc::NameKeepsEscapes(std::string_view name) const {
  return !namesKeepingEscapes_.empty() &&
         std::binary_search(namesKeepingEscapes_.begin(), namesKeepingEscapes_.end(), name);
}

bool JsonDoc::MatchLiteral(std::string_view word, int32_t& pos, int32_t& start, int32_t& end) const {
  const auto length = static_cast<int32_t>(word.size());
  if (pos + length - 1 > sourceLength_) return false;
  if (std::string_view(bytes_ + pos, word.size()) != word) return false;
  start = pos;
  pos += length;
  end = pos - 1;
  return true;
}

bool JsonDoc::MatchNull(int32_t& pos, int32_t& start, int32_t& end) const {
  return MatchLiteral("null", pos, start, end);
}
bool JsonDoc::MatchTrue(int32_t& pos, int32_t& start, int32_t& end) const {
  return MatchLiteral("true", pos, start, end);
}
bool JsonDoc::MatchFalse(int32_t& pos, int32_t& start, int32_t& end) const {
  return MatchLiteral("false", pos, start, end);
}

// Bytes in use: the tables fill their blocks from the front, so this is what is resident; the
// untouched rest of a reserve is address space only.
DocMemoryUse JsonDoc::MemoryUse() const {
  DocMemoryUse use;
  use.text = decoded_.size() + decodedSpans_.size() * sizeof(DocDecodedSpan) +
             firstDecodedInBlock_.size() * sizeof(uint32_t) + (ownsSource_ ? source_->size() : 0);
  use.values = spans_.size() * sizeof(ValueSpan) + tags_.size() * sizeof(uint8_t);
  use.objects = objects_.size() * sizeof(DocMemberTable) + memberStore_.MemoryUse();
  use.arrays = arrays_.size() * sizeof(DocElementList) + elementStore_.size() * sizeof(int32_t);
  use.objectCount = objects_.size();
  use.memberCount = memberStore_.entries.size();
  use.arrayCount = arrays_.size();
  use.elementCount = elementStore_.size();
  return use;
}

}  // namespace qoxa::tree
