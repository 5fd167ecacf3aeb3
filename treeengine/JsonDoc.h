#pragma once
// JsonDoc: a lenient JSON reader that stores a document in flat tables addressed by node ids.
//
// A node id is the 1-based index of a value in the value table, in document order with every
// container before its contents; node 1 is the first value of the text, 0 means none.
// Every value has a DocType (DocValue.h); numbers also keep their NumberKind.
// All texts in and out are GB18030 bytes; positions are 1-based byte positions in the text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "treeengine/DocElementList.h"
#include "treeengine/DocMemberTable.h"
#include "treeengine/DocMessages.h"
#include "treeengine/DocValue.h"

namespace qoxa::platform {
class ProgressStep;
}

namespace qoxa::tree {

// One step of a query path: a member name, or a 1-based element number.
struct PathSegment {
  enum class Kind { Name, Element };
  Kind kind = Kind::Name;
  std::string name;
  int32_t element = 0;
  bool operator==(const PathSegment&) const = default;
};

// One member of an object as a walker sees it: where its name starts in the document's text
// (nameStart, see JsonDoc::NameAt) and the node MemberByName finds for that name (nodeId: for a
// repeated name, that of its first occurrence).
using DocMember = DocMemberEntry;

// Bytes in use by a document's tables, for measurements: `text` counts the side buffer of
// decoded strings, and the text read when the document made it as a copy of its own (a text it
// was given to share is counted by whoever gave it).
struct DocMemoryUse {
  size_t text = 0;
  size_t values = 0;
  size_t objects = 0;  // the member tables, their entries and indexes
  size_t arrays = 0;   // the element lists
  size_t objectCount = 0, memberCount = 0, arrayCount = 0, elementCount = 0;
};

class JsonDoc {
 public:
  // Parsing. ParseText takes its argument as a zero-terminated text: it stops at the first zero
  // byte. Both return true when the first value of the text was read completely; what follows
  // it is never looked at. On failure Error() tells what and where, `errorMessage` (when given)
  // gets its text (ErrorText: the message followed by "(line:column)"), and the tables keep
  // everything stored before the error. ParseBytes leaves \u escapes undecoded when
  // `decodeUnicode` is false: each gives its UTF-16 unit's two bytes, low byte first.
  // Nesting is limited to 1,000 levels: the bracket that would open level 1,001 fails with
  // "嵌套层数过深" at its position. A text of 2 GiB or more (beyond 32-bit positions) is not
  // read: it fails with "JSON内容不完整" at position 1 and leaves the document empty.
  bool ParseText(std::string_view source, bool keepMemberOrder = false, std::string* errorMessage = nullptr);
  bool ParseBytes(std::string_view source, bool keepMemberOrder = false, std::string* errorMessage = nullptr,
                  bool decodeUnicode = true);
  // ParseText of a text the document takes over as its own, instead of copying it. `progress`,
  // when given, gets the share of the text read, and a request to cancel ends the parse as
  // failed (the document then holds what was stored before it, like after an error).
  static constexpr size_t kOwnedTextSpare = 33;  // room a caller may leave; no longer needed
  bool ParseOwnedText(std::string&& source, bool keepMemberOrder = false, std::string* errorMessage = nullptr,
                      const platform::ProgressStep* progress = nullptr);
  // ParseOwnedText of a text the document shares with its other readers: it never writes into
  // it and keeps it as long as the document's tables (no copy).
  bool ParseSharedText(std::shared_ptr<const std::string> source, bool keepMemberOrder = false,
                       std::string* errorMessage = nullptr, const platform::ProgressStep* progress = nullptr);
  // Empties the document and gives its memory back. A parse also starts from an empty document,
  // but keeps the memory of tables that fit the new text, so that reading a text again (or one
  // of similar size) does not pay for fresh memory every time.
  void Clear();

