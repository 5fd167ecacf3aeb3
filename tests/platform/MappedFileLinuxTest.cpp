// MappedFile on Linux: special files refused without waiting on them, and standard input read
// up to its bound from a pipe or an endless device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "MappedFileFixture.h"
#include "platform/MappedFile.h"

using namespace qoxa::platform;
using qoxa::platform::testing::MappedFileTest;

namespace {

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

TEST_F(MappedFileTest, SpecialFilesAreRefusedAtOnce) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO without a writer: opening it must not wait for one.
  for (const std::string& name : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    MappedFile file;
    EXPECT_FALSE(file.Open(name, 1u << 20)) << name;
    EXPECT_TRUE(file.Bytes().empty()) << name;
  }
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
