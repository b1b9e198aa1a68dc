#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "qxapi/Backend/Common/FastOStream.h"
#include "qxapi/Backend/Logging/Logger.h"

namespace Quarrix {

/// The room for a line that is echoed to the console. The logs take less; see LogEntry.
inline constexpr size_t QX_LOG_MAXBUF = 262144;

/// The CRITICAL, ERROR and WARN lines of the macros so far, whether anybody took them or not.
extern std::atomic<int> gNumErrorsLogged;

/// The line that a logging macro is writing; the destructor sends it off.
///
/// The text is formatted once, straight into the log entry, so a line needs neither a copy nor a buffer on
/// the stack. Only a line for the console has a buffer of its own, on the heap.
class LogLine {
public:
    /// Counts the line, and says whether it is worth constructing.
    QX_INLINE static bool announce(LogLevel::Type level) {
        if (isTrouble(level)) {
            gNumErrorsLogged.fetch_add(1, std::memory_order_relaxed);
        }
        return level < LogLevel::LOGDEBUG && QX_UNLIKELY(LogFilter::anyPasses(level));
    }

    /// `logger` is null while it is not bound. A null `consoleTag` stands for the level's own.
    /// errno keeps its value, for the text to quote.
    LogLine(Logger* logger, LogLevel::Type level, const char* consoleTag, const char* filename, int lineno,
            const char* function) noexcept;
    ~LogLine();

    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    /// Whether the logger or the console takes the line.
    explicit operator bool() const { return _logger != nullptr || _echo != nullptr; }

    FastOStream& text() { return _text; }

    /// As the attaching forms of Logger::log().
    void attach(const ShpMessage& shpMsg) noexcept;
    void attach(ShpMessage& shpMsg, bool deleteDummy) noexcept;

    /// Logger::log() for a logger that may not be bound.
    static void submit(Logger* logger, LogEntry* entry) noexcept;

private:
    [[gnu::cold]] void beginEcho(const char* tag, const char* filename, int lineno) noexcept;
    [[gnu::cold]] void finishEcho() noexcept;

    Logger* _logger = nullptr;      // null unless it takes the line
    LogEntry* _entry = nullptr;     // also null if memory has run out
    std::unique_ptr<char[]> _echo;  // the place and the tag, then the text
    FastOStream _text{nullptr, nullptr};
};

}  // namespace Quarrix
