#include <memory>
#include <new>
#include <utility>

#include <boost/thread/thread_only.hpp>

#include "qxapi/Backend/Logging/LogManagerImpl.h"

namespace Quarrix {

void LogManagerImpl::startWriter() {
    _thread = std::make_unique<boost::thread>([this, cpumask = _cpumask] { svc("Logger", cpumask); });
}

void LogManagerImpl::stopWriter() {
    if (_thread == nullptr) {
        return;
    }
    _logq.collectBatch();
    sendOrder(ENTRY_STOP);

    const boost::this_thread::disable_interruption uninterrupted;
    _thread->join();
    _thread.reset();

    // A writer that ran out of memory never took the order, which must not stop the next one.
    _logq.withdraw(&ENTRY_STOP);
}

void LogManagerImpl::svc(const char* threadName, const std::optional<cpu_set_t>& cpumask) {
    try {
        ThreadRegistry::registerThread(threadName);
        if (cpumask) {
            ThreadRegistry::setAffinity(*cpumask);
        }
        checkThresholds();

        LogEntry* entry = nullptr;
        while ((entry = _logq.waitPop()) != &ENTRY_STOP) {
            serve(entry);
        }
        // Our own reports on the last lines stand behind the order to stop.
        for (int left = _logq.size(); left > 0 && _logq.tryPop(entry); --left) {
            serve(entry);
        }
    } catch (const std::bad_alloc&) {
        reportBadAlloc();
    }
}

void LogManagerImpl::serve(LogEntry* entry) {
    if (entry == &ENTRY_FLUSH) {
        flush(true);
    } else if (entry == &ENTRY_ROLL) {
        rollLogs(true);
    } else if (entry != &ENTRY_STOP) {
        std::unique_ptr<LogEntry> owner(entry);
        svcImpl(entry);
        if (_logq.isMainThread(entry->threadid)) {
            _spareEntries.put(std::move(owner));
        }
    }
    checkThresholds();
}

}  // namespace Quarrix
