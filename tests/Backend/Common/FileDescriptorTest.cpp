/*
 * Checks with fcntl() that a descriptor stays open while ownership moves, and is closed when its
 * last owner goes or takes another.
 */
#include "qxapi/Backend/Common/FileDescriptor.h"

#include <fcntl.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace Quarrix {
namespace {

int openSomething() {
    return ::open("/dev/null", O_RDONLY);
}

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(FileDescriptor, IsClosedByItsLastOwner) {
    const int moved = openSomething();
    const int replaced = openSomething();
    {
        FileDescriptor last(replaced);
        {
            FileDescriptor first(moved);
            FileDescriptor second(std::move(first));
            // Closes `replaced` and takes `moved`, so the two inner owners close nothing when
            // their block ends.
            last = std::move(second);
        }
        EXPECT_EQ(last.get(), moved);
        EXPECT_TRUE(isOpen(moved));
        EXPECT_FALSE(isOpen(replaced));
    }
    EXPECT_FALSE(isOpen(moved));
}

TEST(FileDescriptor, KeepsErrnoWhenClosingFails) {
    // No descriptor with this number is open, so close() fails and sets errno itself.
    FileDescriptor neverOpened(1 << 30);
    errno = ECONNRESET;
    neverOpened.reset();
    EXPECT_EQ(errno, ECONNRESET);
    EXPECT_FALSE(neverOpened);
}

}  // namespace
}  // namespace Quarrix
