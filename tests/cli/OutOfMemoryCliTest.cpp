// qoxa-json-cli under a limited address space: a command that runs out of memory, or that the
// memory check refuses, stops with the window's message on standard error and exit status 1
// instead of an abort; with room enough the same command runs.
#include <gtest/gtest.h>

#include <string>

#include "CliFixture.h"

namespace qoxa::cli::testing {
namespace {

class OutOfMemoryCli : public CliFixture {};

// An array of about 8 MB.
std::string EightMegabytes() {
  std::string text = "[";
  for (int i = 0; i < 150000; ++i) {
    if (i > 0) text += ",";
    text += R"({"名称":"数据","n":[1,2.5,true,null],"id":)" + std::to_string(i) + "}";
  }
  return text + "]";
}

TEST_F(OutOfMemoryCli, StopsWithTheMessageAndExitOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a program built with the address sanitizer cannot start under so small a limit";
#endif
  const std::string doc = File("doc.json", EightMegabytes());
  // 40 MB hold the program (about 10 MB) and the text, not its import (several times the text);
  // 80 MB hold the import too (select walks the items up to its own only), not a zy parse. (An hx
  // parse needs a few megabytes beyond the import, too close to it for a limit between the two:
  // tests/app stops hx under a real limit.)
  constexpr size_t kNoImport = 40000;
  constexpr size_t kNoSelectionParse = 80000;
  struct Case {
    std::string arguments;
    size_t kilobytes;
  } cases[] = {
      {"tree", kNoImport},
      {"format", kNoImport},
      {"select --mode zy --item 1", kNoSelectionParse},
  };
  for (const Case& c : cases) {
    const CliOutcome stopped = RunLimited(c.kilobytes, c.arguments + " " + doc);
    EXPECT_EQ(stopped.status, 1) << c.arguments;
    const std::string command = c.arguments.substr(0, c.arguments.find(' '));
    EXPECT_EQ(stopped.err, "qoxa-json-cli: 内存不足，已停止：" + command + "\n") << c.arguments;
    EXPECT_EQ(Run(c.arguments + " " + doc).status, 0) << c.arguments;
  }
}

}  // namespace
}  // namespace qoxa::cli::testing
