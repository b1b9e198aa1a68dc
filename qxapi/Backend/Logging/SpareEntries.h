#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

#include "qxapi/Backend/LockFree/CacheLine.h"
#include "qxapi/Backend/Logging/LogEntry.h"

namespace Quarrix {

/// A short cut for used entries, from one thread (the writer) back to one other (the main thread).
///
/// Taking an entry from the pool means following links that the writer's core wrote last, and then locked
/// instructions that wait for the previous entry's cache misses too: several times the cost of the rest of a
/// log call. This ring needs neither, and knows the next entries in time to fetch them.
class SpareEntries {
public:
    SpareEntries() = default;
    SpareEntries(const SpareEntries&) = delete;
    SpareEntries& operator=(const SpareEntries&) = delete;

    ~SpareEntries() {
        while (const LogEntry* entry = take()) {
            delete entry;
        }
    }

    /// Keeps the entry, without its message, or deletes it if the ring is full.
    void put(std::unique_ptr<LogEntry> entry) noexcept {
        const size_t tail = _tail.count.load(std::memory_order_relaxed);
        if (tail - _tail.otherEnd == CAPACITY) {
            _tail.otherEnd = _head.count.load(std::memory_order_acquire);
        }
        if (tail - _tail.otherEnd < CAPACITY) {
            entry->shpMsg.reset();
            _ring[tail % CAPACITY] = entry.release();
            _tail.count.store(tail + 1, std::memory_order_release);
        }
    }

    /// @return an entry with neither a text nor a message, or null if there is none.
    LogEntry* take() noexcept {
        const size_t head = _head.count.load(std::memory_order_relaxed);
        if (_head.otherEnd - head <= LOOK_AHEAD) {
            _head.otherEnd = _tail.count.load(std::memory_order_acquire);
        }
        const size_t available = _head.otherEnd - head;
        if (available == 0) {
            return nullptr;
        }
        if (available > LOOK_AHEAD) {
            prefetch(_ring[(head + LOOK_AHEAD) % CAPACITY]);
        }
        LogEntry* entry = _ring[head % CAPACITY];
        _head.count.store(head + 1, std::memory_order_release);
        entry->description[0] = '\0';
        return entry;
    }

private:
    static constexpr size_t CAPACITY = 256;
    static constexpr size_t LOOK_AHEAD = 8;

    /// The lines of the entry's members and of a short text.
    static constexpr size_t PREFETCH_SPAN = 3 * CACHE_LINE_SIZE;

    static void prefetch(const LogEntry* entry) {
        const char* const bytes = reinterpret_cast<const char*>(entry);
        for (size_t offset = 0; offset < PREFETCH_SPAN; offset += CACHE_LINE_SIZE) {
#ifdef __x86_64__
            // For a generic x86 target the builtin only fetches for reading, and the stores would still wait.
            asm("prefetchw %0" : : "m"(bytes[offset]));
#else
            __builtin_prefetch(bytes + offset, 1);
#endif
        }
    }

    struct alignas(CACHE_LINE_SIZE) End {
        std::atomic<size_t> count{0};  // the entries that have passed it
        size_t otherEnd = 0;  // the other thread's count as last seen, which saves fetching its cache line
    };

    End _head;
    End _tail;
    std::array<LogEntry*, CAPACITY> _ring{};
};

}  // namespace Quarrix
