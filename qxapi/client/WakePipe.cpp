/*
 * Wakes a poll() by writing one byte to a pipe, and empties that pipe so that the next poll() can
 * wait again.
 */
#include "qxapi/client/WakePipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace QXAPI {

WakePipe::WakePipe() {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
        _rpipe.reset(ends[0]);
        _wpipe.reset(ends[1]);
    }
}

void WakePipe::wake() const {
    const int callersErrno = errno;
    const char zero = 0;
    if (::write(_wpipe.get(), &zero, 1) < 0) {
        errno = callersErrno;  // a pipe that is full is readable already
    }
}

bool WakePipe::drain() const {
    char bytes[4096];
    ssize_t count = 0;
    do {
        count = ::read(_rpipe.get(), bytes, sizeof bytes);
    } while (count == sizeof bytes);
    // After exactly 4096 bytes the second read finds nothing and gives EAGAIN, which is fine.
    return count > 0 || (count < 0 && (errno == EAGAIN || errno == EINTR));
}

}  // namespace QXAPI
