#pragma once

#include <cstdint>

// ThreadSanitizer cannot see into assembly, so it is given the compiler's own form of the instruction.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QX_THREAD_SANITIZER
#endif
#elif defined(__SANITIZE_THREAD__)
#define QX_THREAD_SANITIZER
#endif

namespace Quarrix {

__extension__ using cas2_t = unsigned __int128;

/// The processor's locked instructions, on plain words. Each one is a full barrier.
/// std::atomic is the better choice wherever it serves; it has no lock-free counterpart of cas2().
class Atomic {
public:
    Atomic() = delete;

    static void barrier() { __sync_synchronize(); }

    /// These three return the new value.
    static int64_t add(int64_t* word, int64_t amount) { return __sync_add_and_fetch(word, amount); }
    static int64_t increment(int64_t* word) { return add(word, 1); }
    static int64_t decrement(int64_t* word) { return add(word, -1); }

    /// Stores `newval` if the word holds `oldval`, and says whether it did.
    static bool cas(int64_t* word, int64_t oldval, int64_t newval) {
        return __sync_bool_compare_and_swap(word, oldval, newval);
    }

    /// The same for 16 bytes that are aligned to 16.
    static bool cas2(cas2_t* word, cas2_t oldval, cas2_t newval) {
#if defined(__x86_64__) && !defined(QX_THREAD_SANITIZER)
        // Spelled out because the builtin would make every application compile with -mcx16.
        uint64_t seenLow = low(oldval);
        uint64_t seenHigh = high(oldval);
        bool swapped;
        asm volatile("lock cmpxchg16b %1"
                     : "=@ccz"(swapped), "+m"(*word), "+a"(seenLow), "+d"(seenHigh)
                     : "b"(low(newval)), "c"(high(newval))
                     : "memory");
        return swapped;
#else
        return __sync_bool_compare_and_swap(word, oldval, newval);
#endif
    }

    static bool cas2(cas2_t* word, uint64_t oldLow, uint64_t oldHigh, uint64_t newLow, uint64_t newHigh) {
        return cas2(word, cas2_t{oldHigh} << 64 | oldLow, cas2_t{newHigh} << 64 | newLow);
    }

private:
    static uint64_t low(cas2_t value) {
        return static_cast<uint64_t>(value);
    }
    static uint64_t high(cas2_t value) {
        return static_cast<uint64_t>(value >> 64);
    }
};

}  // namespace Quarrix
