/*
 * Fills in log entries and hands them to LogManagerImpl::schedule(), which owns them from then on.
 * The overloads that take a text get their entry from newEntry() and pass it to the one that
 * queues it. An entry points to the logger's name instead of copying it, so a Logger must outlive
 * its queued entries.
 */
#include "qxapi/Backend/Logging/Logger.h"

#include <cstring>
#include <new>
#include <utility>

#include "qxapi/Backend/Logging/LogManagerImpl.h"

namespace Quarrix {

Logger::Logger(LogManagerImpl* logManager, std::string name, LogLevel::Type level)
    : _logManager(logManager), _name(std::move(name)), _filter(level) {}

Logger::~Logger() {
    disable();
}

void Logger::log(LogLevel::Type level, const char* filename, int lineno, const char* function,
                 const char* description) noexcept {
    log(level, filename, lineno, function, description, ShpMessage());
}

void Logger::log(LogLevel::Type level, const char* filename, int lineno, const char* function,
                 const char* description, const ShpMessage& shpMsg) noexcept {
    ShpMessage reference = shpMsg;
    log(level, filename, lineno, function, description, reference, true);
}

void Logger::log(LogLevel::Type level, const char* filename, int lineno, const char* function,
                 const char* description, ShpMessage& shpMsg, bool /*deleteDummy*/) noexcept {
    // Moved out before the entry is made, so that the caller's reference is emptied even when
    // memory has run out.
    ShpMessage taken = std::move(shpMsg);
    if (LogEntry* entry = newEntry(level, filename, lineno, function)) {
        if (description != nullptr) {
            // Appending relies on allocateEntry() giving an empty text. Unlike strncpy, it does
            // not fill the rest of the large array with zeros, and it still ends the text with a
            // NUL.
            std::strncat(entry->description, description, sizeof entry->description - 1);
        }
        entry->shpMsg = std::move(taken);
        log(entry);
    }
}

void Logger::log(LogEntry* entry) noexcept {
    if (entry != nullptr) {
        _logManager->schedule(entry);
    }
}

LogEntry* Logger::newEntry(LogLevel::Type level, const char* filename, int lineno,
                           const char* function) noexcept {
    try {
        LogEntry* entry = _logManager->allocateEntry();
        entry->timestamp = TimeUtil::now();
        entry->level = level;
        entry->lineno = lineno;
        entry->logger = _name.c_str();
        entry->filename = filename;
        entry->function = function;
        return entry;
    } catch (const std::bad_alloc&) {
        // This entry exists already, so reporting the shortage needs no new one.
        log(&ENTRY_BADALLOC);
        return nullptr;
    }
}

}  // namespace Quarrix
