#pragma once

#include <pthread.h>
#include <sched.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "qxapi/Backend/Common/ThreadRegistry.h"
#include "qxapi/Backend/Logging/AsciiLog.h"
#include "qxapi/Backend/Logging/BinaryLog.h"
#include "qxapi/Backend/Logging/CachingMap.h"
#include "qxapi/Backend/Logging/LastErrors.h"
#include "qxapi/Backend/Logging/LogBufferedQueue.h"
#include "qxapi/Backend/Logging/Logger.h"
#include "qxapi/Backend/Logging/SpareEntries.h"

namespace boost {
class thread;
}

namespace Quarrix {

class FastOStream;

class ThreadNameMap final : public CachingMap<pthread_t, std::string> {
    const std::string& reallyGet(pthread_t key) override { return ThreadRegistry::getName(key); }
};

/// The service behind LogManager, which has the contracts.
///
/// The writer thread uses nothing that a static destructor ends, so the process may exit while it runs.
class LogManagerImpl {
public:
    struct FileSettings {
        bool enable;
        unsigned maxFileSize;
        bool rollover;
    };

    struct Settings {
        std::string logDir;
        std::string basename;
        FileSettings binary;
        FileSettings text;
        unsigned syncSize;
        bool syslogEnable;
        unsigned maxBufferedEntries;
        Timestamp_t flushTimeout;
        std::string profile;
    };

    LogManagerImpl();
    virtual ~LogManagerImpl();

    void configure(const Settings& settings);

    /// Writes what has been logged, stops the writer, disables the loggers and ends the outputs.
    void deactivate();

    void setLogLevel(LogLevel::Type level);
    Logger* getLog(const std::string& name);
    void registerHandler(LogEventHandler& handler);
    void setAffinity(const cpu_set_t& set) { _cpumask = set; }

    /// An entry of the calling thread, with neither a text nor a message.
    /// @throws std::bad_alloc
    LogEntry* allocateEntry() {
        const pthread_t self = ::pthread_self();
        LogEntry* entry = _logq.isMainThread(self) ? _spareEntries.take() : nullptr;
        if (entry == nullptr) {
            entry = new LogEntry;
        }
        entry->threadid = self;
        return entry;
    }

    /// Takes `entry` over for the writer.
    void schedule(LogEntry* entry) noexcept;

    /// Act on the calling thread if `immediate`, and otherwise through the queue. Only the writer may roll
    /// immediately.
    void flush(bool immediate);
    void rollLogs(bool immediate);

    /// The level's tag in log lines, five characters wide: "CRIT ", "INFO ", and so on.
    static const char* level2string(LogLevel::Type level);

    const LastErrors& lastErrors() const { return _lastErrors; }
    void dump(TableFormatter& fmtr) const;

private:
    static constexpr size_t MAXBUF_PREFIX = 256;
    static constexpr size_t MAXBUF_ASCII = 1 << 20;
    static constexpr size_t MAXBUF_SYSLOG = 4096;

    using LogMap = std::map<std::string, std::unique_ptr<Logger>>;

    // LogManagerImpl.cpp
    void openOutputs(const Settings& settings);
    void closeOutputs();
    void enableLoggers(bool enable);
    void sendOrder(LogEntry& order);
    [[gnu::cold]] void reportBadAlloc() noexcept;

    // LogManagerImplWriter.cpp
    void startWriter();
    void stopWriter();
    void svc(const char* threadName, const std::optional<cpu_set_t>& cpumask);
    void serve(LogEntry* entry);

    // LogManagerImplRendering.cpp
    void svcImpl(LogEntry* entry);
    void writeTexts(const LogEntry& entry);
    void writePrefix(const LogEntry& entry, FastOStream& os);
    void writeSyslogLine(const LogEntry& entry, std::string_view body);
    ShpMessage toLogMessage(const LogEntry& entry);
    void writeRecord(const ShpMessage& msg, Timestamp_t time);
    static void writeTime(FastOStream& os, Timestamp_t time, bool withDate);

    // LogManagerImplAlarms.cpp
    void checkThresholds();

    LogBufferedQueue _logq;
    SpareEntries _spareEntries;

    // Lock order: LateInit's table, then _mutex, then any one of the innermost locks.
    std::mutex _mutex;  // guards the four members below
    LogMap _logMap;
    LogEventHandlers _handlers;
    LogLevel::Type _logLevel = LogLevel::LOGDEBUG;
    bool _loggersEnabled = false;

    // The controlling thread's.
    std::unique_ptr<boost::thread> _thread;
    std::optional<cpu_set_t> _cpumask;
    std::optional<std::string> _progname;  // set while syslog is open, which points into it

    LastErrors _lastErrors;
    std::atomic<size_t> _nbMessages{0};

    // The writer's while it runs, and otherwise the controlling thread's.
    BinaryLog _binlog;
    AsciiLog _asciilog;
    bool _syslogEnabled = true;
    std::string _profile;
    ThreadNameMap _threadNames;
    std::array<char, MAXBUF_PREFIX + MAXBUF_ASCII> _line;
    BinaryLog::RecordBuffer _record;
};

}  // namespace Quarrix
