/*
 * Connects the loggers to the writer thread and its outputs. schedule() feeds entries into _logq,
 * and orders to flush or roll take the same way, so they keep their place among the lines.
 * configure() stops the writer, exchanges the outputs and starts a new one; deactivate() only
 * takes things down. _mutex guards the logger map, the level and enabled state for new loggers,
 * and the handler list.
 */
#include "qxapi/Backend/Logging/LogManagerImpl.h"

#include <syslog.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <utility>

#include <boost/thread/thread_only.hpp>

#include "qxapi/Backend/Common/PathUtils.h"
#include "qxapi/Backend/Common/TableFormatter.h"

namespace Quarrix {
namespace {

constexpr int DEFAULT_BATCH_SIZE = 128;

void warnOfMissingTimeZone() {
    if (std::getenv("TZ") == nullptr) {
        std::cerr << "Please set env var TZ.  It saves logger from having to look up timezone for log entry "
                     "(see 'man 3 tzset').\n";
    }
}

}  // namespace

LogManagerImpl::LogManagerImpl() : _logq(DEFAULT_BATCH_SIZE, TimeUtil::ONE_MSEC) {}

LogManagerImpl::~LogManagerImpl() {
    deactivate();
    // flush() would do nothing if this ran on any thread but the main one. The writer is stopped
    // by now, so the loop can drain the queue; discard() spares orders that are still in it.
    _logq.collectBatch();
    for (LogEntry* entry = nullptr; _logq.tryPop(entry);) {
        discard(entry);
    }
}

void LogManagerImpl::configure(const Settings& settings) {
    // Comes first because it may throw: a value above INT_MAX turns negative in the cast,
    // 4294967295 into -1, and the exception then leaves the writer and the files as they were.
    _logq.configure(static_cast<int>(settings.maxBufferedEntries), settings.flushTimeout);

    // Loggers that are enabled stay so: what they log from here on waits for the next writer.
    stopWriter();
    try {
        closeOutputs();
        openOutputs(settings);
        warnOfMissingTimeZone();
        if (settings.syslogEnable || settings.text.enable || settings.binary.enable) {
            startWriter();
        } else {
            std::cout << "WARNING: All logs are disabled; running without a logger thread." << std::endl;
        }
    } catch (...) {
        // With no writer, enabled loggers would go on filling a queue that nobody empties.
        enableLoggers(false);
        throw;
    }
    enableLoggers(_thread != nullptr);
}

void LogManagerImpl::deactivate() {
    stopWriter();
    enableLoggers(false);
    closeOutputs();
}

void LogManagerImpl::openOutputs(const Settings& settings) {
    _profile = settings.profile;
    _syslogEnabled = settings.syslogEnable;
    // Whatever the switch says: the queue alarms go to syslog regardless.
    ::openlog(_progname.emplace(settings.basename).c_str(), LOG_PID | LOG_NDELAY, LOG_LOCAL6);

    const std::string basePath =
        path_to_string(boost::filesystem::path(settings.logDir) / settings.basename, false);
    if (const FileSettings& file = settings.binary; file.enable) {
        _binlog.configure(basePath, file.maxFileSize, settings.syncSize, file.rollover, true, true);
    }
    if (const FileSettings& file = settings.text; file.enable) {
        _asciilog.configure(basePath, file.maxFileSize, file.rollover, true);
    }
}

void LogManagerImpl::closeOutputs() {
    _asciilog.close();
    _binlog.close();
    // openlog() keeps the pointer to the name, not a copy, so the string must live until
    // closelog() has run. An empty _progname means that there is nothing to close.
    if (_progname) {
        ::closelog();
        _progname.reset();
    }
}

void LogManagerImpl::enableLoggers(bool enable) {
    const std::lock_guard lock(_mutex);
    // Remembered for getLog(), so that a logger created later starts in the same state as the
    // others.
    _loggersEnabled = enable;
    for (const auto& [name, logger] : _logMap) {
        enable ? logger->enable() : logger->disable();
    }
}

void LogManagerImpl::setLogLevel(LogLevel::Type level) {
    const std::lock_guard lock(_mutex);
    _logLevel = level;
    for (const auto& [name, logger] : _logMap) {
        logger->setLevel(level);
    }
}

Logger* LogManagerImpl::getLog(const std::string& name) {
    const std::lock_guard lock(_mutex);
    auto found = _logMap.find(name);
    if (found == _logMap.end()) {
        found = _logMap.emplace(name, std::make_unique<Logger>(this, name, _logLevel)).first;
        if (_loggersEnabled) {
            found->second->enable();
        }
    }
    return found->second.get();
}

void LogManagerImpl::registerHandler(LogEventHandler& handler) {
    const std::lock_guard lock(_mutex);
    _handlers.push_back(&handler);
    _binlog.registerHandler(handler);
    _asciilog.registerHandler(handler);
}

void LogManagerImpl::schedule(LogEntry* entry) noexcept {
    if (QX_LIKELY(entry != &ENTRY_BADALLOC)) {
        try {
            _logq.push(entry);
            return;
        } catch (const std::bad_alloc&) {
            // push() did not queue the entry, so it must be deleted here.
            discard(entry);
        }
    }
    reportBadAlloc();
}

void LogManagerImpl::reportBadAlloc() noexcept {
    // A handler that logs the event is likely to run out of memory in turn.
    static thread_local bool reporting = false;
    // A nested call gets true from exchange() and returns before it would lock _mutex again. The
    // flag is per thread, so other threads still report their own losses.
    if (std::exchange(reporting, true)) {
        return;
    }
    const std::lock_guard lock(_mutex);
    for (LogEventHandler* handler : _handlers) {
        handler->onLogEvent(LogEventHandler::EVENT_BADALLOC);
    }
    reporting = false;
}

void LogManagerImpl::flush(bool immediate) {
    if (!immediate) {
        sendOrder(ENTRY_FLUSH);
        return;
    }
    _logq.flush();
    _binlog.flush();
    _asciilog.flush();
}

void LogManagerImpl::rollLogs(bool immediate) {
    if (!immediate) {
        sendOrder(ENTRY_ROLL);
        return;
    }
    // One thread at a time may use a log, so this branch must not run while another thread is
    // writing.
    if (_binlog.isEnabled()) {
        _binlog.roll();
    }
    if (_asciilog.isEnabled()) {
        _asciilog.roll();
    }
}

void LogManagerImpl::sendOrder(LogEntry& order) {
    // On the main thread the order may stay in the batch behind earlier lines, and flush() then
    // sends them together. On other threads push() queues it directly and flush() does nothing.
    _logq.push(&order);
    _logq.flush();
}

void LogManagerImpl::dump(TableFormatter& fmtr) const {
    fmtr.setHeader(0, "log queue size");
    fmtr.setHeader(1, "nb processed");
    // Leaves out the main thread's batch: at the default size of 128, up to 127 lines can wait
    // there uncounted.
    fmtr.setCell(0, 0, _logq.size());
    fmtr.setCell(0, 1, _nbMessages.load(std::memory_order_relaxed));
}

}  // namespace Quarrix
