/*
 * Opens and writes the successive files behind the logs. setUp() stores the settings, open()
 * replaces the current file and restarts its byte count, and append() adds to that count, which
 * needsRoll() compares with the limit.
 */
#include "qxapi/Backend/Logging/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace Quarrix {

LogFile::~LogFile() = default;

std::string LogFile::getLogFilename(const std::string& basename, const std::string& ext, Timestamp_t time) {
    char stamp[32];
    TimeUtil::formatString(time, stamp, sizeof stamp, true, false, '\0', '.', ',', true);
    return basename + '.' + stamp + ext;
}

void LogFile::setUp(const std::string& basename, size_t maxFileSize, bool rollover, bool enable) {
    _basename = basename;
    // From KiB to bytes: 1024 becomes 1048576, which is also the member's initial value.
    _maxFileSize = maxFileSize * 1024;
    _rollover = rollover;
    _enable = enable;
}

void LogFile::announceRoll() const {
    for (LogEventHandler* handler : _handlers) {
        handler->onLogEvent(LogEventHandler::EVENT_ROLLED);
    }
}

bool LogFile::open(std::string filename, int flags, mode_t mode) {
    _filename = std::move(filename);
    _currFileSize = 0;
    _fd.reset(::open(_filename.c_str(), flags | O_CREAT | O_CLOEXEC, mode));
    return static_cast<bool>(_fd);
}

bool LogFile::append(const char* data, size_t size) {
    // Counted even with no file open, so a log that cannot write can still reach its roll limit.
    _currFileSize += size;
    while (_fd && size != 0) {
        const ssize_t written = ::write(_fd.get(), data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<size_t>(written);
        } else if (written == 0 || errno != EINTR) {
            // EINTR does not get here, as the loop repeats the call. A write of 0 bytes sets no
            // errno, so EIO stands for it.
            errno = written == 0 ? EIO : errno;
            _fd.reset();
            return false;
        }
    }
    return true;
}

}  // namespace Quarrix
