#pragma once

#include <cstddef>
#include <string>
#include <vector>

// This program defines openlog(), syslog(), closelog(), write() and operator new itself, and the dynamic
// linker binds the library's calls to those definitions.

namespace Testing {

struct SyslogLine {
    std::string ident;  ///< read through the pointer that openlog() was given; empty while syslog is closed
    int priority;
    std::string text;
};

/// What has been sent to syslog since the last call.
std::vector<SyslogLine> takeSyslog();

/// The options of openlog() in the high 16 bits and its facility in the low ones; 0 while syslog is closed.
int syslogOptions();

/// While it lives, writes to anything but the standard streams go wrong.
struct FaultyWrites {
    /// Every other call is interrupted, and the rest take at most `chunk` bytes.
    static FaultyWrites piecemeal(size_t chunk) { return {chunk, 0}; }

    /// Calls for a binary log fail with `error`.
    static FaultyWrites failing(int error) { return {0, error}; }

    FaultyWrites(size_t chunk, int error);
    ~FaultyWrites();
};

/// While it lives, operator new fails on this thread.
struct NoMemory {
    NoMemory();
    ~NoMemory();
};

}  // namespace Testing
