#pragma once

#include <sched.h>

#include <atomic>
#include <iosfwd>
#include <memory>
#include <string>

#include "qxapi/Backend/Common/StatusProvider.h"
#include "qxapi/Backend/Logging/LogEventHandler.h"
#include "qxapi/Backend/Logging/LogMacros.h"

namespace Quarrix {

/// The process's logging service: its loggers, the writer thread, the two log files and syslog.
///
/// The thread that starts the service is its *main thread*. That thread's lines cost least, since they gather
/// in a batch without a lock, but no timer watches the batch. It goes to the writer when it is full, with a
/// WARN line or worse, with a line that finds it older than the flush time-out, when the main thread calls
/// flush(), and at shut-down. Other threads' lines go at once.
///
/// One thread at a time may call configure(), registerHandler() and setAffinity(); any thread may call the
/// other members. A process may exit without shutting the service down, and loses what is still queued.
class LogManager : public StatusProvider {
public:
    /// Create and destroy the singleton; LoggingInit counts the calls. See there.
    static void initialize();
    static void finalize();

    /// Null before start-up and after shut-down.
    static LogManager* instance() { return _instance; }

    /// Keeps `*loggerRef` pointing to the logger `name` whenever the service is up, and null otherwise. Both
    /// pointers must stay valid for good. Static initialisers may call it. Calls after the 512th do nothing.
    static void registerComponent(LoggerPtr* loggerRef, const char* name, LogLevel::Type level);

    ~LogManager() override;

    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    /// Opens the logs and, unless all three outputs are off, starts the writer and enables the loggers.
    /// A further call first writes what is queued and ends the open files; other threads may log meanwhile.
    /// If the text log cannot be opened, THE PROCESS EXITS with status 1.
    /// @param basename begins the names of the files in `logDir`, and is the identity in syslog.
    /// @param bmaxFileSize, brollover, benable the binary log: its limit in KiB, whether a new file begins at
    ///        that limit, and whether it is written. `amaxFileSize`, `arollover`, `aenable`: the text log.
    /// @param syncSize bytes between the binary log's sync marks; 0 for none.
    /// @param maxBufferedEntries, flushTimeout the size, and the age in nanoseconds, of the main thread's
    /// batch.
    /// @param profile labels the lines in syslog and on the debug page.
    /// @throws std::length_error, with nothing changed, if `maxBufferedEntries` exceeds INT_MAX.
    /// @throws boost::thread_resource_error if the writer cannot start; the loggers are then disabled.
    void configure(const std::string& logDir, const std::string& basename, unsigned bmaxFileSize,
                   unsigned syncSize, bool brollover, bool benable, unsigned amaxFileSize, bool arollover,
                   bool aenable, bool syslogEnable, unsigned maxBufferedEntries, long flushTimeout,
                   const std::string& profile);

    /// Sets the level of every logger, present and future. It starts as LOGDEBUG.
    void setLogLevel(LogLevel::Type level);

    /// The logger of that name, which lives until shut-down. A new one takes the level of setLogLevel():
    /// `level` has no effect.
    Logger* getLog(const std::string& name, LogLevel::Type level);

    /// Call it before configure(). The handler must outlive the service, or the process if that never shuts
    /// the service down.
    void registerHandler(LogEventHandler& handler);

    /// Binds the writer threads that start from now on to these processors.
    void setAffinity(const cpu_set_t& set);

    /// On the main thread, both hand its batch to the writer. Neither waits for the lines to be written.
    void flush();
    void flushAndWait();

    /// Has the writer begin new files, after the lines that are queued.
    void rollLogs();

    std::string getProviderName() const override;
    int getPageMask() const override;

    /// The last 64 lines of level INFO or worse, newest first, and the state of the queue, as HTML.
    void dumpDebug(std::ostream& os) override;
    using StatusProvider::dumpDebug;

private:
    LogManager();

    static std::atomic<LogManager*> _instance;

    std::unique_ptr<LogManagerImpl> _logManagerImpl;
};

}  // namespace Quarrix
