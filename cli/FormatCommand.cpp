// format and compact: run the command on the source box and print its new text.
#include <cstring>
#include <string>

#include "app/text/EscapeDecoding.h"
#include "cli/Commands.h"
#include "formatengine/WhiteSpaceCompactor.h"
#include "platform/CodePage.h"
#include "platform/MappedFile.h"
#include "platform/SystemInfo.h"

namespace qoxa::cli {

int RunFormatCommand(CliRun& run) {
  // The new text is written out as the command makes it, not put into the source box first; the
  // box's text is handed to the command, its only reader.
  run.window().HandOverSourceText(true);
  OutputStream& out = run.Out();
  const bool json = run.options().json;
  bool started = false;
  const auto write = [&](std::string& piece) {
    if (json && !started) out.Bytes("{\"text\": \"");
    started = true;
    if (json) out.JsonStringPiece(piece);
    else out.Text(piece);
    piece.clear();
  };
  // A failed format shows its message box (printed by the caller) and writes nothing.
  if (!run.commands().FormatSourceBoxTo(write)) return 1;
  if (json) {
    if (!started) out.Bytes("{\"text\": \"");
    out.Bytes("\"}\n");
  }
  return 0;
}

int RunCompactCommand(CliRun& run) {
  // A text the command would keep byte for byte is printed as it stands, without the command's
  // copy of it.
  std::string buffer;
  if (format::HasWhiteSpaceToLookAt(run.window().TextView(app::EditBox::Source, buffer)))
    run.commands().OnCompactClicked();
  return PrintSourceBox(run);
}

// compact of a file in UTF-8, printed in UTF-8, without the source box's GB18030 text: the
// escapes decoded and the white space removed in UTF-8 give the bytes the box's way prints, as
// the conversions between the two forms go both ways for every character. Taken only where the
// box's way reads the file as that UTF-8: valid UTF-8 without a byte-order mark or a zero byte
// (which would make it UTF-16 or end it), and a decoded text without "%E" (which the box's way
// may read once more as UTF-8 garbled into GB18030).
int CompactUtf8File(CliRun& run) {
  const CliOptions& options = run.options();
  if (!options.file || *options.file == "-" || options.raw || options.json || options.encoding == "gb18030")
    return kNotTaken;
  platform::MappedFile file;
  if (!file.Open(*options.file, platform::AvailableMemoryBytes())) return kNotTaken;
  const std::string_view bytes = file.Bytes();
  const auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (bytes.empty() || startsWith("\xEF\xBB\xBF") || startsWith("\xFF\xFE") || startsWith("\xFE\xFF") ||
      std::memchr(bytes.data(), 0, bytes.size()) != nullptr || !platform::IsValidUtf8(bytes))
    return kNotTaken;
  const std::string decoded = app::DecodeEscapesOfUtf8(bytes);
  if (app::ContainsPercentE(decoded)) return kNotTaken;
  file.Close();
  if (format::HasWhiteSpaceToLookAt(decoded)) {
    run.Out().Bytes(format::CompactWhiteSpaceOfUtf8(decoded));
  } else {
    run.Out().Bytes(decoded);
  }
  return 0;
}

}  // namespace qoxa::cli
