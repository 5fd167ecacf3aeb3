/*
 * Makes deep copies of value trees and merges Object trees, both with explicit stacks. DeepCopy
 * first copies a node without children (CopyAlone), then queues each copied container with its
 * source so that the container's children are copied on a later turn. Merge walks the incoming
 * members next to the target's members under the same keys. It descends where both sides are
 * Objects and replaces other existing members with deep copies (ReplaceUnderKey).
 */
#include "zyengine/ZyCopy.h"

#include <string>
#include <utility>
#include <vector>

#include "zyengine/ZyList.h"
#include "zyengine/ZyTable.h"
#include "zyengine/ZyValue.h"

namespace qoxa::zy {
namespace {

// A copy of v without its children.
ZyValue* CopyAlone(const ZyValue* v, const ZyValue* near) {
  // Any type not listed here is copied as raw text.
  switch (v->type) {
    case ZyType::Null: return NewNull(near);
    case ZyType::Bool: return NewBool(v->payload.flag != 0, near);
    case ZyType::Double: return NewDouble(v->payload.number, near);
    case ZyType::Integer: return NewInteger(v->payload.integer, near);
    case ZyType::String: return NewString(v->text, near);
    case ZyType::Array: return NewArray(near);
    case ZyType::Object: return NewObject(near);
    default: return NewRaw(v->text, near);
  }
}

// An Object whose table is null counts as not an Object, so Merge replaces it instead of
// descending into it.
bool IsObject(const ZyValue* v) { return v->type == ZyType::Object && v->payload.table; }

bool ReplaceUnderKey(ZyValue* target, const ZyValue* incoming) {
  ZyValue* parent = target->parent;
  if (!parent || parent->type != ZyType::Object) return false;
  // The key is copied out before SetMember replaces target, so the key no longer depends on the
  // record being replaced.
  const std::u16string key(target->key.data(), target->key.size());
  return SetMember(parent, key, DeepCopy(incoming));
}

}  // namespace

ZyValue* DeepCopy(const ZyValue* v) {
  if (!v) return nullptr;
  ZyValue* copy = CopyAlone(v, v);
  // The order in which queued pairs are taken does not matter: each target still receives its own
  // children in source order.
  std::vector<std::pair<const ZyValue*, ZyValue*>> pending{{v, copy}};
  while (!pending.empty()) {
    auto [source, target] = pending.back();
    pending.pop_back();
    const bool isArray = source->type == ZyType::Array;
    // Object members are read in the table's Order list, so the copy keeps the source's key order;
    // an Object with a null table stays empty.
    const ZyList* children = isArray                                                   ? source->payload.list
                             : source->type == ZyType::Object && source->payload.table ? &source->payload.table->Order()
                                                                                       : nullptr;
    if (!children) continue;
    for (const ZyValue* child : *children) {
      // Every descendant is made near the root copy, so the whole copy sits next to it.
      ZyValue* childCopy = CopyAlone(child, copy);
      if (isArray) AddElement(target, childCopy);
      else SetMember(target, child->key, childCopy);
      // Scalars are complete once made; only containers are queued to have their children filled
      // in.
      if (child->type == ZyType::Array || child->type == ZyType::Object) pending.push_back({child, childCopy});
    }
  }
  return copy;
}

bool Merge(ZyValue* target, const ZyValue* incoming, bool addMissing) {
  if (!target || !incoming) return false;
  // When either side is not an Object, merging means replacing target under its key with a copy of
  // incoming; a root target or an array element fails.
  if (!IsObject(target) || !IsObject(incoming)) return ReplaceUnderKey(target, incoming);
  struct Frame {
    ZyValue* target;
    const ZyValue* incoming;
    int32_t next;
  };
  std::vector<Frame> stack{{target, incoming, 0}};
  while (!stack.empty()) {
    // f.next is advanced before any push_back, because push_back may reallocate the stack and
    // leave f dangling.
    Frame& f = stack.back();
    const ZyList& members = f.incoming->payload.table->Order();
    if (f.next >= members.Count()) {
      stack.pop_back();
      continue;
    }
    const ZyValue* m = members.At(f.next++);
    ZyValue* existing = FindMember(f.target, m->key);
    // Example: for target {a:{x:1}} and incoming {a:{y:2},b:3}, addMissing gives
    // {a:{x:1,y:2},b:3}; without it the target stays unchanged. A failed replace returns false and
    // keeps earlier changes.
    if (existing) {
      if (IsObject(existing) && IsObject(m)) stack.push_back({existing, m, 0});
      else if (!ReplaceUnderKey(existing, m)) return false;
    } else if (addMissing) {
      SetMember(f.target, m->key, DeepCopy(m));
    }
  }
  return true;
}

}  // namespace qoxa::zy