  // Queries: a node is named by a path from a start node (empty path = the start node itself;
  // start 0 = node 1). They never fail loudly: not found gives DocType::NotFound, -1, 0, false or "".
  int Locate(std::string_view path = {}, int start = 0) const;
  int FindFromRoot(std::string_view path = {}) const;
  DocType TypeOf(std::string_view path = {}, int start = 0) const;
  int ElementCount(std::string_view path = {}, int start = 0) const;
  int ElementAt(std::string_view path, int start, int position) const;  // position 1-based
  int MemberNames(std::string_view path, int start, std::vector<std::string>& names) const;
  int MemberByName(std::string_view path, int start, std::string_view name) const;
  std::string ValueText(std::string_view path = {}, int start = 0) const;
  double NumberValue(std::string_view path = {}, int start = 0) const;
  int64_t LongValue(std::string_view path = {}, int start = 0) const;
  bool BoolValue(std::string_view path = {}, int start = 0) const;
  bool IsNull(std::string_view path = {}, int start = 0) const;
  bool Exists(std::string_view path = {}, int start = 0) const;

  // Path resolution (see DocPath.cpp for the syntax). FindFrom gives 0 when any step finds
  // nothing or the path is malformed; SplitPath gives the number of segments, -1 when malformed.
  int FindFrom(int start, std::string_view path) const;
  static int SplitPath(std::string_view path, std::vector<PathSegment>& segments);

  // One UTF-16 code unit as GB18030 bytes: 0 gives "", a lone surrogate half gives "?".
  // (The string reader keeps the escapes of these units as written instead, see DocValue.h.)
  static std::string UnitToAnsi(char16_t unit);

  // Whether a member name of the document holds \u escapes kept as written, every backslash in
  // it starting one (as kStringKeepsEscapes tells for a string value).
  bool NameKeepsEscapes(std::string_view name) const;

  // Walking every node without copies or lookups by name (the import, the tree view). Node ids
  // as the queries take them, with an empty path.
  // The members of an object in the order MemberNames lists them, each with the node
  // MemberByName finds; `members` is replaced (empty for a node that is not an object).
  void ListMembers(int node, std::vector<DocMember>& members) const;
  // How many members ListMembers lists for `node` (0 for a node that is not an object).
  int MemberCount(int node) const;
  // The elements of an array (node ids in document order); empty for a node that is not an array.
  std::span<const int32_t> Elements(int node) const;
  // A member name of ListMembers or MemberNameOf, as a view into the document's text.
  std::string_view NameAt(int32_t nameStart) const;
  // Where the name under which node `member` is listed in object `object` starts (for a
  // repeated name, the node is that of its first occurrence); nullopt when it is no member of it.
  std::optional<int32_t> MemberNameOf(int object, int member) const;
  // The 0-based index of node `element` in array `array`; -1 when it is no element of it.
  int ElementIndexOf(int array, int element) const;
  // What ValueText gives, as a view into the document (valid until the next parse or Clear).
  std::string_view ValueView(int node) const;

  int ValueCount() const { return static_cast<int>(spans_.size()); }
  // The record of a node (nullopt when there is none).
  std::optional<DocValue> Value(int nodeId) const {
    if (nodeId < 1 || nodeId > ValueCount()) return std::nullopt;
    const auto index = static_cast<size_t>(nodeId) - 1;
    const uint8_t tag = tags_[index];
    const ValueSpan span = spans_[index];
    const DocType type = kTypeOfTag[tag];
    if (type == DocType::Object || type == DocType::Array) return DocValue{type, 0, 0, span.start};
    return DocValue{type, span.start, span.end, kAuxOfTag[tag]};
  }
  // The type of a node, DocType::NotFound when there is none (TypeOf with an empty path).
  DocType NodeType(int nodeId) const {
    return nodeId >= 1 && nodeId <= ValueCount() ? kTypeOfTag[tags_[static_cast<size_t>(nodeId) - 1]]
                                                 : DocType::NotFound;
  }
  DocMemoryUse MemoryUse() const;

  // The error of the last parse that failed (Clear keeps it).
  const DocError& Error() const { return error_; }

