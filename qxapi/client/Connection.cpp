#include "qxapi/client/Connection.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "qxapi/Backend/Common/FileDescriptor.h"

namespace QXAPI {
namespace {

using Quarrix::FileDescriptor;

/// @return whether `fd` is a socket.
bool prepare(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

/// Pipes have no MSG_NOSIGNAL: SIGPIPE is held back in this thread, and taken away if the write raised it.
ssize_t writeWithoutSignal(int fd, const char* bytes, size_t size) {
    sigset_t pipeSignal;
    sigset_t callersMask;
    sigset_t pendingBefore;
    ::sigemptyset(&pipeSignal);
    ::sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &callersMask);
    ::sigpending(&pendingBefore);

    const ssize_t written = ::write(fd, bytes, size);
    const int error = errno;
    if (::sigismember(&pendingBefore, SIGPIPE) == 0) {
        const timespec noWait{};
        ::sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    ::pthread_sigmask(SIG_SETMASK, &callersMask, nullptr);
    errno = error;
    return written;
}

ssize_t interruptionAsRetry(ssize_t result) {
    if (result < 0 && errno == EINTR) {
        errno = EAGAIN;
    }
    return result;
}

}  // namespace

void Connection::adopt(int rsock, int wsock) {
    _rsock = rsock;
    _wsock = wsock;
    _readsFromSocket = prepare(rsock);
    _writesToSocket = prepare(wsock);
}

void Connection::close() {
    const FileDescriptor input(_rsock);
    const FileDescriptor output(_wsock != _rsock ? _wsock : -1);
    _rsock = _wsock = -1;
}

ssize_t Connection::read(char* bytes, size_t size) const {
    return interruptionAsRetry(_readsFromSocket ? ::recv(_rsock, bytes, size, 0)
                                                : ::read(_rsock, bytes, size));
}

ssize_t Connection::write(const char* bytes, size_t size) const {
    return interruptionAsRetry(_writesToSocket ? ::send(_wsock, bytes, size, MSG_NOSIGNAL)
                                               : writeWithoutSignal(_wsock, bytes, size));
}

void Connection::shutdown() const {
    if (_rsock < 0) {
        return;
    }
    if (_readsFromSocket) {
        ::shutdown(_rsock, SHUT_RDWR);
    } else {
        // A pipe cannot be shut down, but its number can be given to something that is always at its end.
        const FileDescriptor nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        ::dup3(nothing.get(), _rsock, O_CLOEXEC);
    }
}

}  // namespace QXAPI
