/*
 * Hands log entries from many threads to a consumer, with a private batch for the thread that
 * built the queue. That thread's push() stores into the batch without a lock, while other threads
 * go straight to the locked queue. A batch moves over when it is full, too old or meets trouble,
 * on flush(), or when collectBatch() fetches it. Popping sees only the queue, so batched entries
 * wait until then.
 */
#include "qxapi/Backend/Logging/LogBufferedQueue.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace Quarrix {
namespace {

constexpr size_t INITIAL_CAPACITY = 1024;

/// As good as for ever, and far from overflowing the deadline.
constexpr Timestamp_t LONGEST_WAIT = 36'500 * TimeUtil::ONE_DAY;

}  // namespace

template <typename Append>
void LogBufferedQueue::feed(Append append) {
    std::unique_lock lock(_readMutex);
    const bool wasEmpty = _readQueue.empty();
    append();
    // A consumer sleeps only while the queue is empty, so only that change needs a wake-up. It is
    // sent after the unlock, or the woken thread could block on the mutex.
    const bool wake = wasEmpty && !_readQueue.empty();
    lock.unlock();
    if (wake) {
        _itemAvailable.notify_one();
    }
}

LogBufferedQueue::LogBufferedQueue(int maxBufferedEntries, Timestamp_t flushTimeout)
    : _mainThreadID(::pthread_self()), _readQueue(INITIAL_CAPACITY) {
    configure(maxBufferedEntries, flushTimeout);
}

void LogBufferedQueue::configure(int maxBufferedEntries, Timestamp_t flushTimeout) {
    if (maxBufferedEntries < 0) {
        throw std::length_error("The size of the log batch is out of range.");
    }
    _maxBufferedEntries = static_cast<size_t>(std::max(maxBufferedEntries, 1));
    _flushTimeout = flushTimeout;
    flush();
}

void LogBufferedQueue::push(LogEntry* entry) {
    const bool batching = onMainThread();
    if (batching && QX_LIKELY(tryBatch(entry))) {
        return;
    }
    feed([&] {
        // The batch goes first, so that the thread's entries keep their order.
        if (batching) {
            restartBatch();
        } else {
            reserve(1);
        }
        _readQueue.push_back(entry);
    });
}

void LogBufferedQueue::flush() {
    if (onMainThread()) {
        feed([this] { restartBatch(); });
    }
}

void LogBufferedQueue::collectBatch() {
    feed([this] { moveBatch(); });
}

void LogBufferedQueue::withdraw(const LogEntry* entry) {
    const std::lock_guard lock(_readMutex);
    _readQueue.erase(std::remove(_readQueue.begin(), _readQueue.end(), entry), _readQueue.end());
}

int LogBufferedQueue::size() const {
    const std::lock_guard lock(_readMutex);
    return static_cast<int>(_readQueue.size());
}

LogEntry* LogBufferedQueue::waitPop() {
    LogEntry* entry = nullptr;
    waitPop(entry);
    return entry;
}

bool LogBufferedQueue::tryBatch(LogEntry* entry) {
    const size_t size = _batchSize.load(std::memory_order_relaxed);
    if (size == 0) {
        _batchStart = entry->timestamp;
    }
    // With a capacity of 4, three entries are batched and the fourth fails, which makes push()
    // move them all. Age is checked only here, when an entry arrives; no timer runs.
    if (size + 1 >= _batchCapacity || isTrouble(entry->level) ||
        entry->timestamp - _batchStart > _flushTimeout.load(std::memory_order_relaxed)) {
        return false;
    }
    _writeBuffer[size] = entry;
    // Pairs with the acquire in moveBatch(): whoever sees the new count also sees the entry in its
    // slot.
    _batchSize.store(size + 1, std::memory_order_release);
    return true;
}

void LogBufferedQueue::reserve(size_t n) {
    // A full circular buffer would overwrite its oldest entry. With 1024 entries in 1024 places,
    // one more raises the capacity to 2 * 1025 = 2050.
    if (QX_UNLIKELY(n > _readQueue.reserve())) {
        _readQueue.set_capacity(2 * (_readQueue.size() + n));
    }
}

void LogBufferedQueue::moveBatch() {
    const size_t size = _batchSize.load(std::memory_order_acquire);
    // One more, so that nothing can fail between the batch and the entry that sets it off.
    reserve(size - _nbMoved + 1);
    // Goes on where collectBatch() stopped, which leaves the count to the batching thread. If that
    // moved 5 entries and 2 more came, only slots 5 and 6 are moved now.
    for (; _nbMoved < size; ++_nbMoved) {
        _readQueue.push_back(_writeBuffer[_nbMoved]);
    }
}

void LogBufferedQueue::restartBatch() {
    moveBatch();
    _nbMoved = 0;
    _batchSize.store(0, std::memory_order_relaxed);
    resizeBatch();
}

void LogBufferedQueue::resizeBatch() {
    // The batch must be empty here, since the slots of the old buffer are not copied.
    const size_t capacity = _maxBufferedEntries.load(std::memory_order_relaxed);
    if (QX_UNLIKELY(capacity != _batchCapacity)) {
        // Without the memory, the batch keeps its size: the entries just moved must still wake the consumer.
        if (auto* buffer = new (std::nothrow) LogEntry*[capacity]) {
            _writeBuffer.reset(buffer);
            _batchCapacity = capacity;
        }
    }
}

bool LogBufferedQueue::popImpl(LogEntry*& poppedValue, std::optional<Timestamp_t> timeout) {
    std::unique_lock lock(_readMutex);
    const auto available = [this] { return !_readQueue.empty(); };
    // Without a timeout it waits until there is an entry; 0 or less only looks.
    if (!timeout) {
        _itemAvailable.wait(lock, available);
    } else if (*timeout > 0) {
        _itemAvailable.wait_for(lock, std::chrono::nanoseconds(std::min(*timeout, LONGEST_WAIT)), available);
    }
    if (!available()) {
        return false;
    }
    poppedValue = _readQueue.front();
    _readQueue.pop_front();
    return true;
}

}  // namespace Quarrix
