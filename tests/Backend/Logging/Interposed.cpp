/*
 * Replaces syslog(), write() and the global new and delete of the whole test program, so that
 * tests can read what was logged and make writes or allocations fail. Guard objects set flags when
 * they are built and clear them when they are destroyed, and the replacements consult these flags
 * on each call. Logged lines collect under a mutex until a test takes them. With no guard alive,
 * writes and allocations behave as usual.
 */
#include "tests/Backend/Logging/Interposed.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "qxapi/Backend/Common/Immortal.h"

namespace Testing {
namespace {

struct Syslog {
    std::mutex mutex;  // guards the members below
    const char* ident = "";
    int options = 0;
    std::vector<SyslogLine> lines;
};

// A static inside the function is set up on first use, so even a static initialiser that logs
// finds it ready.
Syslog& syslogState() {
    static Quarrix::Immortal<Syslog> state;
    return *state;
}

void setIdentity(const char* ident, int options) {
    const std::lock_guard lock(syslogState().mutex);
    // Only the pointer is kept, as with the real openlog(), so the caller's text must stay alive
    // until the next change.
    syslogState().ident = ident != nullptr ? ident : "";
    syslogState().options = options;
}

void record(int priority, const char* format, va_list arguments) {
    // Longer messages are cut to 8191 characters. Formatting is done before the lock is taken.
    char text[8192];
    std::vsnprintf(text, sizeof text, format, arguments);
    const std::lock_guard lock(syslogState().mutex);
    syslogState().lines.push_back({syslogState().ident, priority, text});
}

/// Of the files here, only binary logs are created executable.
bool isBinaryLog(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && (status.st_mode & S_IXUSR) != 0;
}

std::atomic<size_t> writeChunk{0};
std::atomic<int> writeError{0};
thread_local bool interruptNextWrite = false;
thread_local bool outOfMemory = false;

}  // namespace

std::vector<SyslogLine> takeSyslog() {
    const std::lock_guard lock(syslogState().mutex);
    // Taking the lines also empties the list, so the next call returns only what was logged since.
    return std::exchange(syslogState().lines, {});
}

int syslogOptions() {
    const std::lock_guard lock(syslogState().mutex);
    return syslogState().options;
}

// Zero switches a fault off. The values hold for all threads, and the destructor sets zero instead
// of earlier values, so two of these objects must not overlap.
FaultyWrites::FaultyWrites(size_t chunk, int error) {
    writeChunk = chunk;
    writeError = error;
}

FaultyWrites::~FaultyWrites() {
    writeChunk = 0;
    writeError = 0;
}

NoMemory::NoMemory() {
    outOfMemory = true;
}

NoMemory::~NoMemory() {
    outOfMemory = false;
}

}  // namespace Testing

extern "C" {

void openlog(const char* ident, int options, int facility) {
    // Options go into the upper half and the facility into the lower: LOG_PID (1) with LOG_USER
    // (8) gives 0x10008.
    Testing::setIdentity(ident, options << 16 | facility);
}

void closelog() {
    Testing::setIdentity(nullptr, 0);
}

void syslog(int priority, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Testing::record(priority, format, arguments);
    va_end(arguments);
}

/// What syslog() turns into under _FORTIFY_SOURCE.
void __syslog_chk(int priority, int /*flag*/, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Testing::record(priority, format, arguments);
    va_end(arguments);
}

ssize_t write(int fd, const void* data, size_t size) {
    using namespace Testing;
    // Failing outright hits binary logs alone, while the short writes below reach every descriptor
    // above stderr. The test's own output passes in both cases.
    if (const int error = writeError; error != 0 && fd > STDERR_FILENO && isBinaryLog(fd)) {
        errno = error;
        return -1;
    }
    if (const size_t chunk = writeChunk; chunk != 0 && fd > STDERR_FILENO) {
        // Flips the flag and tests its old value, so every second call of a thread is interrupted.
        // With chunks of 4, ten bytes go out as 4, EINTR, 4, EINTR, 2.
        if (std::exchange(interruptNextWrite, !interruptNextWrite)) {
            errno = EINTR;
            return -1;
        }
        size = std::min(size, chunk);
    }
    // Goes straight to the kernel, because calling write() would end up here again.
    return ::syscall(SYS_write, fd, data, size);
}

}  // extern "C"

// Inlining would show the compiler a free() of what new gave.
[[gnu::noinline]] void* operator new(size_t size, const std::nothrow_t&) noexcept {
    // The flag is thread-local, so other threads can still allocate while one is being starved.
    return Testing::outOfMemory ? nullptr : std::malloc(size);
}

[[gnu::noinline]] void* operator new(size_t size) {
    // Going through the form above lets a simulated shortage reach ordinary new as well, which has
    // to throw instead of returning null.
    void* memory = operator new(size, std::nothrow);
    return memory != nullptr ? memory : throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
    // Both forms of new take their memory from malloc(), so free() is its proper counterpart.
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
