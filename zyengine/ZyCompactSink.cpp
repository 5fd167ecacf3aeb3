/*
 * Builds the compact document while the scanner parses. Each child of an open container waits on
 * the scratch stack, with its key's hash at the same position in scratchHash_. Close moves a
 * container's children into the document and points the container's node at them. Frames hold the
 * open containers, innermost last; the root's frame is set aside in closedRoot_ when it closes,
 * and its children move only in Finish. Repeated keys are found by hash, then by text, through a
 * scan in order or through a table owned by the frame.
 */
#include "zyengine/ZyCompactSink.h"

namespace qoxa::zy {

void ZyCompactSink::DropDocument() {
  doc_.Discard();
  frames_.clear();
  // Truncate keeps the scratch pages for the next parse.
  scratch_.Truncate(0);
  scratchHash_.Truncate(0);
}

void ZyCompactSink::Reset() {
  DropDocument();
  // The target record is emptied too, since OpenRoot and Convert shaped it.
  zy::Reset(target_);
}

ZyCompactSink::Handle ZyCompactSink::OpenRoot(bool object) {
  const ZyType type = object ? ZyType::Object : ZyType::Array;
  const ZyCompactDoc::Node root = doc_.Root();
  // On the first opening the root node is added to the document, where its children arrive in
  // Finish, and the target record becomes a container of the same kind.
  if (root == 0) {
    doc_.SetRoot(doc_.AddNode(ContainerNode(object)));
    ZyRecordSink(target_).OpenRoot(object);
    // The root's own node lives in the document, not on the scratch stack, so its frame uses
    // kRootNode; its children start at the current scratch size.
    frames_.push_back({kRootNode, static_cast<uint32_t>(scratch_.size()), type, {}});
    return static_cast<Handle>(frames_.size());
  }
  // The root opens again after it closed: it goes on with the members it has (still on the scratch
  // stack), unless it changes kind.
  frames_.push_back(std::move(closedRoot_));
  if (frames_.back().type != type) Convert(type);
  return static_cast<Handle>(frames_.size());
}

void ZyCompactSink::Close(Handle) {
  Frame& frame = frames_.back();
  // The root's children stay on the scratch stack because the root may open again; only its type
  // is recorded.
  if (frame.node == kRootNode) {
    doc_.At(doc_.Root()).SetType(frame.type);
    closedRoot_ = std::move(frame);
    frames_.pop_back();
    return;
  }
  const size_t count = scratch_.size() - frame.scratchStart;
  const ZyCompactDoc::Node first = doc_.AddChildren(scratch_, frame.scratchStart);
  // The reference is taken only after AddChildren, which may move the scratch array when it gives
  // pages back; the container's node lies below scratchStart, so it survives.
  ZyNode& node = scratch_[frame.node];
  node.start = first;
  node.length = static_cast<uint32_t>(count);
  node.SetType(frame.type);
  // AddChildren already cut scratch_ to scratchStart, and scratchHash_ is cut to match so the two
  // stay parallel.
  scratchHash_.TruncateAndRelease(frame.scratchStart);
  frames_.pop_back();
}

void ZyCompactSink::Finish() {
  if (doc_.Root() == 0) return;
  const size_t count = scratch_.size();
  // Once every container has closed, all that is left on the scratch stack belongs to the root.
  const ZyCompactDoc::Node first = doc_.AddChildren(scratch_, 0);
  ZyNode& root = doc_.At(doc_.Root());
  root.start = first;
  root.length = static_cast<uint32_t>(count);
  scratchHash_.TruncateAndRelease(0);
}

void ZyCompactSink::Convert(ZyType type) {
  Frame& frame = frames_.back();
  // A container that switches kind starts empty, so its children gathered so far and its member
  // table go.
  scratch_.Truncate(frame.scratchStart);
  scratchHash_.Truncate(frame.scratchStart);
  frame.index.clear();
  frame.type = type;
  // A nested container's node gets its type at Close, but the root's node and the target record
  // change now.
  if (frame.node == kRootNode) {
    doc_.At(doc_.Root()).SetType(type);
    ZyRecordSink(target_).OpenRoot(type == ZyType::Object);
  }
}

bool ZyCompactSink::SameKey(size_t at, ZySpan keySpan, std::u16string_view& keyText) {
  const ZySpan memberKey = scratch_[at].Key();
  // Equal bytes mean equal keys without converting; different bytes may still trim or unescape to
  // the same text.
  if (doc_.SameKeySpans(memberKey, keySpan)) return true;
  // The new key's text is read once, into newKeyBuffer_, and kept in keyText for later candidates;
  // the member's key goes to keyBuffer_, so both views stay valid together.
  if (keyText.data() == nullptr) keyText = doc_.KeyText(keySpan, newKeyBuffer_);
  return doc_.KeyText(memberKey, keyBuffer_) == keyText;
}

int ZyCompactSink::SetMember(ZySpan keySpan, ZyNode node, size_t* at) {
  Frame& frame = frames_.back();
  // A key of plain ASCII is its own text: hashed from its bytes, it is read as text only when
  // another member's hash matches it.
  std::u16string_view keyText;
  uint32_t hash;
  // Each ASCII byte converts to a unit of the same value, so hashing the bytes gives the same hash
  // as hashing the text.
  if (const std::optional<std::string_view> plain = doc_.PlainKey(keySpan)) {
    hash = CompactKeyHash(*plain);
  } else {
    keyText = doc_.KeyText(keySpan, newKeyBuffer_);
    // An empty key may view no storage, and a non-null empty view keeps SameKey from taking it as
    // not yet read.
    if (keyText.data() == nullptr) keyText = u"";
    hash = CompactKeyHash(keyText);
  }
  size_t found = 0;  // the position + 1 of the member under key
  // Until the Object is wide its members are scanned in order, and the stored hash filters before
  // any key text is compared.
  if (frame.index.empty()) {
    for (size_t i = frame.scratchStart; i < scratch_.size(); ++i) {
      if (scratchHash_[i] == hash && SameKey(i, keySpan, keyText)) {
        found = i + 1;
        break;
      }
    }
  } else {
    const size_t mask = frame.index.size() - 1;
    for (size_t slot = hash & mask; frame.index[slot]; slot = (slot + 1) & mask) {
      const size_t i = frame.scratchStart + frame.index[slot] - 1;
      if (scratchHash_[i] == hash && SameKey(i, keySpan, keyText)) {
        found = i + 1;
        break;
      }
    }
  }
  if (found) {
    // The new value takes the place and the key of the member it replaces.
    node.SetKey(scratch_[found - 1].Key());
    scratch_[found - 1] = node;
    *at = found - 1;
    return kParseOk;
  }
  // A key too long for a node fails the parse with kParseNoMemory, and KeyTooLong tells this case
  // apart.
  if (!node.SetKey(keySpan)) {
    keyTooLong_ = true;
    return kParseNoMemory;
  }
  *at = scratch_.size();
  scratch_.push_back(node);
  scratchHash_.push_back(hash);
  const size_t count = scratch_.size() - frame.scratchStart;
  if (!frame.index.empty()) IndexMember(frame, static_cast<uint32_t>(count - 1));
  else if (count > kLinearMembers) BuildIndex(frame);
  return kParseOk;
}

void ZyCompactSink::IndexMember(Frame& frame, uint32_t position) {
  const size_t count = position + 1;
  // The table is rebuilt once it would be more than half full, so probes stay short and always
  // end: the 64 slots built for 9 members are rebuilt at the 33rd member, to 256.
  if (count * 2 > frame.index.size()) {
    BuildIndex(frame);
    return;
  }
  const size_t mask = frame.index.size() - 1;
  size_t slot = scratchHash_[frame.scratchStart + position] & mask;
  while (frame.index[slot]) slot = (slot + 1) & mask;
  frame.index[slot] = position + 1;
}

void ZyCompactSink::BuildIndex(Frame& frame) {
  const size_t count = scratch_.size() - frame.scratchStart;
  // At least 32 slots and four per member, a power of two so the mask picks a slot: 9 members get
  // 64.
  size_t size = 32;
  while (size < count * 4) size *= 2;
  frame.index.assign(size, 0);
  const size_t mask = size - 1;
  for (size_t position = 0; position < count; ++position) {
    size_t slot = scratchHash_[frame.scratchStart + position] & mask;
    while (frame.index[slot]) slot = (slot + 1) & mask;
    frame.index[slot] = static_cast<uint32_t>(position) + 1;
  }
}

void ZyCompactSink::RootString(std::u16string_view text) {
  // A scalar root leaves no container to keep, so the compact document is dropped and the target
  // record takes the value.
  DropDocument();
  ZyRecordSink(target_).RootString(text);
}

void ZyCompactSink::RootScalar(std::u16string_view token) {
  DropDocument();
  ZyRecordSink(target_).RootScalar(token);
}

}  // namespace qoxa::zy
