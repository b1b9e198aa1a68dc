#include "qxapi/Backend/Common/FileDescriptor.h"

#include <unistd.h>

#include <cerrno>

namespace Quarrix {

void FileDescriptor::reset(int fd) noexcept {
    const int old = std::exchange(_fd, fd);
    if (old >= 0 && old != fd) {
        const int earlierError = errno;
        // Never repeated: Linux releases the descriptor even when close() fails.
        ::close(old);
        errno = earlierError;
    }
}

}  // namespace Quarrix
