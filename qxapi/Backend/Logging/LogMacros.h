#pragma once

#include "qxapi/Backend/Logging/LogLine.h"

namespace Quarrix {

/// Registers a source file's logger as the program loads; see LogManager::registerComponent().
struct AutoLogRegister {
    AutoLogRegister(LoggerPtr* loggerRef, const char* name, LogLevel::Type level);
};

}  // namespace Quarrix

/// Gives a source file its logger, under the component `name`, a string literal. It stands once, at namespace
/// scope, above the file's log lines.
#define QX_LOG_DECLARE_LOGGER(name)                                                 \
    static ::Quarrix::LoggerPtr QX_LOG_LOGGER = nullptr;                            \
    static const ::Quarrix::AutoLogRegister qxAutoLogRegister(&QX_LOG_LOGGER, name, \
                                                              ::Quarrix::LogLevel::LOGDEBUG)

/// The file's Logger*, which is null before start-up and after shut-down. The macros then log nothing.
#define QX_LOG_LOGGER __logger

/// Each logs `strexpr`, a chain of what a FastOStream takes: QX_LOG_INFO("order " << id << " sent").
/// The chain is evaluated once if the logger or the console takes the line, and otherwise not at all.
#define QX_LOG_CRITICAL(strexpr) QX_LOG(::Quarrix::LogLevel::LOGCRITICAL, strexpr)
#define QX_LOG_ERROR(strexpr) QX_LOG(::Quarrix::LogLevel::LOGERROR, strexpr)
#define QX_LOG_WARN(strexpr) QX_LOG(::Quarrix::LogLevel::LOGWARN, strexpr)
#define QX_LOG_INFO(strexpr) QX_LOG(::Quarrix::LogLevel::LOGINFO, strexpr)
#define QX_LOG_TRACE(strexpr) QX_LOG(::Quarrix::LogLevel::LOGTRACE, strexpr)

/// As the macro of `level`, which need not be a constant.
#define QX_LOG(level, strexpr) QX_LOG_LINE(level, nullptr, qxLogLine.text() << strexpr)

/// Logs the `len` characters at `strexpr`.
#define QX_LOG_INFON(strexpr, len) \
    QX_LOG_LINE(::Quarrix::LogLevel::LOGINFO, ":INFON:", qxLogLine.text().write(strexpr, len))

/// Debug lines are compiled out.
#define QX_LOG_DEBUG(strexpr) static_cast<void>(0)
#define QX_LOG_DEBUGN(strexpr, len) static_cast<void>(0)

/// QX_LOG_MESSAGE(strexpr, msg) logs a text, which may be "", with a ShpMessage attached. It is never echoed.
/// With a third argument, or as QX_LOG_AND_DELETE, an enabled logger takes the reference and empties `msg`.
#define QX_LOG_MESSAGE(strexpr, ...)                                                   \
    QX_LOG_LINE(::Quarrix::LogLevel::LOGMESSAGE, nullptr, qxLogLine.text() << strexpr; \
                qxLogLine.attach(__VA_ARGS__))
#define QX_LOG_AND_DELETE(strexpr, msg) QX_LOG_MESSAGE(strexpr, msg, true)

/// Hands over a LogEntry that the caller has made with `new` or Logger::newEntry() and filled in, whatever
/// the logger's level. Null is ignored.
#define QX_LOG_ENTRY(entry) ::Quarrix::LogLine::submit(QX_LOG_BOUND_LOGGER, entry)

// The two macros below only serve those above.

#define QX_LOG_BOUND_LOGGER __atomic_load_n(&QX_LOG_LOGGER, __ATOMIC_ACQUIRE)

#define QX_LOG_LINE(level, consoleTag, ...)                                                               \
    do {                                                                                                  \
        const ::Quarrix::LogLevel::Type qxLogLevel = (level);                                             \
        if (::Quarrix::LogLine::announce(qxLogLevel)) {                                                   \
            ::Quarrix::LogLine qxLogLine(QX_LOG_BOUND_LOGGER, qxLogLevel, consoleTag, __FILE__, __LINE__, \
                                         __func__);                                                       \
            if (qxLogLine) {                                                                              \
                __VA_ARGS__;                                                                              \
            }                                                                                             \
        }                                                                                                 \
    } while (false)
