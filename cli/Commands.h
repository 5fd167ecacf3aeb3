#pragma once
// The commands of qoxa-json-cli. Each command is one entry of the table in CommandTable.cpp and
// one source file with its run function.
#include <span>
#include <string>

#include "cli/CliRun.h"

namespace qoxa::cli {

struct CommandSpec {
  const char* name;
  bool needsFile;
  std::span<const char* const> valueOptions;  // its own options that take a value, without "--"
  std::span<const char* const> flagOptions;   // its own options without a value
  int (*run)(CliRun& run);                    // gives the exit status
  const char* summary;
  // A way that reads FILE itself, tried before the file is loaded: the exit status, or
  // kNotTaken when the command is to run as usual.
  int (*runOnFile)(CliRun& run) = nullptr;
};
constexpr int kNotTaken = -1;

std::span<const CommandSpec> AllCommands();
const CommandSpec* FindCommand(std::string_view name);

int RunTreeCommand(CliRun& run);
int RunParseCommand(CliRun& run);
int RunSelectCommand(CliRun& run);
int RunCodeCommand(CliRun& run);
int RunGetCommand(CliRun& run);
int RunLocateCommand(CliRun& run);
int RunDecodeCommand(CliRun& run);
int RunFormatCommand(CliRun& run);
int RunCompactCommand(CliRun& run);
int CompactUtf8File(CliRun& run);

// Prints the source box's text (--json: {"text": …}); 0.
int PrintSourceBox(CliRun& run);

// select and code: imports, then makes the item of --item N or the first match of --find TEXT
// current. 0 when an item was made current, else the exit status (its message already written).
// With `walksOnlyUpToTheItem` and --item N, the import makes the items up to N only.
int ImportAndSelect(CliRun& run, bool walksOnlyUpToTheItem = false);
// A text argument as GB18030: UTF-8 is converted, anything else is taken as GB18030 bytes.
std::string ArgumentText(const std::string& argument);

}  // namespace qoxa::cli
