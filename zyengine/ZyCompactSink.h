#pragma once
// The scanner's sink that builds a compact document (ZyCompact.h) instead of records, with the
// same answers: a repeated key keeps the first one's place and key and takes the last value, a
// container given an element or a member of the other kind becomes that kind (emptied), and the
// target record keeps the root container's type (its contents stay in the compact document).
//
// The children of the open containers wait on one scratch stack with their keys' hashes and move
// to the document's child array when their container closes; an open Object with many members
// gets a hash table of its own until then.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zyengine/ZyCompact.h"
#include "zyengine/ZyScanSink.h"

namespace qoxa::zy {

class ZyCompactSink {
 public:
  using Handle = ZyCompactDoc::Node;
  static constexpr bool kStringTexts = false;

  ZyCompactSink(ZyValue* target, ZyCompactDoc& doc) : target_(target), doc_(doc) {}

  // True once a key too long for a node was met (the parse failed for it).
  bool KeyTooLong() const { return keyTooLong_; }

  void Reset();
  ZyType TypeOf(Handle container) const { return doc_.At(container).Type(); }
  Handle OpenRoot(bool object);
  int OpenElement(Handle, bool object, Handle* opened) {
    *opened = doc_.AddNode(ContainerNode(object));
    scratch_.push_back(*opened);
    scratchHash_.push_back(0);
    frames_.push_back({*opened, static_cast<uint32_t>(scratch_.size()), {}});
    return kParseOk;
  }
  int OpenMember(Handle, std::u16string_view key, ZySpan keySpan, bool object, Handle* opened) {
    *opened = doc_.AddNode(ContainerNode(object));
    const int rc = SetMember(key, keySpan, *opened);
    frames_.push_back({*opened, static_cast<uint32_t>(scratch_.size()), {}});
    return rc;
  }
  int AddElement(Handle top, const ZyScannedValue& value) {
    if (TypeOf(top) != ZyType::Array) Convert(ZyType::Array);
    scratch_.push_back(doc_.AddNode(ScalarNode(value)));
    scratchHash_.push_back(0);
    return kParseOk;
  }
  int AddMember(Handle top, std::u16string_view key, ZySpan keySpan, const ZyScannedValue& value) {
    if (TypeOf(top) != ZyType::Object) Convert(ZyType::Object);
    return SetMember(key, keySpan, doc_.AddNode(ScalarNode(value)));
  }
  void Close(Handle container);
  void RootString(std::u16string_view text);
  void RootScalar(std::u16string_view token);

 private:
  struct Frame {
    Handle node;
    uint32_t scratchStart;
    // Member positions (from scratchStart, + 1) by key hash, once the Object is wide.
    std::vector<uint32_t> index;
  };
  static constexpr size_t kLinearMembers = 8;

  static ZyNode ContainerNode(bool object) {
    ZyNode node;
    node.SetType(object ? ZyType::Object : ZyType::Array);
    return node;
  }
  static ZyNode ScalarNode(const ZyScannedValue& value) {
    ZyNode node;
    node.SetType(value.kind);
    if (value.kind == ZyType::Bool) node.length = value.text == u"true" ? 1 : 0;
    else if (value.kind != ZyType::Null) node.start = value.span.start, node.length = value.span.length;
    return node;
  }
  // Empties the innermost open container and makes it `type` (the target record too, for the root).
  void Convert(ZyType type);
  // Adds `node` under key to the innermost open container (an Object), or puts it in the place of
  // the member already there.
  int SetMember(std::u16string_view key, ZySpan keySpan, Handle node);
  bool SameKey(Handle member, std::u16string_view key, ZySpan keySpan);
  void IndexMember(Frame& frame, uint32_t position);
  void BuildIndex(Frame& frame);
  void DropDocument();

  ZyValue* target_;
  ZyCompactDoc& doc_;
  std::vector<Frame> frames_;
  std::vector<uint32_t> scratch_;      // the children of the open containers, innermost last
  std::vector<uint32_t> scratchHash_;  // their keys' hashes (Objects)
  std::u16string keyBuffer_;
  bool keyTooLong_ = false;
};

}  // namespace qoxa::zy
