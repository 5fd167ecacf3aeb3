// qoxa-json-cli: the window's commands without a window.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandStop.h"
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "cli/Commands.h"
#include "platform/CodePage.h"
#include "platform/HeapReuse.h"
#include "platform/StandardStreams.h"

namespace qoxa::cli {
namespace {

constexpr int kCommandFailed = 1;
constexpr int kBadUsage = 2;

std::string UsageText() {
  std::string text =
      "Usage: qoxa-json-cli COMMAND [OPTIONS] [FILE]\n"
      "\n"
      "Runs the commands of the QOXA-JSON window on the text of FILE (a path, or - for standard\n"
      "input), loaded as a file dropped onto the source box.\n"
      "\n"
      "Commands:\n";
  for (const CommandSpec& command : AllCommands()) {
    std::string line = "  " + std::string(command.name);
    line.resize(12, ' ');
    text += line + command.summary + "\n";
  }
  text +=
      "\n"
      "Options:\n"
      "  --mode jy|zy|hx|e2ee       the checked mode radio button (default jy)\n"
      "  --json                     print one JSON document (UTF-8) instead of text\n"
      "  --encoding utf-8|gb18030   encoding of the text output (default utf-8)\n"
      "  --raw                      put the text into the source box without escape decoding\n"
      "  --engine ENGINE            parse, get: doc, codec, zy, jy, hx or e2ee\n"
      "  --item N, --find TEXT      select, code: the item to make current\n"
      "  --path P, --result R       code, get, locate: the path (and result) to use\n"
      "  --compact                  get --engine zy: compact output\n"
      "  --help, --version          this text, the version\n"
      "\n"
      "Exit status: 0 the command ran, 1 the command reported a failure, 2 bad usage or an\n"
      "unreadable FILE. Message boxes are written to standard error.\n";
  return text;
}

int BadUsage(const std::string& problem) {
  WriteErr("qoxa-json-cli: " + problem + "\nTry 'qoxa-json-cli --help'.\n");
  return kBadUsage;
}

int Main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  CliOptions options;
  const CommandSpec* command = nullptr;
  std::string problem;
  if (!ParseCommandLine(args, options, command, problem)) return BadUsage(problem);
  if (options.help) {
    WriteOut(UsageText());
    return 0;
  }
  if (options.version) {
    WriteOut("qoxa-json-cli 1.0.0\n");
    return 0;
  }
  if (command->needsFile && !options.file) return BadUsage("the command '" + options.command + "' needs a FILE");

  std::optional<app::StopReason> stopped;
  CliRun run(options);
  run.CheckModeButton();
  int status = kCommandFailed;
  // The tool's exception boundary: memory running out (or any other exception) in the command
  // stops it with the window's message on standard error and exit status 1, instead of an abort.
  try {
    const int routed = command->runOnFile != nullptr ? command->runOnFile(run) : kNotTaken;
    if (routed != kNotTaken) {
      status = routed;
    } else {
      if (!run.LoadInput()) {
        // The window's words for a file it cannot read (a FIFO or a device is refused as well).
        const std::string message = "qoxa-json-cli: 无法读取文件：" + *options.file + "\n";
        WriteErr(options.encoding == "gb18030" ? platform::Utf8ToGb18030(message) : message);
        return kBadUsage;
      }
      status = command->run(run);
    }
  } catch (const std::bad_alloc&) {
    stopped = app::StopReason::OutOfMemory;
  } catch (...) {
    stopped = app::StopReason::Fault;
  }
  if (stopped) {
    run.Out().Flush();
    const std::string message = app::StoppedMessage(*stopped) + platform::Utf8ToGb18030("：") + options.command;
    WriteErr("qoxa-json-cli: " + (options.encoding == "gb18030" ? message : platform::Gb18030ToUtf8(message)) + "\n");
  }
  run.PrintMessages();
  // The process ends here without taking the run apart: the system takes back its memory at
  // once, where freeing a big document's millions of records one by one would cost a good part
  // of the command's time. What must not outlive it goes first: the output is written out and
  // the jy engine's worker process is ended.
  run.Out().Flush();
  run.commands().SelectionEngines().EndWorker();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace
}  // namespace qoxa::cli

int main(int argc, char** argv) {
  qoxa::platform::KeepFreedMemoryForReuse();
  qoxa::platform::UseBinaryStandardStreams();
  std::vector<std::string> arguments = qoxa::platform::ProgramArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return qoxa::cli::Main(static_cast<int>(arguments.size()), pointers.data());
}
