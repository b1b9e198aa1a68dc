/*
 * Checks an allocator that hands out consecutive pieces of a 64-byte region and takes none back.
 * Its size keeps growing with each request, even a refused one, and the tests follow that number
 * up to the limit, past it and into the printed report.
 */
#include "qxapi/Backend/Sorvik/BufferAllocator.h"

#include <sstream>
#include <stdexcept>

#include <gmock/gmock.h>

namespace Sorvik {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

struct BufferAllocatorTest : testing::Test {
    char region[64];
    BufferAllocator alloc{region, sizeof region, "here:1", "Some"};
};

TEST_F(BufferAllocatorTest, PacksRequestsUpToTheLastByteAndReusesNothing) {
    EXPECT_EQ(alloc.allocate(3), region);
    EXPECT_EQ(alloc.allocate(8), region + 3);
    alloc.deallocate(region + 3, 8);
    // 3 + 8 + 53 is 64, so the freed bytes were not reused. An empty request still succeeds at the
    // very end.
    EXPECT_EQ(alloc.allocate(53), region + 11);
    EXPECT_EQ(alloc.allocate(0), region + 64);
}

TEST_F(BufferAllocatorTest, StaysFullAfterARefusal) {
    alloc.allocate(10);
    EXPECT_THAT([&] { alloc.allocate(55); },
                ThrowsMessage<std::out_of_range>(
                    StrEq("BufferAllocator: exhausted memory block. (MsgName=Some, Site=here:1)")));
    // The refused request counts as well, 10 + 55, so even an empty one fails from now on.
    EXPECT_EQ(alloc.size(), 65u);
    EXPECT_THROW(alloc.allocate(0), std::out_of_range);
}

TEST_F(BufferAllocatorTest, HugeRequestsDoNotWrapAround) {
    alloc.allocate(10);
    // 10 + (SIZE_MAX - 4) would wrap around to 5 and seem to fit.
    for (const size_t request : {SIZE_MAX - 4, size_t{5}, size_t{0}}) {
        EXPECT_THROW(alloc.allocate(request), std::out_of_range);
        EXPECT_GT(alloc.size(), alloc.max_size());
    }
}

TEST_F(BufferAllocatorTest, ReportsItsUse) {
    // 8 of 24 bytes given back are 33.3333%, and 24 of 64 used are 37.5%.
    alloc.deallocate(alloc.allocate(24), 8);
    std::ostringstream report;
    alloc.dump(report);

    std::ostringstream expected;
    expected << ",---------------------------------------------------------------------\n"
             << "  BufferAllocator: " << &alloc << "\n"
             << "      Max size:            64\n"
                "      Nb. allocated:       24\n"
                "      Nb. deallocated:     8\n"
                "      % fragmented:        33.3333%\n"
                "      % total buffer used: 37.5%\n"
                "`---------------------------------------------------------------------\n";
    EXPECT_EQ(report.str(), expected.str());
}

}  // namespace
}  // namespace Sorvik
