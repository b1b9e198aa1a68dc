#pragma once

#include <utility>

namespace Quarrix {

/// The sole owner of a file descriptor, or of none (-1). One thread at a time may change it.
class FileDescriptor {
public:
    FileDescriptor() = default;

    /// Takes `fd` over. The -1 of a failed system call is welcome, and gives an owner of nothing.
    explicit FileDescriptor(int fd) noexcept : _fd(fd) {}

    FileDescriptor(FileDescriptor&& other) noexcept : _fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }

    ~FileDescriptor() { reset(); }

    int get() const noexcept { return _fd; }
    explicit operator bool() const noexcept { return _fd >= 0; }

    /// Closes the descriptor that it holds and takes `fd` over. errno keeps its value, so that the reason of
    /// an earlier failure can still be reported.
    void reset(int fd = -1) noexcept;

    /// Hands the descriptor to the caller, still open.
    [[nodiscard]] int release() noexcept { return std::exchange(_fd, -1); }

private:
    int _fd = -1;
};

}  // namespace Quarrix
