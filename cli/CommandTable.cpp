/*
 * Holds the fixed list of commands, in the order the usage text prints them, and looks one up by
 * name. Each entry gives whether FILE is required, the command's own value and flag options, its
 * run function and its summary.
 */
#include <array>

#include "cli/Commands.h"

namespace qoxa::cli {
namespace {

// Shared by every command that has no options of its own.
constexpr std::array<const char*, 0> kNone{};
constexpr std::array<const char*, 2> kSelectValues{"item", "find"};
constexpr std::array<const char*, 4> kCodeValues{"item", "find", "path", "result"};
constexpr std::array<const char*, 1> kParseValues{"engine"};
constexpr std::array<const char*, 2> kGetValues{"engine", "path"};
constexpr std::array<const char*, 1> kGetFlags{"compact"};
constexpr std::array<const char*, 1> kLocateValues{"path"};

// Only code may run without a FILE, and only compact has a runOnFile; the others leave it null, so
// main loads the input and calls run directly.
constexpr std::array<CommandSpec, 9> kCommands{{
    {"tree", true, kNone, kNone, RunTreeCommand, "import the text and print the tree items with their paths"},
    {"select", true, kSelectValues, kNone, RunSelectCommand, "import, make one item current, print its path and value"},
    {"code", false, kCodeValues, kNone, RunCodeCommand, "generate the code snippet for the current path"},
    {"format", true, kNone, kNone, RunFormatCommand, "pretty-print the text"},
    {"compact", true, kNone, kNone, RunCompactCommand, "compact the text", CompactUtf8File},
    {"decode", true, kNone, kNone, RunDecodeCommand, "print the text after escape decoding"},
    {"parse", true, kParseValues, kNone, RunParseCommand, "parse with one engine and report the outcome"},
    {"get", true, kGetValues, kGetFlags, RunGetCommand, "print the text one engine gives for a path"},
    {"locate", true, kLocateValues, kNone, RunLocateCommand, "import, read a typed path, print its item and value"},
}};

}  // namespace

std::span<const CommandSpec> AllCommands() { return kCommands; }

// Linear, case-sensitive exact match; nullptr for an unknown name.
const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

}  // namespace qoxa::cli
