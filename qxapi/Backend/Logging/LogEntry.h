#pragma once

#include <pthread.h>

#include <cstddef>

#include "qxapi/Backend/Common/TimeUtil.h"
#include "qxapi/Backend/LockFree/AtomicallyPooled.h"
#include "qxapi/Backend/Messaging/QXMessaging/Message.h"
#include "qxapi/generated/QXProtocol/LogLevel.h"

namespace Quarrix {

inline constexpr size_t QX_LBQ_LOG_ENTRY_DESCRIPTION_SIZE = 16384;

/// One log line on its way to the writer thread, which deletes it. The three names are not copied, and must
/// stay valid until then.
struct LogEntry : AtomicallyPooled<LogEntry> {
    /// The `lineno` of an entry that is not written, but given to the AsyncProcessor of this key.
    static constexpr int ASYNC_COMMAND = -1;

    LogEntry() noexcept { description[0] = '\0'; }

    Timestamp_t timestamp = 0;
    pthread_t threadid = 0;
    LogLevel::Type level = LogLevel::LOGMESSAGE;
    int lineno = 0;
    const char* logger = nullptr;
    const char* filename = nullptr;
    const char* function = nullptr;

    /// Optional. Nobody may change the message once the entry is queued.
    ShpMessage shpMsg;

    /// Ends at its NUL. It comes last so that a short line stays within the entry's first cache lines.
    char description[QX_LBQ_LOG_ENTRY_DESCRIPTION_SIZE];
};

/// Orders to the writer thread, which knows them by their address. They are never changed or deleted.
extern LogEntry ENTRY_FLUSH;
extern LogEntry ENTRY_ROLL;
extern LogEntry ENTRY_STOP;

/// Stands in for an entry that could not be allocated.
extern LogEntry ENTRY_BADALLOC;

/// Deletes an entry, unless it is one of the four above.
void discard(LogEntry* entry) noexcept;

/// Whether the level is CRITICAL, ERROR or WARN.
constexpr bool isTrouble(LogLevel::Type level) {
    return level >= LogLevel::LOGCRITICAL && level <= LogLevel::LOGWARN;
}

}  // namespace Quarrix
