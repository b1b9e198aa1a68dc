/*
 * Checks how ids are built from a session number and a counter, and which of them count as open.
 */
#include "qxapi/client/IdAllocator.h"

#include <gtest/gtest.h>

namespace QXAPI {
namespace {

TEST(IdAllocator, PutsTheSessionAboveACounterThatWraps) {
    IdAllocator small(1, 4);
    // 1 << 4 is 16, and four bits count up to 31. The next id is 16 again, not 32, which belongs
    // to session 2.
    for (int expected = 16; expected < 32; ++expected) {
        EXPECT_EQ(small.allocate(), expected);
    }
    EXPECT_EQ(small.allocate(), 16);

    EXPECT_EQ(IdAllocator(-1, 40).allocate(), -1'099'511'627'776);
    // 2^23 * 2^40 is 2^63, which lands on the sign bit.
    EXPECT_EQ(IdAllocator(1 << 23, 40).allocate(), INT64_MIN);
}

TEST(IdAllocator, KnowsWhichAreOpen) {
    IdAllocator ids(5, 40);
    const auto first = ids.allocate();
    const auto second = ids.allocate();
    ids.remove(first);
    // Removing an id that was never given out changes nothing.
    ids.remove(7);
    EXPECT_FALSE(ids.contains(first));
    EXPECT_TRUE(ids.contains(second));
}

}  // namespace
}  // namespace QXAPI