 private:
  // Where a value goes: the top level, an object's member table or an array's element list.
  enum ParentKind : int { kTopLevel = 0, kInObject = 1, kInArray = 2 };

  // Both entry points: with stopAtZero the text ends at its first zero byte.
  // With `tooLong` the text is refused as too long, whatever `source` is.
  bool Parse(std::string_view source, bool stopAtZero, bool keepMemberOrder, std::string* errorMessage,
             bool decodeUnicode, bool tooLong = false);
  void ForgetSource();  // drops the text and the side buffer
  // Reads `source` up to `length` bytes (the byte after them is a zero byte, as in every string).
  bool ParseLoaded(std::shared_ptr<const std::string> source, size_t length, bool keepMemberOrder,
                   std::string* errorMessage, bool decodeUnicode, const platform::ProgressStep* progress);
  void SetError(DocMessage message, int32_t pos);
  bool ReadValue(int32_t& pos, bool nested, int parentKind = kTopLevel, int32_t parentId = 0);
  bool DispatchValue(int32_t& pos, int parentKind, int32_t parentId);
  int32_t AddValue(uint8_t tag, int32_t start, int32_t end, int parentKind, int32_t parentId);
  // Every kPollInterval values: the progress reported; false when the parse is to stop.
  bool PollDue() {
    if (--pollCountdown_ > 0) return false;
    pollCountdown_ = kPollInterval;
    return true;
  }
  bool Poll(int32_t pos);
  // The text of a node that is no container, up to its first zero byte.
  std::string_view LeafView(int node) const;
  DocNames Names() const {
    return DocNames(bytes_, static_cast<size_t>(sourceLength_) + 2, decodedSpans_,
                    std::string_view(decoded_).substr(0, decodedEnd_), firstDecodedInBlock_);
  }
  bool ReadObject(int32_t& pos, int parentKind, int32_t parentId);
  bool ReadArray(int32_t& pos, int parentKind, int32_t parentId);
  bool ReadString(int32_t& pos, int32_t& start, int32_t& end);
  bool ReadNumber(int32_t& pos, int32_t& start, int32_t& end, NumberKind& kind, int32_t& upperE);
  // Keeps the bytes of the text [start, start + length) in the side buffer, as the string at start.
  void KeepDecoded(int32_t start, size_t offset);
  bool ReadComment(int32_t& pos, int32_t& start, int32_t& end);
  bool MatchNull(int32_t& pos, int32_t& start, int32_t& end) const;
  bool MatchTrue(int32_t& pos, int32_t& start, int32_t& end) const;
  bool MatchFalse(int32_t& pos, int32_t& start, int32_t& end) const;
  bool MatchLiteral(std::string_view word, int32_t& pos, int32_t& start, int32_t& end) const;
  bool ReadUnicodeEscape(int32_t& p);
  bool KeepEscape(int32_t backslash);
  // Writes each backslash an escape produced in the string decoded from `begin` on in the side
  // buffer as the escape "\\" again, so that every backslash of the string starts an escape.
  void EscapeProducedBackslashes(size_t begin);
  // The last string read holds kept escapes, and only they hold backslashes.
  bool KeepsEscapes() const { return stringKeptEscape_ && !stringEscapedBackslash_; }
  void NewLineAt(int32_t pos) {
    ++line_;
    lineStart_ = pos + 1;
  }
  void SkipSpace(int32_t& pos);
  bool ReadMembers(int32_t& pos, int32_t k);
  bool ReadElements(int32_t& pos, int32_t k);
  void ReleaseTables();
  void RecycleTables(size_t sourceLength);
  std::optional<DocValue> Find(std::string_view path, int start) const;
  const DocMemberTable* ObjectOf(int node) const;
  const DocElementList* ArrayOf(int node) const;

