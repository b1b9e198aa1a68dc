/*
 * Checks a Buffer through its position, limit and mark: a cycle of filling and reading, the return
 * to a mark, the ownership of storage, and the assertions that keep the three in order. append()
 * and window() both use the span of remaining() bytes from current(), which is free room before a
 * flip() and unread data after it.
 */
#include "qxapi/Backend/Common/Buffer.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace Quarrix {
namespace {

void append(Buffer& buffer, std::string_view text) {
    buffer.advancePosition(text.copy(buffer.current(), buffer.remaining()));
}

std::string_view window(const Buffer& buffer) {
    return {buffer.current(), buffer.remaining()};
}

TEST(Buffer, KeepsTheUnreadRestOverACycle) {
    Buffer buffer(16);
    append(buffer, "0123456789");
    buffer.flip();
    EXPECT_EQ(window(buffer), "0123456789");

    // Four of ten bytes are read, so compact() keeps six and leaves 16 - 6 = 10 free.
    buffer.advancePosition(4);
    buffer.compact();
    EXPECT_EQ(buffer.remaining(), 10u);

    append(buffer, "ab");
    buffer.flip();
    EXPECT_EQ(window(buffer), "456789ab");

    buffer.advancePosition(8);
    EXPECT_FALSE(buffer.hasRemaining());
    buffer.compact();
    EXPECT_EQ(buffer.remaining(), 16u);
}

TEST(Buffer, ReturnsToItsMarkUntilRewound) {
    Buffer buffer(16);
    buffer.setPosition(5);
    buffer.mark();
    buffer.advancePosition(3);
    buffer.reset();
    EXPECT_EQ(buffer.position(), 5u);

    // From here the mark at 5 no longer counts, and reset() goes back to 0.
    buffer.rewind();
    buffer.advancePosition(2);
    buffer.reset();
    EXPECT_EQ(buffer.position(), 0u);
}

TEST(Buffer, ZeroesNewStorageAndFreesOnlyItsOwn) {
    char storage[] = {'a', 'b', 'c', 'd'};
    Buffer buffer;
    buffer.reset(storage, sizeof storage);
    EXPECT_EQ(buffer.buffer(), storage);
    EXPECT_EQ(window(buffer), std::string(4, '\0'));

    buffer.reset(8);
    EXPECT_EQ(window(buffer), std::string(8, '\0'));
    buffer.reset(storage, sizeof storage);
}

TEST(BufferDeathTest, NamesTheClauseThatACallerBreaks) {
    Buffer buffer(16);
    buffer.setPosition(5);
    buffer.mark();
    EXPECT_DEATH(buffer.decrementPosition(1), "_mark <= _position");
    // 5 + 12 = 17, one past the limit of 16.
    EXPECT_DEATH(buffer.advancePosition(12), "_position <= _limit");
    EXPECT_DEATH(buffer.setLimit(17), "_limit <= _capacity");
}

}  // namespace
}  // namespace Quarrix
