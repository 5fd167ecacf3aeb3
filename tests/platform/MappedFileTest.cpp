// MappedFile: regular files are read, other names refused, and a cancel stops the reading.
#include <gtest/gtest.h>

#include <string>

#include "MappedFileFixture.h"
#include "platform/MappedFile.h"
#include "platform/WorkProgress.h"

using namespace qoxa::platform;
using qoxa::platform::testing::MappedFileTest;

namespace {

// Each case gives a path, whether Open should succeed, and the bytes expected. A directory and a
// missing path are refused and leave Bytes empty, while an empty regular file is read.
TEST_F(MappedFileTest, RegularFilesAreReadAndOthersRefused) {
  const struct {
    std::string name;
    bool read;
    std::string bytes;
  } cases[] = {
      {Write("doc.json", "[1,2]"), true, "[1,2]"},
      {Write("empty.json", ""), true, ""},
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
  // 3 << 20 is 3,145,728 bytes of x.
  const std::string name = Write("doc.json", std::string(3 << 20, 'x'));
  WorkProgress progress;
  // The cancel is requested before Open, so the first Open fails and leaves Bytes empty.
  progress.RequestCancel();
  MappedFile file;
  EXPECT_FALSE(file.Open(name, 1u << 30, ProgressStep(&progress, 0, 1)));
  EXPECT_TRUE(file.Bytes().empty());
  WorkProgress watched;
  // The same MappedFile opens again after the cancelled attempt. A step covering 0 to 0.5 leaves
  // the watched share at 0.5 once the reading completes.
  EXPECT_TRUE(file.Open(name, 1u << 30, ProgressStep(&watched, 0, 0.5)));
  EXPECT_EQ(file.Bytes().size(), size_t{3} << 20);
  EXPECT_DOUBLE_EQ(watched.Share(), 0.5);
}

}  // namespace
