/*
 * Turns one macro's text into a queued log entry, a line on standard error, or both. The
 * constructor decides who takes the line and points _text at the right buffer; the macro then
 * streams into it, and the destructor echoes the text and passes the entry to the logger.
 */
#include "qxapi/Backend/Logging/LogLine.h"

#include <cerrno>
#include <iostream>
#include <iterator>
#include <new>
#include <utility>

namespace Quarrix {
namespace {

constexpr const char* CONSOLE_TAGS[] = {nullptr, ":CRIT:", ":ERROR:", ":WARN:", ":INFO:", ":TRACE:"};

bool isEchoed(LogLevel::Type level) {
    // The constructor uses a level as an index into CONSOLE_TAGS only after this range test.
    return gConsoleFilter.passes(level) && level >= LogLevel::LOGCRITICAL && level <= LogLevel::LOGTRACE;
}

}  // namespace

// Every thread may write it, so it keeps away from what they all read.
alignas(CACHE_LINE_SIZE) std::atomic<int> gNumErrorsLogged{0};

LogLine::LogLine(Logger* logger, LogLevel::Type level, const char* consoleTag, const char* filename,
                 int lineno, const char* function) noexcept {
    const int callersError = errno;
    if (logger != nullptr && logger->isEnabled(level)) {
        _logger = logger;
        _entry = logger->newEntry(level, filename, lineno, function);
    }
    if (_entry != nullptr) {
        _text.init(std::begin(_entry->description), std::end(_entry->description));
    }
    // Comes second because beginEcho() points _text away from the entry, to the space after the
    // place and tag.
    if (QX_UNLIKELY(isEchoed(level))) {
        beginEcho(consoleTag != nullptr ? consoleTag : CONSOLE_TAGS[level], filename, lineno);
    }
    errno = callersError;
}

LogLine::~LogLine() {
    if (QX_UNLIKELY(_echo != nullptr)) {
        // Must precede the hand-over, since it copies the text from the echo buffer into the
        // entry. Once log() has the entry, the writer may delete it.
        finishEcho();
    }
    if (_entry != nullptr) {
        _text.ends();
        _logger->log(_entry);
    }
}

void LogLine::attach(const ShpMessage& shpMsg) noexcept {
    if (_entry != nullptr) {
        _entry->shpMsg = shpMsg;
    }
}

void LogLine::attach(ShpMessage& shpMsg, bool /*deleteDummy*/) noexcept {
    // Empties the caller's reference even if no entry could be allocated; the reference is then
    // dropped on return.
    ShpMessage taken = std::move(shpMsg);
    if (_entry != nullptr) {
        _entry->shpMsg = std::move(taken);
    }
}

void LogLine::submit(Logger* logger, LogEntry* entry) noexcept {
    if (logger != nullptr) {
        logger->log(entry);
    } else {
        discard(entry);
    }
}

void LogLine::beginEcho(const char* tag, const char* filename, int lineno) noexcept {
    _echo.reset(new (std::nothrow) char[QX_LOG_MAXBUF]);
    if (_echo != nullptr) {
        FastOStream place(_echo.get(), _echo.get() + QX_LOG_MAXBUF - 1);  // the last byte is the newline's
        place << filename << ':' << lineno << tag;
        _text.init(place.current(), place.end());
    }
}

void LogLine::finishEcho() noexcept {
    // Cut at the first NUL, if there is one, because the entry's description ends there too.
    const std::string_view text(_text.begin(), ::strnlen(_text.begin(), _text.size()));
    char* const newline = _text.begin() + text.size();
    *newline = '\n';
    std::cerr.write(_echo.get(), newline + 1 - _echo.get());
    if (_entry != nullptr) {
        _text.init(std::begin(_entry->description), std::end(_entry->description));
        _text << text;
    }
}

}  // namespace Quarrix
