#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "qxapi/Backend/Common/FileDescriptor.h"
#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/Backend/Logging/LogEventHandler.h"

namespace Quarrix {

/// What the text log and the binary log share: a series of files, each named after the second in which it
/// was opened. A log starts disabled, and one thread at a time may use it.
class LogFile {
public:
    virtual ~LogFile();

    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    /// `basename`, then ".2023-11-14.221320", then `ext`.
    static std::string getLogFilename(const std::string& basename, const std::string& ext,
                                      Timestamp_t time = TimeUtil::now());

    bool isEnabled() const { return _enable; }

    /// The bytes given to the current file since it was opened, those that could not be written included.
    size_t getCurrentFileSize() const { return _currFileSize; }
    const std::string& getCurrentFileName() const { return _filename; }

    /// The handler hears of every roll, and must outlive the log.
    void registerHandler(LogEventHandler& handler) { _handlers.push_back(&handler); }

    /// Every write goes straight to the system, so nothing is ever left to flush. Any thread may call it.
    void flush() {}

protected:
    LogFile() = default;

    /// `maxFileSize` is in KiB.
    void setUp(const std::string& basename, size_t maxFileSize, bool rollover, bool enable);

    bool needsRoll(size_t size) const { return _rollover && _currFileSize + size >= _maxFileSize; }
    void announceRoll() const;

    /// Makes `filename` the current file, open or not.
    /// @return false, with errno set, if it cannot be opened.
    bool open(std::string filename, int flags, mode_t mode);

    /// Counts the bytes and, if a file is open, writes them all, in as many calls as that takes.
    /// @return false, with errno set, if that fails. The file is then closed, so nothing follows a torn
    /// record.
    bool append(const char* data, size_t size);

    std::string _basename;
    std::string _filename;
    bool _enable = false;
    FileDescriptor _fd;

private:
    size_t _maxFileSize = 1 << 20;
    size_t _currFileSize = 0;
    bool _rollover = true;
    LogEventHandlers _handlers;
};

}  // namespace Quarrix
