/*
 * Appends text to a log file and moves on to another when the size check calls for it. configure()
 * comes first, as it sets the name that openFile() builds on. After that, write() checks for a
 * roll before it appends, so that one call's bytes go to one file. Its exceptions end on standard
 * error, not with the caller.
 */
#include "qxapi/Backend/Logging/AsciiLog.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>

namespace Quarrix {
namespace {

// A negative size counts as 0; cast as it is, -1 would become the largest size_t.
size_t byteCount(int size) {
    return static_cast<size_t>(std::max(size, 0));
}

}  // namespace

bool AsciiLog::configure(const std::string& basename, unsigned maxFileSize, bool rollover, bool enable) {
    setUp(basename, maxFileSize, rollover, enable);
    if (!openFile()) {
        std::cerr << "Error: Failed to open log file '" << _filename << "'.\n";
        std::exit(1);
    }
    return true;
}

void AsciiLog::write(const char* data, int size) {
    if (!_enable) {
        return;
    }
    try {
        if (needsRoll(byteCount(size))) {
            roll();
        }
        writeNoRoll(data, size);
    } catch (const std::exception&) {
        std::cerr << "Failed to write to the log file\n";
    }
}

void AsciiLog::writeNoRoll(const char* data, int size) {
    append(data, byteCount(size));
}

void AsciiLog::roll() {
    if (!openFile()) {
        std::cerr << "Failed to open log file: " << _filename << '\n';
    }
    announceRoll();
}

void AsciiLog::close() {
    _fd.reset();
    _enable = false;
}

bool AsciiLog::openFile() {
    _fd.reset();
    return open(getLogFilename(_basename, ".txt"), O_WRONLY | O_APPEND, 0666);
}

}  // namespace Quarrix
