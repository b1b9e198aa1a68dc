#pragma once

#include <cstdint>

#include "qxapi/Backend/LockFree/Atomic.h"

namespace Quarrix {

/// A pointer and a version number that are swapped as one. As cas() raises the number, a pointer that was
/// taken away and put back is told from one that never changed.
///
/// It is a plain value: threads that share one use load(), cas() and atomic_set() on it, and nothing else.
template <typename T>
struct alignas(sizeof(cas2_t)) TagPtr {
    using TagType = uintptr_t;

    constexpr TagPtr() = default;
    constexpr explicit TagPtr(T* p, TagType t = 0) : ptr(p), tag(t) {}

    T* get() const { return ptr; }
    T& operator*() const { return *ptr; }
    T* operator->() const { return ptr; }
    bool isnull() const { return ptr == nullptr; }
    explicit operator bool() const { return !isnull(); }

    bool operator==(const TagPtr& other) const { return ptr == other.ptr && tag == other.tag; }
    bool operator!=(const TagPtr& other) const { return !(*this == other); }

    /// Reads the halves one after the other. If they do not belong together, a cas() from the result fails.
    TagPtr load() const {
        const TagType t = __atomic_load_n(&tag, __ATOMIC_ACQUIRE);
        return TagPtr(__atomic_load_n(&ptr, __ATOMIC_ACQUIRE), t);
    }

    /// Each stores the new value if this still equals `oldval`, and says whether it did.
    bool cas(const TagPtr& oldval, T* newptr) { return cas(oldval, newptr, oldval.tag + 1); }
    bool cas(const TagPtr& oldval, const TagPtr& newval) { return cas(oldval, newval.ptr, newval.tag); }
    bool cas(const TagPtr& oldval, T* newptr, TagType t) {
        return Atomic::cas2(reinterpret_cast<cas2_t*>(this), reinterpret_cast<uintptr_t>(oldval.ptr),
                            oldval.tag, reinterpret_cast<uintptr_t>(newptr), t);
    }

    /// Stores both halves in one step.
    void atomic_set(const TagPtr& value) { atomic_set(value.ptr, value.tag); }
    void atomic_set(T* p, TagType t) {
        while (!cas(load(), p, t)) {
        }
    }

    T* ptr = nullptr;
    TagType tag = 0;
};

}  // namespace Quarrix
