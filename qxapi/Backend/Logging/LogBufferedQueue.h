#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

#include <boost/circular_buffer.hpp>

#include "qxapi/Backend/LockFree/CacheLine.h"
#include "qxapi/Backend/Logging/LogEntry.h"

namespace Quarrix {

/// Carries log entries from any number of threads to one consumer, each thread's in order.
///
/// It is an unbounded FIFO under a lock, and in front of it a batch that the *main thread*, the one that made
/// the queue, fills without a lock. The queue does not own the entries. Any thread may call any operation.
class LogBufferedQueue {
public:
    LogBufferedQueue(int maxBufferedEntries, Timestamp_t flushTimeout);

    /// Sets the size (0 counts as 1) and the age at which the batch is handed over. From another thread, a
    /// new size takes effect with the next hand-over.
    /// @throws std::length_error if the size is negative.
    void configure(int maxBufferedEntries, Timestamp_t flushTimeout);

    /// On the main thread the entry waits in the batch, unless it fills the batch, is a WARN or worse, or is
    /// younger than the batch's first by more than the time-out: then they all go.
    /// @throws std::bad_alloc, and the entry is not queued.
    void push(LogEntry* entry);

    /// Hands the batch over; does nothing on any thread but the main one.
    void flush();

    /// Hands the batch over from any thread, even while the main thread adds to it.
    void collectBatch();

    /// Takes every occurrence of `entry` out of the FIFO.
    void withdraw(const LogEntry* entry);

    bool isMainThread(pthread_t thread) const { return ::pthread_equal(thread, _mainThreadID) != 0; }

    /// Of the FIFO: the batch does not count.
    int size() const;
    bool empty() const { return size() == 0; }

    /// Take the oldest entry: if there is one, within so many nanoseconds, or whenever it comes.
    bool tryPop(LogEntry*& poppedValue) { return popImpl(poppedValue, 0); }
    bool waitPop(LogEntry*& poppedValue, Timestamp_t timeoutDuration) {
        return popImpl(poppedValue, timeoutDuration);
    }
    void waitPop(LogEntry*& poppedValue) { popImpl(poppedValue, std::nullopt); }
    LogEntry* waitPop();

private:
    bool onMainThread() const { return isMainThread(::pthread_self()); }
    bool tryBatch(LogEntry* entry);

    /// Runs `append` under the lock, and wakes the consumer if that ended an empty FIFO.
    template <typename Append>
    void feed(Append append);

    // These four need the lock, and the last two the main thread.
    void reserve(size_t n);
    void moveBatch();
    void restartBatch();
    void resizeBatch();

    bool popImpl(LogEntry*& poppedValue, std::optional<Timestamp_t> timeout);

    const pthread_t _mainThreadID;
    std::atomic<size_t> _maxBufferedEntries{1};
    std::atomic<Timestamp_t> _flushTimeout{0};

    // Only the main thread writes these four. It appends without the lock, and publishes each entry through
    // _batchSize; it needs the lock to empty or replace the buffer.
    alignas(CACHE_LINE_SIZE) std::unique_ptr<LogEntry*[]> _writeBuffer;
    size_t _batchCapacity = 0;
    std::atomic<size_t> _batchSize{0};
    Timestamp_t _batchStart = 0;

    alignas(CACHE_LINE_SIZE) mutable std::mutex _readMutex;  // guards the two members below; innermost
    boost::circular_buffer<LogEntry*> _readQueue;            // unlike a deque, it allocates only to grow
    size_t _nbMoved = 0;  // the batch's entries that are in the FIFO already
    std::condition_variable _itemAvailable;
};

}  // namespace Quarrix
