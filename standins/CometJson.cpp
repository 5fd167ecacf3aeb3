/*
 * Holds a shared strict JSON document plus an offset into it. Parse and ParseShared build the
 * document and point at its root, and Query walks a path from the current offset with 0-based
 * indexes. Query hands back a new object sharing the same document. Text is then read at the held
 * offset.
 */
#include "standins/CometJson.h"

#include <utility>

#include "standins/StrictJsonText.h"

namespace qoxa::standins {

bool CometJson::IsStrictJson(std::string_view text) { return detail::StrictJsonText::IsStrict(text); }
bool CometJson::IsStrictJson(std::string_view text, StrictJsonShape& shape) {
  return detail::StrictJsonText::IsStrict(text, &shape);
}
std::optional<size_t> CometJson::NotStrictAt(std::string_view text) {
  return detail::StrictJsonText::NotStrictAt(text);
}

bool CometJson::Parse(std::string_view text, const platform::ProgressStep* step) {
  doc_ = detail::StrictJsonText::Load(text, step);
  // A failed parse leaves doc_ null, dropping any document held before, and at_ at 0.
  at_ = doc_ ? doc_->Root() : 0;
  return doc_ != nullptr;
}

bool CometJson::ParseShared(std::string_view text, std::shared_ptr<const void> owner,
                            const platform::ProgressStep* step) {
  doc_ = detail::StrictJsonText::LoadShared(text, std::move(owner), step);
  at_ = doc_ ? doc_->Root() : 0;
  return doc_ != nullptr;
}

CometJson CometJson::Query(std::string_view path) const {
  CometJson result;
  if (!doc_) return result;
  // Index base 0: "[0]" is the first element. Walk answers kNone when a step finds nothing, and
  // result then stays empty.
  const size_t at = doc_->Walk(at_, path, 0);
  if (at == detail::StrictJsonText::kNone) return result;
  result.doc_ = doc_;
  result.at_ = at;
  return result;
}

std::string CometJson::TextValue() const { return doc_ ? doc_->TextOf(at_) : std::string(); }

TextPieces CometJson::TextValuePieces() const { return detail::PiecesOf(doc_, at_); }

}  // namespace qoxa::standins
