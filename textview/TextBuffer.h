#pragma once
// The bytes of a text view's text, kept once in a gap buffer: the text lies in one block with a
// hole at the place of the last edit. An edit moves the hole to its place and writes into it, so a
// keystroke costs the distance from the previous edit, never the length of the text.
//
// The bytes are GB18030, the text the commands exchange: setting and reading a whole text is a
// move or a copy, never a conversion.
#include <cstddef>
#include <string>
#include <string_view>

namespace qoxa::textview {

class TextBuffer {
 public:
  size_t Size() const { return storage_.size() - GapLength(); }
  unsigned char At(size_t i) const { return static_cast<unsigned char>(storage_[i < gapStart_ ? i : i + GapLength()]); }

  // Takes the string's storage (its spare capacity becomes the hole). With `roomForEdits` a string
  // without that room is copied into storage with a hole at once, so the first edit does not.
  void Assign(std::string&& text, bool roomForEdits = false);
  // Bytes [from, to) become `text` (which must not point into this buffer).
  void Replace(size_t from, size_t to, std::string_view text);
  // Adds `text` at the end. The room grows with the text here (twice the size), so a text written
  // in many pieces is copied only a few times over, not once per piece.
  void Append(std::string_view text);

  void AppendTo(size_t from, size_t to, std::string& out) const;
  std::string Copy(size_t from, size_t to) const;
  // Bytes [from, to) in one piece: a view of the buffer when they do not straddle the hole, else
  // a copy made in `scratch`. Valid until the next change.
  std::string_view Range(size_t from, size_t to, std::string& scratch) const;
  // The whole text in one piece (the hole moves to the end). Valid until the next change.
  std::string_view Contiguous();
  // Hands the text over and leaves the buffer empty.
  std::string Take();

  // Bytes held beyond the text: the hole. (Room a taken-over string reserved but never wrote is
  // not counted: it is never touched, so it costs no memory.)
  size_t SpareBytes() const { return GapLength(); }

 private:
  size_t GapLength() const { return gapEnd_ - gapStart_; }
  void MoveGapTo(size_t at);
  void EnsureGap(size_t length);

  std::string storage_;  // [0, gapStart_) text, [gapStart_, gapEnd_) hole, [gapEnd_, size) text
  size_t gapStart_ = 0;
  size_t gapEnd_ = 0;
};

}  // namespace qoxa::textview
