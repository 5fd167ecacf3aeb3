#pragma once
// One run of qoxa-json-cli: the headless window, the window's commands on it, and the output.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/HeadlessServices.h"
#include "app/MainCommands.h"
#include "cli/CliOptions.h"
#include "cli/OutputStream.h"

namespace qoxa::cli {

class CliRun {
 public:
  explicit CliRun(CliOptions options);

  // Loads FILE (or standard input for "-") into the source box as a dropped file is loaded;
  // with --raw the decoded text goes in without the text-changed handling. False: unreadable.
  bool LoadInput();
  // Checks the radio button of --mode, as a click would but without the click's handler.
  void CheckModeButton();

  // Text output: GB18030 text written in the --encoding.
  void Print(std::string_view text) { out_.Text(text); }
  // JSON output: a UTF-8 document, then a line break.
  void PrintJson(std::string_view utf8Json) {
    out_.Bytes(utf8Json);
    out_.Bytes("\n");
  }
  // Standard output for commands that write as they go; written out at the latest when the run ends.
  OutputStream& Out() { return out_; }
  // Every message box the command showed, in the --encoding, each followed by a line break.
  void PrintMessages() const;

  // Keeps an engine's document until the process ends, which it does without taking anything
  // apart (see main): a command's big documents are then never freed piece by piece.
  void KeepUntilExit(std::shared_ptr<const void> object) { kept_.push_back(std::move(object)); }

  const CliOptions& options() const { return options_; }
  app::HeadlessServices& window() { return window_; }
  app::MainCommands& commands() { return commands_; }

 private:
  CliOptions options_;
  app::HeadlessServices window_;
  app::MainCommands commands_;
  OutputStream out_;
  std::vector<std::shared_ptr<const void>> kept_;
};

// Writes bytes to standard output or standard error.
void WriteOut(std::string_view bytes);
void WriteErr(std::string_view bytes);

}  // namespace qoxa::cli