  // An object being read: where its members start in the open member stack, and the name
  // begun last, which the next stored value binds to.
  struct OpenObject {
    int32_t table;
    size_t membersBegin;
    size_t orderedBegin;
    int32_t pendingName;    // where the name begun last starts
    uint8_t pendingBucket;  // and its bucket
  };
  // A value as stored: its tag (type with boolean value or number kind, see JsonDoc.cpp) apart
  // from its span, so a value costs nine bytes. Containers keep their table number in `start`.
  // The type and the aux field of each tag:
  struct ValueSpan {
    int32_t start;
    int32_t end;
  };
  // Tags from kFirstDecodedTag on are values whose text is decoded in the side buffer.
  static constexpr DocType kTypeOfTag[] = {DocType::Null,    DocType::Object,  DocType::Array,   DocType::String,
                                           DocType::Integer, DocType::Decimal, DocType::Boolean, DocType::Boolean,
                                           DocType::Decimal, DocType::Integer, DocType::String,  DocType::String,
                                           DocType::Decimal, DocType::Integer};
  static constexpr int32_t kAuxOfTag[] = {0, 0, 0, 0, 4, 5, 0, 1, 11, 12, kStringKeepsEscapes, 0, 11, 12};
  static constexpr uint8_t kFirstDecodedTag = 10;
  static constexpr int32_t kPollInterval = 1 << 16;

  std::vector<DocMemberTable> objects_;
  std::vector<DocElementList> arrays_;
  std::vector<ValueSpan> spans_;
  std::vector<uint8_t> tags_;
  // Containers keep their contents in shared stores (one allocation for all of them). While a
  // container is open its contents collect on a stack; when it closes, also after an error,
  // they move to the store as one run.
  DocMemberStore memberStore_;
  std::vector<int32_t> elementStore_;
  std::vector<OpenObject> openObjects_;
  std::vector<DocMemberEntry> openMembers_;
  std::vector<uint8_t> openBuckets_;  // the bucket of each open member
  std::vector<DocNameSpan> openNames_;
  std::vector<int32_t> openElements_;
  bool keepMemberOrder_ = false;
  // The text read, shared with whoever gave it and never written: bytes_[pos] is the byte at
  // 1-based position pos (bytes_ points one before the string's first byte), and the string's
  // own zero byte, or the first zero byte of the text, follows the last one at sourceLength_ + 1.
  std::shared_ptr<const std::string> source_;
  const char* bytes_ = nullptr;
  int32_t sourceLength_ = 0;
  bool ownsSource_ = false;  // the document made source_ as its own copy
  // The strings (values and names) whose escapes change them, and numbers written with "E",
  // decoded into a side buffer, by where they start in the text (rising); their values are
  // tagged from kFirstDecodedTag on. Every other value and name is a span of the text.
  // The side buffer is reserved at the text's size (it never holds more), so it is never moved
  // while it grows and holds resident only what it uses. decodedEnd_: where the last span ends
  // (the bytes of a string that failed may follow).
  std::string decoded_;
  size_t decodedEnd_ = 0;
  std::vector<DocDecodedSpan> decodedSpans_;
  std::vector<uint32_t> firstDecodedInBlock_;  // see DocNames
  int32_t line_ = 1;
  int32_t lineStart_ = 0;
  DocError error_;
  bool decodeUnicode_ = false;
  int32_t depth_ = 0;  // containers open while parsing
  // What the last string read holds: a zero byte; a \u escape kept as written (see
  // ReadUnicodeEscape); a backslash that an escape produced.
  bool stringHadZero_ = false;
  bool stringKeptEscape_ = false;
  bool stringEscapedBackslash_ = false;
  bool stringDecoded_ = false;  // the last string read is decoded in the side buffer
  // Where the last string read holds the backslashes its escapes produced in the side buffer
  // (see ReadString).
  std::vector<size_t> stringBackslashes_;
  // Member names that hold escapes kept as written, every backslash in them starting one.
  std::vector<std::string> namesKeepingEscapes_;
  int32_t pollCountdown_ = kPollInterval;
  const platform::ProgressStep* progress_ = nullptr;  // during a parse that reports progress
};

}  // namespace qoxa::tree
