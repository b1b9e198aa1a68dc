/*
 * Defines the shared marker entries and a delete that spares them, telling them apart by address
 * alone.
 */
#include "qxapi/Backend/Logging/LogEntry.h"

namespace Quarrix {

LogEntry ENTRY_FLUSH;
LogEntry ENTRY_ROLL;
LogEntry ENTRY_STOP;
LogEntry ENTRY_BADALLOC;

void discard(LogEntry* entry) noexcept {
    if (entry != &ENTRY_FLUSH && entry != &ENTRY_ROLL && entry != &ENTRY_STOP && entry != &ENTRY_BADALLOC) {
        delete entry;
    }
}

}  // namespace Quarrix
