// Handle operations that change the document. Their paths are followed creating what is missing.
#include "zyengine/ZyCodePage.h"
#include "zyengine/ZyCopy.h"
#include "zyengine/ZyJson.h"
#include "zyengine/ZyList.h"
#include "zyengine/ZyPath.h"
#include "zyengine/ZyScanner.h"
#include "zyengine/ZyTable.h"

namespace qoxa::zy {
namespace {

// Answers the element list only for an Array, and null for a null value or any other type, so
// callers need to test just one pointer.
ZyList* ElementsOf(ZyValue* v) { return v && v->type == ZyType::Array ? v->payload.list : nullptr; }

// Takes the element at index out of its Array and drops the Array's reference to it.
void ReleaseElement(ZyList* list, int32_t index) {
  // The element is read before RemoveAt so that it can still be reached afterwards. Its parent
  // link is cleared before the Array's reference is dropped. Callers must pass an index that holds
  // an element.
  ZyValue* old = list->At(index);
  list->RemoveAt(index);
  old->parent = nullptr;
  Release(old);
}

}  // namespace

// Taking a value out of its container also drops the reference the container held: nothing else
// could ever release it, and the value lives on through this handle's own reference.
void ZyJson::DetachRoot() {
  // Nothing is done for an empty handle or for a root that has no parent.
  if (!root_ || !root_->parent) return;
  Detach(root_);
  Release(root_);
}

bool ZyJson::RemoveKeyW(std::u16string_view path, std::u16string_view key) {
  // The path is followed with FindOrCreate, so the value there may be created even when the answer
  // is false (a non-Object, or RemoveMember answering false).
  ZyValue* v = FindOrCreate(path);
  return v && v->type == ZyType::Object && RemoveMember(v, key);
}
bool ZyJson::RemoveKey(std::string_view path, std::string_view key) { return RemoveKeyW(ToUtf16(path), ToUtf16(key)); }

bool ZyJson::RemoveIndexW(std::u16string_view path, int index) {
  ZyList* list = ElementsOf(FindOrCreate(path));
  // The index is checked only through At(index): a null answer returns false before
  // ReleaseElement, which needs an element at that index.
  if (!list || !list->At(index)) return false;
  ReleaseElement(list, index);
  return true;
}
bool ZyJson::RemoveIndex(std::string_view path, int index) { return RemoveIndexW(ToUtf16(path), index); }

bool ZyJson::ResetAtW(std::u16string_view path) {
  ZyValue* v = FindOrCreate(path);
  // Answers false only when the path gives no value; Reset's own outcome is not reported.
  if (!v) return false;
  Reset(v);
  return true;
}
bool ZyJson::ResetAt(std::string_view path) { return ResetAtW(ToUtf16(path)); }

ZyValue* ZyJson::CopyAndFindOrCreate(std::u16string_view path, const ZyJson& other, ZyValue*& copy) {
  // The copy is made before the path is followed, so when other is this same document, the
  // creation of missing values cannot change what was copied. When no value is found, the copy is
  // released and set to null; otherwise the caller owns it.
  copy = DeepCopy(other.Records());
  ZyValue* v = FindOrCreate(path);
  if (!v) {
    Release(copy);
    copy = nullptr;
  }
  return v;
}

bool ZyJson::PutMemberW(std::u16string_view path, std::u16string_view key, const ZyJson& other) {
  // A handle without records is refused before anything is copied or created.
  if (!other.Records()) return false;
  ZyValue* copy;
  ZyValue* v = CopyAndFindOrCreate(path, other, copy);
  if (!v) return false;
  return SetMember(v, key, copy);
}
bool ZyJson::PutMember(std::string_view path, std::string_view key, const ZyJson& other) {
  return PutMemberW(ToUtf16(path), ToUtf16(key), other);
}

bool ZyJson::AppendCopyW(std::u16string_view path, const ZyJson& other) {
  if (!other.Records()) return false;
  ZyValue* copy;
  ZyValue* v = CopyAndFindOrCreate(path, other, copy);
  if (!v) return false;
  return AddElement(v, copy);
}
bool ZyJson::AppendCopy(std::string_view path, const ZyJson& other) { return AppendCopyW(ToUtf16(path), other); }

bool ZyJson::InsertCopyW(std::u16string_view path, int index, const ZyJson& other) {
  if (!other.Records()) return false;
  ZyValue* copy;
  ZyValue* v = CopyAndFindOrCreate(path, other, copy);
  if (!v) return false;
  // The value at the path becomes an Array before the insert. The parent link is set first so the
  // element points back to it; when InsertAt answers negative, the link is undone and the copy,
  // held by nothing else, is released.
  EnsureArray(v);
  copy->parent = v;
  if (v->payload.list->InsertAt(index, copy) < 0) {
    copy->parent = nullptr;
    Release(copy);
    return false;
  }
  return true;
}
bool ZyJson::InsertCopy(std::string_view path, int index, const ZyJson& other) {
  return InsertCopyW(ToUtf16(path), index, other);
}

bool ZyJson::PutItemW(std::u16string_view path, int index, const ZyJson& other) {
  // A negative index is refused before any copy is made or any path is created.
  if (!other.Records() || index < 0) return false;
  ZyValue* copy;
  ZyValue* v = CopyAndFindOrCreate(path, other, copy);
  if (!v) return false;
  EnsureArray(v);
  ZyList* list = v->payload.list;
  // Example with two elements: index 1 releases the old element and puts the copy in its place,
  // keeping the count at 2. Index 4 appends Nulls at 2 and 3 and then the copy at 4, making the
  // count 5.
  if (index < list->Count()) {
    ReleaseElement(list, index);
    copy->parent = v;
    list->InsertAt(index, copy);
  } else {
    while (list->Count() < index) AddElement(v, NewNull(v));
    AddElement(v, copy);
  }
  return true;
}
bool ZyJson::PutItem(std::string_view path, int index, const ZyJson& other) {
  return PutItemW(ToUtf16(path), index, other);
}

// A handle on the value where it stands (Sharing), unlike CopyAtW, which hands out its own deep
// copy (Owning). The path is created when it is missing.
ZyJson ZyJson::ValueAtW(std::u16string_view path) { return Sharing(FindOrCreate(path)); }
ZyJson ZyJson::ValueAt(std::string_view path) { return ValueAtW(ToUtf16(path)); }

bool ZyJson::SetStringAtW(std::u16string_view path, std::u16string_view text) {
  // A null from FindOrCreate is passed to the setter, and the setter's answer is returned
  // unchanged; the same holds for the setters below.
  return SetString(FindOrCreate(path), text);
}
bool ZyJson::SetStringAt(std::string_view path, std::string_view text) {
  return SetStringAtW(ToUtf16(path), ToUtf16(text));
}
bool ZyJson::SetNullAtW(std::u16string_view path) { return SetNull(FindOrCreate(path)); }
bool ZyJson::SetNullAt(std::string_view path) { return SetNullAtW(ToUtf16(path)); }
bool ZyJson::SetBoolAtW(std::u16string_view path, bool value) { return SetBool(FindOrCreate(path), value); }
bool ZyJson::SetBoolAt(std::string_view path, bool value) { return SetBoolAtW(ToUtf16(path), value); }
bool ZyJson::SetDoubleAtW(std::u16string_view path, double value) { return SetDouble(FindOrCreate(path), value); }
bool ZyJson::SetDoubleAt(std::string_view path, double value) { return SetDoubleAtW(ToUtf16(path), value); }
bool ZyJson::SetIntegerAtW(std::u16string_view path, int64_t value) { return SetInteger(FindOrCreate(path), value); }
bool ZyJson::SetIntegerAt(std::string_view path, int64_t value) { return SetIntegerAtW(ToUtf16(path), value); }

ZyJson ZyJson::CopyAtW(std::u16string_view path) {
  const ZyValue* v = FindOrCreate(path);
  // A default ZyJson stands for the case where the path gives no value.
  return v ? Owning(DeepCopy(v)) : ZyJson();
}
ZyJson ZyJson::CopyAt(std::string_view path) { return CopyAtW(ToUtf16(path)); }

void ZyJson::SortKeysW(std::u16string_view path, bool descending) {
  // Find, not FindOrCreate: sorting never creates the path. An Object without a table is left as
  // it is.
  ZyValue* v = Find(path);
  if (v && v->type == ZyType::Object && v->payload.table) v->payload.table->Sort(descending);
}
void ZyJson::SortKeys(std::string_view path, bool descending) { SortKeysW(ToUtf16(path), descending); }

bool ZyJson::MergeTextW(std::u16string_view path, std::u16string_view text, bool decodeUnicode, bool addMissing) {
  // The text is parsed into a separate handle first. A parse failure answers false before the path
  // is followed, so this document is not changed.
  ZyJson incoming;
  incoming.Create();
  if (ParseInto(incoming.root_, text.data(), text.size(), decodeUnicode) != kParseOk) return false;
  ZyValue* v = FindOrCreate(path);
  return v && Merge(v, incoming.root_, addMissing);
}
bool ZyJson::MergeText(std::string_view path, std::string_view text, bool decodeUnicode, bool addMissing) {
  return MergeTextW(ToUtf16(path), ToUtf16(text), decodeUnicode, addMissing);
}

bool ZyJson::MergeObject(std::string_view path, const ZyJson& other) {
  // Only an Object source is accepted; anything else answers false before the path is touched.
  if (!other.Records() || other.Records()->type != ZyType::Object) return false;
  // A copy first, so merging a document into a part of itself reads a stable source.
  ZyJson source = Owning(DeepCopy(other.Records()));
  ZyValue* v = FindOrCreate(ToUtf16(path));
  if (!v) return false;
  EnsureObject(v);
  // The members are set in the source's own order, each as a fresh deep copy, because the source
  // copy keeps its own members.
  for (const ZyValue* m : source.root_->payload.table->Order()) SetMember(v, m->key, DeepCopy(m));
  return true;
}

bool ZyJson::AppendAll(std::string_view path, const ZyJson& other) {
  // Only an Array source is accepted. Its elements are appended in order after the existing ones,
  // each as a fresh deep copy.
  if (!other.Records() || other.Records()->type != ZyType::Array) return false;
  ZyJson source = Owning(DeepCopy(other.Records()));
  ZyValue* v = FindOrCreate(ToUtf16(path));
  if (!v) return false;
  EnsureArray(v);
  for (const ZyValue* element : *source.root_->payload.list) AddElement(v, DeepCopy(element));
  return true;
}

}  // namespace qoxa::zy
