#pragma once
// What the scanner makes of what it reads goes to a sink: records (ZyRecordSink, below) or the
// compact document (ZyCompactSink). Both give the same document; a sink gets every container it
// opened back as a handle, which is false for none.
#include <cstdint>
#include <string_view>

#include "zyengine/ZyCompact.h"
#include "zyengine/ZyNumberText.h"
#include "zyengine/ZyScanner.h"
#include "zyengine/ZyTable.h"
#include "zyengine/ZyType.h"
#include "zyengine/ZyValue.h"

namespace qoxa::zy {

// A value the scanner adds: a String (its content in `text` when the sink asks for string texts)
// or a bare token (`text` trimmed, its type read from it) and the span of the text it came from.
struct ZyScannedValue {
  ZyType kind = ZyType::Raw;
  std::u16string_view text;
  ZySpan span;
  bool plainInteger = false;  // an Integer read by ReadPlainInteger, its value in `integer`
  int64_t integer = 0;
};

// Into records under the target: the target's type stays when it is reset; a container given an
// element or a member of the other kind becomes that kind (emptied), as the value operations do.
class ZyRecordSink {
 public:
  using Handle = ZyValue*;
  static constexpr bool kStringTexts = true;
  static constexpr bool kKeyTexts = true;

  explicit ZyRecordSink(ZyValue* target) : target_(target) {}

  void Reset() { zy::Reset(target_); }
  static ZyType TypeOf(Handle container) { return container->type; }
  Handle OpenRoot(bool object) {
    if (object) EnsureObject(target_);
    else EnsureArray(target_);
    return target_;
  }
  int OpenElement(Handle top, bool object, Handle* opened) {
    *opened = object ? NewObject(top) : NewArray(top);
    return AddAsElement(top, *opened);
  }
  int OpenMember(Handle top, std::u16string_view key, ZySpan, bool object, Handle* opened) {
    *opened = object ? NewObject(top) : NewArray(top);
    return AddAsMember(top, key, *opened);
  }
  int AddElement(Handle top, const ZyScannedValue& value) { return AddAsElement(top, Record(value, top)); }
  int AddMember(Handle top, std::u16string_view key, ZySpan, const ZyScannedValue& value) {
    return AddAsMember(top, key, Record(value, top));
  }
  static void Close(Handle) {}
  // After a scan that succeeded.
  static void Finish() {}
  void RootString(std::u16string_view text) { SetString(target_, text); }
  void RootScalar(std::u16string_view token) {
    switch (ClassifyToken(token)) {
      case ZyType::Null: SetNull(target_); break;
      case ZyType::Double: SetDouble(target_, TextToDouble(token)); break;
      case ZyType::Integer: SetInteger(target_, TextToInteger(token)); break;
      case ZyType::Bool: SetBool(target_, token == u"true"); break;
      default: SetRaw(target_, token); break;
    }
  }

 private:
  // A String's escapes are already decoded, numbers keep the token as their text form, and any
  // type other than a scalar's gives a Raw record.
  static ZyValue* Record(const ZyScannedValue& value, const ZyValue* near) {
    ZyValue::Payload payload{};
    switch (value.kind) {
      case ZyType::String: return NewScalar(ZyType::String, payload, value.text, near);
      case ZyType::Null: return NewNull(near);
      case ZyType::Double:
        payload.number = TextToDouble(value.text);
        return NewScalar(ZyType::Double, payload, value.text, near);
      case ZyType::Integer:
        payload.integer = value.plainInteger ? value.integer : TextToInteger(value.text);
        return NewScalar(ZyType::Integer, payload, value.text, near);
      case ZyType::Bool: return NewBool(value.text == u"true", near);
      default: return NewRaw(value.text, near);
    }
  }
  // Adding to a container of the kind the add wants is the common case and is done here
  // directly; anything else (a container the add converts) goes through the general operations.
  static int AddAsElement(ZyValue* container, ZyValue* record);
  static int AddAsMember(ZyValue* container, std::u16string_view key, ZyValue* record);

  ZyValue* target_;
};

inline int ZyRecordSink::AddAsElement(ZyValue* container, ZyValue* record) {
  if (container->type == ZyType::Array && container->payload.list) {
    record->parent = container;
    container->payload.list->Append(record);
    return kParseOk;
  }
  if (zy::AddElement(container, record)) return kParseOk;
  Release(record);
  return kParseAddFailed;
}

inline int ZyRecordSink::AddAsMember(ZyValue* container, std::u16string_view key, ZyValue* record) {
  if (container->type == ZyType::Object && container->payload.table) {
    record->parent = container;
    ZyValue* replaced = nullptr;
    container->payload.table->Set(key, record, &replaced);
    if (replaced) Release(replaced);
    return kParseOk;
  }
  if (SetMember(container, key, record)) return kParseOk;
  Release(record);
  return kParseAddFailed;
}

}  // namespace qoxa::zy
