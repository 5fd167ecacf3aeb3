#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/SystemInfo.h"
#include "platform/VirtualMemory.h"

using namespace qoxa::platform;

namespace {

// True when every byte of [bytes, bytes + size) is `value`.
bool AllBytesAre(const void* bytes, size_t size, unsigned char value) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) {
    if (p[i] != value) return false;
  }
  return true;
}

}  // namespace

// A mapping starts zeroed on a page boundary, keeps its bytes when it grows (and moves), is
// zeroed beyond them, and takes writes again after its pages were marked unused.
TEST(VirtualMemory, MappingsStartZeroedAndKeepTheirBytesWhenGrown) {
  const size_t page = PageBytes();
  for (const PagesPresent present : {PagesPresent::OnFirstUse, PagesPresent::AtOnce}) {
    SCOPED_TRACE(present == PagesPresent::AtOnce ? "present at once" : "present on first use");
    const size_t bytes = 3 * page;
    void* pages = MapPages(bytes, present);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pages) % page, 0u);
    EXPECT_TRUE(AllBytesAre(pages, bytes, 0));
    std::memset(pages, 0xA5, bytes);

    const size_t grownBytes = 1024 * page;  // large enough that the mapping usually moves
    void* grown = GrowPages(pages, bytes, grownBytes);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(AllBytesAre(grown, bytes, 0xA5));
    EXPECT_TRUE(AllBytesAre(static_cast<char*>(grown) + bytes, grownBytes - bytes, 0));

    MarkPagesUnused(grown, grownBytes);
    std::memset(grown, 0x5A, grownBytes);
    EXPECT_TRUE(AllBytesAre(grown, grownBytes, 0x5A));
    UnmapPages(grown, grownBytes);
  }
}

TEST(VirtualMemory, ARefusedMappingIsNull) {
  EXPECT_EQ(MapPages(~size_t{0} - PageBytes(), PagesPresent::OnFirstUse), nullptr);
}

// Released in pieces, a range that starts and ends inside pages keeps the bytes of those partial
// pages (a heap block's neighbours) and the mapping stays usable; on Linux the whole pages inside
// read as zeros at once (elsewhere they may keep their bytes).
TEST(VirtualMemory, PagesReleasedInPiecesKeepThePartialPagesAtTheEnds) {
  const size_t page = PageBytes();
  const size_t bytes = 5000 * page;  // several pieces
  auto* pages = static_cast<unsigned char*>(MapPages(bytes, PagesPresent::OnFirstUse));
  ASSERT_NE(pages, nullptr);
  std::memset(pages, 0xA5, bytes);
  const size_t start = page / 2;
  const size_t end = bytes - page / 2;
  ReleasePagesInPieces(pages + start, end - start);
  EXPECT_TRUE(AllBytesAre(pages, page, 0xA5));
  EXPECT_TRUE(AllBytesAre(pages + bytes - page, page, 0xA5));
#if defined(__linux__)
  EXPECT_TRUE(AllBytesAre(pages + page, bytes - 2 * page, 0));
#endif
  std::memset(pages, 0x5A, bytes);
  EXPECT_TRUE(AllBytesAre(pages, bytes, 0x5A));
  ReleasePagesInPieces(pages + 1, 10);  // less than a page: nothing
  EXPECT_TRUE(AllBytesAre(pages, page, 0x5A));
  UnmapPages(pages, bytes);
}
