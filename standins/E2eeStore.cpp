#include "standins/E2eeStore.h"

#include "standins/StrictJsonText.h"

namespace qoxa::standins {

bool E2eeStore::LoadJson(std::string_view text, bool, bool, const platform::ProgressStep* step) {
  doc_ = detail::StrictJsonText::Load(text, step);
  if (doc_ && doc_->FirstByteAt(doc_->Root()) != topLevelOpener_) doc_.reset();
  return doc_ != nullptr;
}

std::string E2eeStore::Text(std::string_view path) const {
  if (!doc_) return {};
  if (path.starts_with("//")) path.remove_prefix(2);
  return doc_->TextOf(doc_->Walk(doc_->Root(), path, 1));
}

TextPieces E2eeStore::TextInPieces(std::string_view path) const {
  if (!doc_) return detail::PiecesOf(nullptr, 0);
  if (path.starts_with("//")) path.remove_prefix(2);
  return detail::PiecesOf(doc_, doc_->Walk(doc_->Root(), path, 1));
}

}  // namespace qoxa::standins
