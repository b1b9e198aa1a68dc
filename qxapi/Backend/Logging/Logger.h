#pragma once

#include <string>

#include "qxapi/Backend/Logging/LogEntry.h"
#include "qxapi/Backend/Logging/LogFilter.h"

namespace Quarrix {

class LogManagerImpl;

/// The log of one component, from LogManager::getLog(). Most code reaches it through the macros.
///
/// Any thread may call any operation, under any lock of its own. A call only queues an entry: it never waits
/// for output and never fails. When memory has run out, the line is dropped and the event handlers are told.
class Logger {
public:
    /// Starts disabled.
    Logger(LogManagerImpl* logManager, std::string name, LogLevel::Type level);
    virtual ~Logger();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void enable() { _filter.setEnabled(true); }
    void disable() { _filter.setEnabled(false); }

    /// `level` is the most verbose one that passes.
    void setLevel(LogLevel::Type level) { _filter.setLevel(level); }

    bool isEnabled(LogLevel::Type level) const { return _filter.passes(level); }
    bool isMessageEnabled() const { return isEnabled(LogLevel::LOGMESSAGE); }
    bool isCriticalEnabled() const { return isEnabled(LogLevel::LOGCRITICAL); }
    bool isErrorEnabled() const { return isEnabled(LogLevel::LOGERROR); }
    bool isWarnEnabled() const { return isEnabled(LogLevel::LOGWARN); }
    bool isInfoEnabled() const { return isEnabled(LogLevel::LOGINFO); }
    bool isTraceEnabled() const { return isEnabled(LogLevel::LOGTRACE); }

    /// Queues a line, enabled or not. The first 16383 characters of `description` are copied; `filename` and
    /// `function` are not, and should be literals. Each may be null.
    void log(LogLevel::Type level, const char* filename, int lineno, const char* function,
             const char* description) noexcept;

    /// Also attaches a message, which must not change from now on.
    void log(LogLevel::Type level, const char* filename, int lineno, const char* function,
             const char* description, const ShpMessage& shpMsg) noexcept;

    /// Takes the caller's reference over, and leaves `shpMsg` empty whatever `deleteDummy` says.
    void log(LogLevel::Type level, const char* filename, int lineno, const char* function,
             const char* description, ShpMessage& shpMsg, bool deleteDummy) noexcept;

    /// Takes over an entry that the caller has made with `new` or newEntry() and filled in. A null entry, as
    /// newEntry() gives when memory has run out, is ignored.
    void log(LogEntry* entry) noexcept;

    /// An entry of this logger, this thread and this moment, without a text yet. It is the caller's until it
    /// goes to log().
    /// @return null if memory has run out, which the event handlers have then been told.
    LogEntry* newEntry(LogLevel::Type level, const char* filename, int lineno, const char* function) noexcept;

private:
    LogManagerImpl* _logManager;
    std::string _name;
    LogFilter _filter;
};

using LoggerPtr = Logger*;

}  // namespace Quarrix
