/*
 * Turns the argument list into CliOptions and the chosen command in two passes. The first pass
 * only looks for --help and --version and stops there if either is found. The second pass treats
 * the first argument that does not start with "--" as the command, and FindCommand's entry then
 * decides which of that command's own options are accepted. An option takes its value after "=" or
 * from the next argument. The values of --mode and --encoding are checked here, and a second
 * non-option argument becomes FILE.
 */
#include "cli/CliOptions.h"

#include <algorithm>

#include "app/Dialect.h"
#include "cli/Commands.h"

namespace qoxa::cli {
namespace {

// "jy, zy, hx or e2ee": the command-line names of the dialects.
std::string DialectKeys() {
  std::string keys;
  const auto dialects = app::Dialects();
  for (size_t i = 0; i < dialects.size(); ++i) {
    // With four dialects, i = 1 and 2 add ", " and i = 3 adds " or ", giving "a, b, c or d".
    if (i > 0) keys += i + 1 == dialects.size() ? " or " : ", ";
    keys += dialects[i]->form.key;
  }
  return keys;
}

bool Contains(std::span<const char* const> names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const char* candidate) { return name == candidate; });
}

bool IsOneOf(const std::string& value, std::initializer_list<const char*> allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](const char* candidate) { return value == candidate; });
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& options, const CommandSpec*& command,
                      std::string& problem) {
  command = nullptr;
  // --help and --version win wherever they stand.
  for (const std::string& arg : args) {
    if (arg == "--help") options.help = true;
    if (arg == "--version") options.version = true;
  }
  if (options.help || options.version) return true;

  std::vector<std::string> positionals;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is shorter than two characters, so it is kept as a positional argument here.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      positionals.push_back(arg);  // "-" stands for standard input
      // Only the first positional argument is looked up as a command; any later one is taken as
      // FILE.
      if (positionals.size() == 1) {
        command = FindCommand(arg);
        if (command == nullptr) {
          problem = "unknown command '" + arg + "'";
          return false;
        }
      }
      continue;
    }
    std::string name = arg.substr(2);
    std::optional<std::string> inlineValue;
    // "--engine=x" splits into the name "engine" and the value "x"; "--engine=" gives an empty
    // value, not a missing one.
    if (const size_t equals = name.find('='); equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
    }
    const bool common = IsOneOf(name, {"mode", "encoding", "json", "raw"});
    // Before the command is found, command is null, so only the common options pass the check
    // below.
    const bool takesValue =
        name == "mode" || name == "encoding" || (command != nullptr && Contains(command->valueOptions, name));
    const bool isFlag = name == "json" || name == "raw" || (command != nullptr && Contains(command->flagOptions, name));
    if (!common && !takesValue && !isFlag) {
      problem = command == nullptr ? "unknown option '" + arg + "' (the command comes first)"
                                   : "unknown option '" + arg + "' for " + command->name;
      return false;
    }
    // The flag test runs before the value test, so a name listed both ways is treated as a flag.
    if (isFlag) {
      if (inlineValue) {
        problem = "option '--" + name + "' takes no value";
        return false;
      }
      if (name == "json") options.json = true;
      else if (name == "raw") options.raw = true;
      else options.flags[name] = true;
      continue;
    }
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      problem = "option '--" + name + "' needs a value";
      return false;
    }
    if (name == "mode") {
      if (app::DialectNamed(value) == nullptr) {
        problem = "--mode must be " + DialectKeys();
        return false;
      }
      options.mode = value;
    } else if (name == "encoding") {
      if (!IsOneOf(value, {"utf-8", "gb18030"})) {
        problem = "--encoding must be utf-8 or gb18030";
        return false;
      }
      options.encoding = value;
    } else {
      options.values[name] = value;
    }
  }
  if (command == nullptr) {
    problem = "no command given";
    return false;
  }
  options.command = command->name;
  // The command itself is positionals[0], so two entries mean the command plus FILE.
  if (positionals.size() > 2) {
    problem = "more than one FILE given";
    return false;
  }
  if (positionals.size() == 2) options.file = positionals[1];
  return true;
}

}  // namespace qoxa::cli
