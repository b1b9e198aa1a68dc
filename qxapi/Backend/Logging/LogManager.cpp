/*
 * Holds the single LogManager and forwards its calls to a LogManagerImpl, which does the work.
 * initialize() publishes the instance and has LateInit bind the loggers that source files
 * registered; finalize() stops the writer and then undoes this. Neither takes a lock, so calls to
 * them must not overlap.
 */
#include "qxapi/Backend/Logging/LogManager.h"

#include "qxapi/Backend/Common/TableFormatter.h"
#include "qxapi/Backend/Logging/LateInit.h"
#include "qxapi/Backend/Logging/LogManagerImpl.h"

namespace Quarrix {

std::atomic<LogManager*> LogManager::_instance{nullptr};

AutoLogRegister::AutoLogRegister(LoggerPtr* loggerRef, const char* name, LogLevel::Type level) {
    LogManager::registerComponent(loggerRef, name, level);
}

void LogManager::initialize() {
    if (instance() == nullptr) {
        // Set before LateInit runs, so code reached from there already finds instance().
        _instance = new LogManager;
        LateInit::initialize(*instance());
    }
}

void LogManager::finalize() {
    if (LogManager* manager = instance()) {
        // The writer goes first: it needs the loggers to report what fails among the last lines.
        manager->_logManagerImpl->deactivate();
        // Runs while the manager still exists, since deleting it destroys the loggers that the
        // registered pointers refer to.
        LateInit::finalize();
        _instance = nullptr;
        delete manager;
    }
}

void LogManager::registerComponent(LoggerPtr* loggerRef, const char* name, LogLevel::Type level) {
    // Needs no instance, as AutoLogRegister objects at namespace scope can be constructed before
    // initialize().
    LateInit::add({loggerRef, name, level});
}

LogManager::LogManager() : _logManagerImpl(std::make_unique<LogManagerImpl>()) {}

LogManager::~LogManager() = default;

void LogManager::configure(const std::string& logDir, const std::string& basename, unsigned bmaxFileSize,
                           unsigned syncSize, bool brollover, bool benable, unsigned amaxFileSize,
                           bool arollover, bool aenable, bool syslogEnable, unsigned maxBufferedEntries,
                           long flushTimeout, const std::string& profile) {
    // Filled by position: in each file's group the switch comes before the size, unlike in the
    // parameter list, and swapped bools would still compile.
    _logManagerImpl->configure({logDir,
                                basename,
                                {benable, bmaxFileSize, brollover},
                                {aenable, amaxFileSize, arollover},
                                syncSize,
                                syslogEnable,
                                maxBufferedEntries,
                                flushTimeout,
                                profile});
}

void LogManager::setLogLevel(LogLevel::Type level) {
    _logManagerImpl->setLogLevel(level);
}

Logger* LogManager::getLog(const std::string& name, LogLevel::Type /*level*/) {
    return _logManagerImpl->getLog(name);
}

void LogManager::registerHandler(LogEventHandler& handler) {
    _logManagerImpl->registerHandler(handler);
}

void LogManager::setAffinity(const cpu_set_t& set) {
    _logManagerImpl->setAffinity(set);
}

void LogManager::flush() {
    _logManagerImpl->flush(false);
}

void LogManager::flushAndWait() {
    // Sends no order to the writer, unlike flush(): it hands over the main thread's batch and
    // calls flush() on both logs itself.
    _logManagerImpl->flush(true);
}

void LogManager::rollLogs() {
    // With false the order travels through the queue, so the files change on the writer thread and
    // not on the caller's.
    _logManagerImpl->rollLogs(false);
}

std::string LogManager::getProviderName() const {
    return "LogManager";
}

int LogManager::getPageMask() const {
    return PAGE_DEBUG;
}

void LogManager::dumpDebug(std::ostream& os) {
    _logManagerImpl->lastErrors().toHTML(os);
    TableFormatter table;
    _logManagerImpl->dump(table);
    table.toHTML(os);
}

}  // namespace Quarrix
