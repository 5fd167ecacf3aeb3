// Handle operations that read the document; they follow paths without creating anything.
#include "zyengine/ZyCodePage.h"
#include "zyengine/ZyCompact.h"
#include "zyengine/ZyJson.h"
#include "zyengine/ZyNumberText.h"
#include "zyengine/ZyPath.h"
#include "zyengine/ZyTable.h"

namespace qoxa::zy {
namespace {

// Only a value whose parent is an Object counts as a member, so KeyAtW answers an empty string for
// a root and for an Array element.
bool IsMember(const ZyValue* v) { return v && v->parent && v->parent->type == ZyType::Object; }

}  // namespace

int ZyJson::TypeAtW(std::u16string_view path) const {
  // With a compact document the path is resolved there, where node 0 means not found. Both forms
  // answer the type as an int, or -1 when the path gives nothing.
  if (const ZyCompactDoc* doc = Compact()) {
    const uint32_t node = doc->Resolve(path);
    return node ? static_cast<int>(doc->Type(node)) : -1;
  }
  const ZyValue* v = Find(path);
  return v ? static_cast<int>(v->type) : -1;
}
int ZyJson::TypeAt(std::string_view path) const { return TypeAtW(ToUtf16(path)); }

ZyJson ZyJson::ParentAtW(std::u16string_view path) const {
  const ZyValue* v = Find(path);
  // An empty handle is returned both for a missing path and for a value that has no parent.
  return Sharing(v ? v->parent : nullptr);
}
ZyJson ZyJson::ParentAt(std::string_view path) const { return ParentAtW(ToUtf16(path)); }

int ZyJson::CountAtW(std::u16string_view path) const {
  // With a compact document the count comes from its resolved node; otherwise it comes from the
  // records.
  if (const ZyCompactDoc* doc = Compact()) return doc->Count(doc->Resolve(path));
  return ChildCount(Find(path));
}
int ZyJson::CountAt(std::string_view path) const { return CountAtW(ToUtf16(path)); }

ZyJson ZyJson::MemberAtW(std::u16string_view path, std::u16string_view key) const {
  return Sharing(FindMember(Find(path), key));
}
ZyJson ZyJson::MemberAt(std::string_view path, std::string_view key) const {
  return MemberAtW(ToUtf16(path), ToUtf16(key));
}

std::u16string ZyJson::KeyAtW(std::u16string_view path) const {
  const ZyValue* v = Find(path);
  // The key is copied out, so the returned string stays valid after the document changes.
  return IsMember(v) ? std::u16string(v->key.data(), v->key.size()) : std::u16string();
}
// The narrow forms convert their path to UTF-16 and convert texts back to GB18030.
std::string ZyJson::KeyAt(std::string_view path) const { return ToGb18030(KeyAtW(ToUtf16(path))); }

ZyJson ZyJson::ItemAtW(std::u16string_view path, int index) const { return Sharing(ChildAt(Find(path), index)); }
ZyJson ZyJson::ItemAt(std::string_view path, int index) const { return ItemAtW(ToUtf16(path), index); }

bool ZyJson::HasPathW(std::u16string_view path) const {
  // An empty path is never reported as present, whatever a lookup would give for it.
  if (path.empty()) return false;
  if (const ZyCompactDoc* doc = Compact()) return doc->Resolve(path) != 0;
  return Find(path) != nullptr;
}
bool ZyJson::HasPath(std::string_view path) const { return HasPathW(ToUtf16(path)); }

std::u16string ZyJson::TextFormAtW(std::u16string_view path) const { return std::u16string(TextForm(Find(path))); }
// The text form is converted straight to GB18030, with no UTF-16 string built in between.
std::string ZyJson::TextFormAt(std::string_view path) const { return ToGb18030(TextForm(Find(ToUtf16(path)))); }

std::u16string ZyJson::StringAtW(std::u16string_view path) const {
  const ZyValue* v = Find(path);
  // Only a String answers its text. A missing path and every other type answer an empty string, so
  // the two cannot be told apart.
  return v && v->type == ZyType::String ? std::u16string(v->text.data(), v->text.size()) : std::u16string();
}
std::string ZyJson::StringAt(std::string_view path) const { return ToGb18030(StringAtW(ToUtf16(path))); }

bool ZyJson::BoolAtW(std::u16string_view path) const {
  const ZyValue* v = Find(path);
  // Only a Bool with a nonzero flag answers true; a missing value or any other type answers false.
  return v && v->type == ZyType::Bool && v->payload.flag != 0;
}
bool ZyJson::BoolAt(std::string_view path) const { return BoolAtW(ToUtf16(path)); }

double ZyJson::DoubleAtW(std::u16string_view path) const {
  const ZyValue* v = Find(path);
  if (!v) return 0.0;
  if (v->type == ZyType::Double) return v->payload.number;
  // An Integer is converted to double; every other type, and a missing value, answers 0.0.
  if (v->type == ZyType::Integer) return static_cast<double>(v->payload.integer);
  return 0.0;
}
double ZyJson::DoubleAt(std::string_view path) const { return DoubleAtW(ToUtf16(path)); }

int64_t ZyJson::IntegerAtW(std::u16string_view path) const {
  const ZyValue* v = Find(path);
  if (!v) return 0;
  if (v->type == ZyType::Integer) return v->payload.integer;
  // A Double is truncated toward zero with saturation: 3.9 gives 3, -3.9 gives -3 and NaN gives 0.
  if (v->type == ZyType::Double) return TruncateToInt64(v->payload.number);
  return 0;
}
int64_t ZyJson::IntegerAt(std::string_view path) const { return IntegerAtW(ToUtf16(path)); }

int ZyJson::KeysAtW(std::u16string_view path, std::vector<std::u16string>& keys) const {
  const ZyValue* v = Find(path);
  // The vector is cleared first, so a missing path or a non-Object leaves it empty and answers 0.
  keys.clear();
  if (v && v->type == ZyType::Object && v->payload.table) keys = v->payload.table->KeysSnapshot();
  return static_cast<int>(keys.size());
}

int ZyJson::KeysAt(std::string_view path, std::vector<std::string>& keys) const {
  std::vector<std::u16string> wide;
  KeysAtW(ToUtf16(path), wide);
  keys.clear();
  // Each key is converted from UTF-16 to GB18030 in order, so the count matches the wide form.
  for (const std::u16string& key : wide) keys.push_back(ToGb18030(key));
  return static_cast<int>(keys.size());
}

int ZyJson::ChildrenAtW(std::u16string_view path, std::vector<ZyJson>& children) const {
  const ZyValue* v = Find(path);
  children.clear();
  const int32_t count = ChildCount(v);
  // Each child becomes a sharing handle, added in index order; the answer is the child count.
  for (int32_t i = 0; i < count; ++i) children.push_back(Sharing(ChildAt(v, i)));
  return count;
}
int ZyJson::ChildrenAt(std::string_view path, std::vector<ZyJson>& children) const {
  return ChildrenAtW(ToUtf16(path), children);
}

}  // namespace qoxa::zy
