/*
 * Implements the reference-counted document handle. root_ is held through AddRef/Release, and
 * compact_ is a compact parse result that handles sharing the root also share. Parse copies the
 * text into a shared string and hands it to ParseShared. ParseShared tries the compact form only
 * when this handle is the root's sole reference, and otherwise parses into records. Writers
 * serialize from the compact document while it exists. Find and the edits go through Records,
 * which builds records from the compact document once and then drops it.
 */
#include "zyengine/ZyJson.h"

#include <new>
#include <utility>

#include "zyengine/ZyCodePage.h"
#include "zyengine/ZyCompact.h"
#include "zyengine/ZyPath.h"
#include "zyengine/ZyScanner.h"
#include "zyengine/ZySerializer.h"
#include "zyengine/ZyTextPieces.h"

namespace qoxa::zy {

ZyJson::~ZyJson() { Release(root_); }

// The copy shares both the root reference and the compact document.
ZyJson::ZyJson(const ZyJson& other) : root_(other.root_), compact_(other.compact_) { AddRef(root_); }

// Assigning from a handle with no root leaves this handle's root as it was.
ZyJson& ZyJson::operator=(const ZyJson& other) {
  if (this != &other && other.root_) {
    // AttachRoot clears compact_, so the other handle's compact document is copied in afterwards.
    AttachRoot(other.root_);
    compact_ = other.compact_;
  }
  return *this;
}

ZyJson::ZyJson(ZyJson&& other) noexcept
    : root_(std::exchange(other.root_, nullptr)), compact_(std::move(other.compact_)) {}

ZyJson& ZyJson::operator=(ZyJson&& other) noexcept {
  if (this != &other) {
    // The old root is released before the other's root is taken over without another reference.
    Release(root_);
    root_ = std::exchange(other.root_, nullptr);
    compact_ = std::move(other.compact_);
  }
  return *this;
}

ZyValue* ZyJson::Records() const {
  if (compact_) {
    // Another handle sharing the compact document may already have materialized it; either way
    // this handle then drops its reference and works on records.
    if (!compact_->Materialized()) compact_->Materialize(root_);
    compact_.reset();
  }
  return root_;
}

const ZyCompactDoc* ZyJson::Compact() const {
  // Once materialized, the compact document is no longer used, so writers fall back to the
  // records.
  if (compact_ && compact_->Materialized()) compact_.reset();
  return compact_.get();
}

void ZyJson::DropCompact() {
  if (!compact_) return;
  compact_->Abandon();
  compact_.reset();
}

ZyJson ZyJson::Sharing(ZyValue* value) {
  // A null value gives an empty handle, because AttachRoot ignores null.
  ZyJson handle;
  handle.AttachRoot(value);
  return handle;
}

ZyJson ZyJson::Owning(ZyValue* value) {
  ZyJson handle;
  // No AddRef: the handle takes the value's creation reference.
  handle.root_ = value;
  return handle;
}

// Find builds the records first, and a handle without a root finds nothing.
ZyValue* ZyJson::Find(std::u16string_view path) const { return root_ ? Resolve(Records(), path) : nullptr; }

ZyValue* ZyJson::FindOrCreate(std::u16string_view path) { return root_ ? ResolveOrCreate(Records(), path) : nullptr; }

int ZyJson::Create() {
  // The new Object is made before the old root is released; Create always answers 1.
  ZyValue* fresh = NewObject();
  Release(root_);
  root_ = fresh;
  compact_.reset();
  return 1;
}

int ZyJson::CreateW(std::u16string_view text, bool decodeUnicode) {
  Create();
  return ParseInto(root_, text.data(), text.size(), decodeUnicode) == kParseOk ? 1 : 0;
}

int ZyJson::Create(std::string_view text, bool decodeUnicode) {
  Create();
  return ParseInto(root_, text, decodeUnicode) == kParseOk ? 1 : 0;
}

void ZyJson::ReleaseRoot() {
  compact_.reset();
  Release(std::exchange(root_, nullptr));
}

void ZyJson::AttachRoot(ZyValue* value) {
  if (!value) return;
  AddRef(value);
  Release(root_);
  root_ = value;
  compact_.reset();
}

// Each new value is made near root_, so it goes into the document's heap.
ZyJson ZyJson::MakeObject() const { return Owning(NewObject(root_)); }
ZyJson ZyJson::MakeArray() const { return Owning(NewArray(root_)); }
ZyJson ZyJson::MakeNull() const { return Owning(NewNull(root_)); }
ZyJson ZyJson::MakeBool(bool value) const { return Owning(NewBool(value, root_)); }
ZyJson ZyJson::MakeStringW(std::u16string_view text) const { return Owning(NewString(text, root_)); }
ZyJson ZyJson::MakeString(std::string_view text) const { return MakeStringW(ToUtf16(text)); }
ZyJson ZyJson::MakeDouble(double value) const { return Owning(NewDouble(value, root_)); }
ZyJson ZyJson::MakeInteger(int64_t value) const { return Owning(NewInteger(value, root_)); }

int ZyJson::ParseW(std::u16string_view text, bool decodeUnicode, int* resultCode) {
  // An empty text keeps any compact document, but is still handed to ParseInto.
  if (!text.empty()) DropCompact();  // an empty text leaves the document as it is
  if (!root_) root_ = NewObject();
  const int code = ParseInto(root_, text.data(), text.size(), decodeUnicode);
  if (resultCode) *resultCode = code;
  return code == kParseOk ? 1 : 0;
}

int ZyJson::Parse(std::string_view text, bool decodeUnicode, int* resultCode, const platform::ProgressStep* progress) {
  std::shared_ptr<const std::string> copy;
  try {
    // The text is copied into a shared string so that a compact document can keep reading it after
    // the caller's buffer is gone.
    copy = std::make_shared<const std::string>(text);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the scan, answered as in it: the document reset, the code given.
    DropCompact();
    if (!root_) root_ = NewObject();
    Reset(root_);
    if (resultCode) *resultCode = kParseNoMemory;
    return 0;
  }
  // The view is taken before the move; moving the shared_ptr leaves the string where it is, so the
  // view stays valid.
  const std::string_view kept = *copy;
  return ParseShared(kept, std::move(copy), decodeUnicode, resultCode, progress);
}

int ZyJson::ParseShared(std::string_view text, std::shared_ptr<const void> owner, bool decodeUnicode, int* resultCode,
                        const platform::ProgressStep* progress) {
  // The scanner reads the GB18030 bytes directly and converts only the keys and values it keeps.
  if (!root_) root_ = NewObject();
  int code = kParseNeedsRecords;
  // An empty text answers 1 without either parse, unlike ParseW.
  if (text.empty()) code = kParseOk;  // the document stays as it is
  else DropCompact();
  // A root other handles share gets records, which they see too.
  if (!text.empty() && root_->refCount.load(std::memory_order_relaxed) == 1) {
    try {
      // The owner stays held here too: the records' parse below may still read the text.
      auto doc = std::make_shared<ZyCompactDoc>(text, owner, decodeUnicode);
      code = ParseCompact(root_, *doc, text, decodeUnicode, progress);
      // ParseCompact may answer kParseNeedsRecords, which falls through to the records parse
      // below. A compact result is kept only when it succeeded with a non-zero root node.
      if (code == kParseOk && doc->Root() != 0) compact_ = std::move(doc);
    } catch (const std::bad_alloc&) {
      // Running out of memory here resets the root and skips the records parse.
      Reset(root_);  // memory ran out before the scan, answered as in it
      code = kParseNoMemory;
    }
  }
  if (code == kParseNeedsRecords) code = ParseInto(root_, text, decodeUnicode, progress);
  if (resultCode) *resultCode = code;
  return code == kParseOk ? 1 : 0;
}

namespace {

template <class Builder>
void WriteText(const ZyValue* v, bool pretty, bool escape, Builder& out) {
  if (v) Serialize(v, out, pretty, 0, escape);
}

}  // namespace

void ZyJson::WriteAt(std::string_view path, bool pretty, bool escape, ZyByteBuilder& out) const {
  if (const ZyCompactDoc* doc = Compact()) {
    // A zero node means the path leads nowhere: nothing is written, and there is no fallback to
    // records.
    if (const uint32_t node = doc->Resolve(ToUtf16(path))) Serialize(*doc, node, out, pretty, 0, escape);
    return;
  }
  WriteText(Find(ToUtf16(path)), pretty, escape, out);
}

std::u16string ZyJson::ToTextW(std::u16string_view path, bool pretty, bool escape) const {
  ZyTextBuilder out;
  if (const ZyCompactDoc* doc = Compact()) {
    if (const uint32_t node = doc->Resolve(path)) Serialize(*doc, node, out, pretty, 0, escape);
    return std::u16string(out.View());
  }
  WriteText(Find(path), pretty, escape, out);
  return std::u16string(out.View());
}

std::string ZyJson::ToText(std::string_view path, bool pretty, bool escape) const {
  // Written straight in GB18030: the same bytes as converting the UTF-16 text afterwards.
  ZyByteBuilder out;
  WriteAt(path, pretty, escape, out);
  return std::string(out.View());
}

std::string ZyJson::ToText(std::string_view path, bool pretty, bool escape, size_t limitBytes, bool& truncated) const {
  ZyByteBuilder out(limitBytes);
  WriteAt(path, pretty, escape, out);
  // Full reports that the limit stopped the writing, which is what truncated tells the caller.
  truncated = out.Full();
  return std::string(out.View());
}

std::unique_ptr<ZyTextPieces> ZyJson::TextPieces(std::string_view path, bool pretty, bool escape,
                                                 size_t limitBytes) const {
  if (const ZyCompactDoc* doc = Compact()) {
    const uint32_t node = doc->Resolve(ToUtf16(path));
    // The pieces get compact_ itself, so the compact document stays alive while they are read;
    // node may be zero.
    return std::make_unique<ZyTextPieces>(compact_, node, pretty, escape, limitBytes);
  }
  return std::make_unique<ZyTextPieces>(Find(ToUtf16(path)), pretty, escape, limitBytes);
}

}  // namespace qoxa::zy
