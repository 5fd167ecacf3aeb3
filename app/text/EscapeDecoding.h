#pragma once
// Decoding of the source text: \u escapes written into JSON text, and UTF-8 bytes that were
// taken for GB18030 text. Both work on GB18030 bytes and never change anything but what
// they decode.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qoxa::app {

// True when the text holds a backslash followed by "u" (the trigger for DecodeEscapes).
bool ContainsBackslashU(std::string_view text);
// True when the text holds "%E" (upper-case E; the trigger for Utf8ToAnsi).
bool ContainsPercentE(std::string_view text);

// Decodes every \u escape of four hexadecimal digits whose backslash is not itself escaped;
// a high and a low surrogate escape in a row give one character. Escapes of control
// characters (below U+0020), of the quote and of the backslash stay as written, so the text
// remains the JSON it was; lone surrogates stay too. Every other byte is kept as it is.
// A two-byte GB18030 character whose second byte is 0x5C holds no backslash.
std::string DecodeEscapes(std::string_view text);
// The same over the text's own bytes (the decoded text is never longer).
void DecodeEscapesInPlace(std::string& text);
// The same decoding of a text in valid UTF-8, decoded characters written in UTF-8: its UTF-8
// conversion to GB18030 decoded by DecodeEscapes is this text's conversion (the conversions
// between the two forms go both ways for every character).
std::string DecodeEscapesOfUtf8(std::string_view utf8);

// Converts the text from UTF-8 to GB18030 when the whole text is valid UTF-8 holding at least
// one non-ASCII byte (text that was garbled that way); any other text comes back unchanged.
std::string Utf8ToAnsi(std::string_view text);

// The position of a byte where the text stops being well-formed UTF-8 (the text is valid UTF-8
// exactly when there is none), judged from bytes [at - 3, at + 4) alone.
bool StartsInvalidUtf8(std::string_view text, size_t at);

// Bytes [from, to) of a text, read through a scratch string when they must be copied.
using TextReader = std::function<std::string_view(size_t from, size_t to, std::string& scratch)>;

// What decides the conversion of Utf8ToAnsi for the whole text, kept up to date edit by edit so
// that a keystroke need not look at the whole text: whether it holds "%E", a byte beyond ASCII,
// a place where it is not UTF-8. Each fact is known by one place that shows it (which stays
// valid while edits do not touch the bytes around it), known to be absent, or unknown; only an
// unknown fact that is asked for makes a pass over the whole text.
class WholeTextFacts {
 public:
  enum Fact { kPercentE, kNonAscii, kInvalidUtf8, kFactCount };

  // The text changed in [from, from + removed) -> [from, from + inserted); `read` reads the new text.
  void Update(size_t from, size_t removed, size_t inserted, size_t newLength, const TextReader& read);
  // The whole text may have changed.
  void Forget() { witnesses_.fill({}); }
  bool Holds(Fact fact, size_t length, const TextReader& read);

 private:
  struct Witness {
    enum Kind { kUnknown, kAbsent, kAt } kind = kUnknown;
    size_t position = 0;
  };
  std::array<Witness, kFactCount> witnesses_;
};

}  // namespace qoxa::app
