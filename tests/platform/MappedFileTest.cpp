// MappedFile: regular files are read, special files refused without waiting on them, standard
// input read up to its bound, and a cancel stops the reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/MappedFile.h"
#include "platform/WorkProgress.h"

using namespace qoxa::platform;

namespace {

class MappedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qoxa-mapped-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path dir_;
};

// Runs `read` with standard input coming from `fd` (closed afterwards), then puts it back.
template <typename Read>
void WithStandardInput(int fd, Read read) {
  const int saved = dup(STDIN_FILENO);
  dup2(fd, STDIN_FILENO);
  close(fd);
  read();
  dup2(saved, STDIN_FILENO);
  close(saved);
}

TEST_F(MappedFileTest, RegularFilesAreReadAndOthersRefusedAtOnce) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string name;
    bool read;
    std::string bytes;
  } cases[] = {
      {Write("doc.json", "[1,2]"), true, "[1,2]"},
      {Write("empty.json", ""), true, ""},
      {fifo, false, ""},  // no writer: opening it must not wait for one
      {"/dev/zero", false, ""},
      {"/dev/null", false, ""},
      {dir_.string(), false, ""},
      {(dir_ / "missing").string(), false, ""},
  };
  for (const auto& c : cases) {
    MappedFile file;
    EXPECT_EQ(file.Open(c.name, 1u << 20), c.read) << c.name;
    EXPECT_EQ(file.Bytes(), c.bytes) << c.name;
  }
  MappedFile file;
  EXPECT_FALSE(file.Open(Write("big.json", std::string(100, ' ')), 100));  // the limit is exclusive
}

TEST_F(MappedFileTest, CancelStopsTheReadingAndLetsGo) {
  const std::string name = Write("doc.json", std::string(3 << 20, 'x'));
  WorkProgress progress;
  progress.RequestCancel();
  MappedFile file;
  EXPECT_FALSE(file.Open(name, 1u << 30, ProgressStep(&progress, 0, 1)));
  EXPECT_TRUE(file.Bytes().empty());
  WorkProgress watched;
  EXPECT_TRUE(file.Open(name, 1u << 30, ProgressStep(&watched, 0, 0.5)));
  EXPECT_EQ(file.Bytes().size(), size_t{3} << 20);
  EXPECT_DOUBLE_EQ(watched.Share(), 0.5);
}

// A pipe or an endless device on standard input is read up to the bound and refused beyond it.
TEST_F(MappedFileTest, StandardInputIsReadUpToItsBound) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_EQ(write(pipeEnds[1], "[1,2,3]", 7), 7);
  close(pipeEnds[1]);
  WithStandardInput(pipeEnds[0], [] {
    MappedFile file;
    EXPECT_TRUE(file.OpenStandardInput(8));
    EXPECT_EQ(file.Bytes(), "[1,2,3]");
  });
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_EQ(write(pipeEnds[1], "[1,2,3]", 7), 7);
  close(pipeEnds[1]);
  WithStandardInput(pipeEnds[0], [] {
    MappedFile file;
    EXPECT_FALSE(file.OpenStandardInput(7));
    EXPECT_TRUE(file.Bytes().empty());
  });
  WithStandardInput(open("/dev/zero", O_RDONLY), [] {
    MappedFile file;
    EXPECT_FALSE(file.OpenStandardInput(1u << 20));
  });
}

}  // namespace
