/*
 * Implements CliRun. The constructor ties the window's current-item change to the commands and
 * sets up standard output for the chosen encoding. LoadInput then fills the source box from FILE
 * or standard input, and PrintMessages writes the collected message boxes to standard error.
 */
#include "cli/CliRun.h"

#include <cstdio>

#include "app/Dialect.h"
#include "app/DroppedFile.h"
#include "platform/CodePage.h"

namespace qoxa::cli {
namespace {

void Write(std::FILE* stream, std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stream); }

}  // namespace

void WriteOut(std::string_view bytes) { Write(stdout, bytes); }
void WriteErr(std::string_view bytes) { Write(stderr, bytes); }

CliRun::CliRun(CliOptions options)
    : options_(std::move(options)), commands_(window_), out_(stdout, options_.encoding != "gb18030") {
  window_.onCurrentItemChanged = [this] { commands_.OnTreeItemChanged(); };
  window_.SetShowsSourceFacts(false);  // the tool prints no status line
}

bool CliRun::LoadInput() {
  if (!options_.file) return true;  // the source box stays empty
  const std::string& name = *options_.file;
  std::string text;
  // If reading fails, nothing is put into the source box and the caller gets false.
  if (!(name == "-" ? app::ReadStandardInputText(text) : app::ReadDroppedText(name, text))) return false;
  if (options_.raw) {
    window_.AdoptText(app::EditBox::Source, std::move(text));
  } else {
    commands_.LoadDroppedText(std::move(text));
  }
  return true;
}

void CliRun::CheckModeButton() {
  const app::Dialect* dialect = app::DialectNamed(options_.mode);
  // An unknown mode name falls back to the Jy button.
  window_.SetChecked(dialect != nullptr ? dialect->radio : app::RadioButton::Jy, true);
}

void CliRun::PrintMessages() const {
  for (const app::HeadlessServices::Message& message : window_.Messages()) {
    // Messages are held as GB18030 and are converted to UTF-8 only when that is the chosen output
    // encoding.
    WriteErr(options_.encoding == "gb18030" ? message.text : platform::Gb18030ToUtf8(message.text));
    WriteErr("\n");
  }
}

}  // namespace qoxa::cli
