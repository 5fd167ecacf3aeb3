#pragma once
// The scanner's sink that builds a compact document (ZyCompact.h) instead of records, with the
// same answers: a repeated key keeps the first one's place and key and takes the last value, a
// container given an element or a member of the other kind becomes that kind (emptied), and the
// target record keeps the root container's type (its contents stay in the compact document).
//
// The nodes of the open containers' children wait on one scratch stack with their keys' hashes and
// move to the document's node array when their container closes, side by side; an open Object
// with many members gets a hash table of its own until then.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zyengine/ZyCompact.h"
#include "zyengine/ZyScanSink.h"

namespace qoxa::zy {

class ZyCompactSink {
 public:
  // An open container: its depth + 1.
  using Handle = uint32_t;
  static constexpr bool kStringTexts = false;
  static constexpr bool kKeyTexts = false;  // keys are read from their spans when needed

  ZyCompactSink(ZyValue* target, ZyCompactDoc& doc) : target_(target), doc_(doc) {}

  // True once a key too long for a node was met (the parse failed for it).
  bool KeyTooLong() const { return keyTooLong_; }

  void Reset();
  ZyType TypeOf(Handle container) const { return frames_[container - 1].type; }
  Handle OpenRoot(bool object);
  int OpenElement(Handle, bool object, Handle* opened) {
    scratch_.push_back(ContainerNode(object));
    scratchHash_.push_back(0);
    return Opened(scratch_.size() - 1, object, opened);
  }
  int OpenMember(Handle, std::u16string_view, ZySpan keySpan, bool object, Handle* opened) {
    size_t at = 0;
    const int rc = SetMember(keySpan, ContainerNode(object), &at);
    Opened(at, object, opened);
    return rc;
  }
  int AddElement(Handle top, const ZyScannedValue& value) {
    if (TypeOf(top) != ZyType::Array) Convert(ZyType::Array);
    scratch_.push_back(ScalarNode(value));
    scratchHash_.push_back(0);
    return kParseOk;
  }
  int AddMember(Handle top, std::u16string_view, ZySpan keySpan, const ZyScannedValue& value) {
    if (TypeOf(top) != ZyType::Object) Convert(ZyType::Object);
    size_t at = 0;
    return SetMember(keySpan, ScalarNode(value), &at);
  }
  void Close(Handle container);
  // The root's children go into the document (they stay on the scratch stack until the end, since
  // the root may open again after it closed).
  void Finish();
  void RootString(std::u16string_view text);
  void RootScalar(std::u16string_view token);

 private:
  static constexpr uint32_t kRootNode = UINT32_MAX;
  struct Frame {
    uint32_t node;          // where the container's own node waits on the scratch stack (kRootNode: the root)
    uint32_t scratchStart;  // where its children start there
    ZyType type;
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
  int Opened(size_t at, bool object, Handle* opened) {
    frames_.push_back({static_cast<uint32_t>(at),
                       static_cast<uint32_t>(scratch_.size()),
                       object ? ZyType::Object : ZyType::Array,
                       {}});
    *opened = static_cast<Handle>(frames_.size());
    return kParseOk;
  }
  // Empties the innermost open container and makes it `type` (the target record too, for the root).
  void Convert(ZyType type);
  // Adds `node` under the key of keySpan to the innermost open container (an Object), or puts it
  // in the place of the member already there; *at tells where it went on the scratch stack.
  int SetMember(ZySpan keySpan, ZyNode node, size_t* at);
  // Whether the member at `at` has the key of keySpan (whose text is read into keyText once).
  bool SameKey(size_t at, ZySpan keySpan, std::u16string_view& keyText);
  void IndexMember(Frame& frame, uint32_t position);
  void BuildIndex(Frame& frame);
  void DropDocument();

  ZyValue* target_;
  ZyCompactDoc& doc_;
  std::vector<Frame> frames_;
  Frame closedRoot_{kRootNode, 0, ZyType::Null, {}};  // the root's frame while it is closed
  ZyPagedArray<ZyNode> scratch_;                      // the children of the open containers, innermost last
  ZyPagedArray<uint32_t> scratchHash_;                // their keys' hashes (Objects)
  std::u16string keyBuffer_;                          // a member's key
  std::u16string newKeyBuffer_;                       // the key being added
  bool keyTooLong_ = false;
};

}  // namespace qoxa::zy
