/*
 * Loads strict JSON through the shared document. Keep then drops it unless its top-level value
 * opens with the byte the subclass chose: '[' for the list, '{' for the table. Reads walk from the
 * root with 1-based indexes.
 */
#include "standins/E2eeStore.h"

#include <utility>

#include "standins/StrictJsonText.h"

namespace qoxa::standins {

bool E2eeStore::LoadJson(std::string_view text, bool, bool, const platform::ProgressStep* step) {
  return Keep(detail::StrictJsonText::Load(text, step));
}

bool E2eeStore::LoadJsonShared(std::string_view text, std::shared_ptr<const void> owner,
                               const platform::ProgressStep* step) {
  return Keep(detail::StrictJsonText::LoadShared(text, std::move(owner), step));
}

bool E2eeStore::Keep(std::shared_ptr<const detail::StrictJsonText> doc) {
  doc_ = std::move(doc);
  // For example, "[1]" loaded into a table fails and leaves the store empty.
  if (doc_ && doc_->FirstByteAt(doc_->Root()) != topLevelOpener_) doc_.reset();
  return doc_ != nullptr;
}

std::string E2eeStore::Text(std::string_view path) const {
  if (!doc_) return {};
  // Only one leading "//" is removed. Paths start at the root with or without it.
  if (path.starts_with("//")) path.remove_prefix(2);
  // With base 1, "[0]" makes Walk answer kNone, which TextOf turns into "".
  return doc_->TextOf(doc_->Walk(doc_->Root(), path, 1));
}

TextPieces E2eeStore::TextInPieces(std::string_view path) const {
  if (!doc_) return detail::PiecesOf(nullptr, 0);
  if (path.starts_with("//")) path.remove_prefix(2);
  return detail::PiecesOf(doc_, doc_->Walk(doc_->Root(), path, 1));
}

}  // namespace qoxa::standins
