#pragma once

#include <sys/types.h>

#include <cstddef>

namespace QXAPI {

/// The line to the gateway: one socket, or two descriptors of any kind. Nothing on it blocks or raises a
/// signal. It has no lock, and only close() closes it: the destructor does not.
class Connection {
public:
    /// Takes the descriptors over, which may be one and the same.
    void adopt(int rsock, int wsock);

    void close();

    /// Both -1 while it is closed.
    int rsock() const { return _rsock; }
    int wsock() const { return _wsock; }

    /// As the system calls, but an interruption is reported as EAGAIN.
    ssize_t read(char* bytes, size_t size) const;
    ssize_t write(const char* bytes, size_t size) const;

    /// Makes the input end, but leaves the descriptors open: another thread may be using them.
    void shutdown() const;

private:
    int _rsock = -1;
    int _wsock = -1;
    bool _readsFromSocket = false;
    bool _writesToSocket = false;
};

}  // namespace QXAPI
