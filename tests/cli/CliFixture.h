#pragma once
// Runs the built qoxa-json-cli as a script would: shell arguments, files in a folder of the test's
// own, standard input from a text or from nothing, and what comes back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace qoxa::cli::testing {

struct CliOutcome {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qoxa-cli-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes `bytes` to the file `name` of the test's folder; answers its path quoted for the shell.
  std::string File(const std::string& name, const std::string& bytes) { return Quoted(Write(name, bytes)); }

  // A path in the test's folder, quoted for the shell (the file need not exist).
  std::string PathOf(const std::string& name) const { return Quoted(PlainPathOf(name)); }
  std::string PlainPathOf(const std::string& name) const { return (dir_ / name).string(); }

  // Runs qoxa-json-cli with `arguments` (shell words); standard input reads `input`, or nothing.
  CliOutcome Run(const std::string& arguments, const std::optional<std::string>& input = std::nullopt) {
    const std::string in = input ? Quoted(Write("stdin", *input)) : "/dev/null";
    return RunCommand(Quoted(QOXA_CLI_PATH) + " " + arguments + " <" + in);
  }
  // Runs qoxa-json-cli as Run does, in a child process whose address space is limited to
  // `kilobytes` (the shell's ulimit -v sets RLIMIT_AS before it runs the program).
  CliOutcome RunLimited(size_t kilobytes, const std::string& arguments) {
    return RunCommand("ulimit -v " + std::to_string(kilobytes) + " && exec " + Quoted(QOXA_CLI_PATH) + " " + arguments +
                      " </dev/null");
  }
  // The same with standard input a pipe instead of a file.
  CliOutcome RunPiped(const std::string& arguments, const std::string& input) {
    return RunCommand("cat " + Quoted(Write("stdin", input)) + " | " + Quoted(QOXA_CLI_PATH) + " " + arguments);
  }

 private:
  CliOutcome RunCommand(const std::string& commandLine) {
    const std::string out = (dir_ / "stdout").string();
    const std::string err = (dir_ / "stderr").string();
    const std::string command = commandLine + " >" + Quoted(out) + " 2>" + Quoted(err);
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
  }
  static std::string Quoted(const std::string& path) { return "'" + path + "'"; }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
};

}  // namespace qoxa::cli::testing
