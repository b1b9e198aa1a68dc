/*
 * Counts starts and stops so that only the outermost pair acts; LogEntry is set up first and torn
 * down last, because the manager's spare ring deletes entries when destroyed.
 */
#include "qxapi/Backend/Logging/LoggingInit.h"

#include "qxapi/Backend/Logging/LogManager.h"

namespace Quarrix {
namespace {

constexpr size_t MAX_IDLE_ENTRIES = 16384;

}  // namespace

int LoggingInit::_initialized = 0;

void LoggingInit::initialize() {
    if (_initialized++ != 0) {
        return;
    }
    LogEntry::initialize(MAX_IDLE_ENTRIES);
    LogManager::initialize();
}

void LoggingInit::finalize() {
    if (_initialized == 0 || --_initialized != 0) {
        return;
    }
    LogManager::finalize();
    LogEntry::finalize();
}

}  // namespace Quarrix
