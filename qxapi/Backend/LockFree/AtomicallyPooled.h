#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Common/Immortal.h"
#include "qxapi/Backend/LockFree/AtomicFreeList.h"

namespace Quarrix {

/// A base for T that sends `new T` and `delete` through a process-wide AtomicFreeList.
///
/// The pool is ready before any static initialiser runs and is never destroyed, so any thread may create and
/// delete objects at any time. A class derived from T must not be larger than T.
template <typename T, typename Alloc = std::allocator<T>>
class AtomicallyPooled {
public:
    static AtomicFreeList<T, Alloc>& getAtomicPool() { return *pool; }

    /// Caps the number of free blocks, which is unlimited at first.
    static void initialize(size_t maxsize) { pool->setMaxSize(maxsize); }
    static void preAllocate(size_t n) { pool->preAllocate(n); }

    /// Returns the free blocks to the heap. Living objects stay valid, and the pool usable.
    static void finalize() { pool->clear(); }

    static void* operator new(size_t size) {
        QX_ASSERT(size <= sizeof(T));
        return pool->allocate();
    }

    static void operator delete(void* p) noexcept {
        if (p != nullptr) {
            pool->deallocate(static_cast<T*>(p));
        }
    }

private:
    static Immortal<AtomicFreeList<T, Alloc>> pool;
};

template <typename T, typename Alloc>
Immortal<AtomicFreeList<T, Alloc>> AtomicallyPooled<T, Alloc>::pool{size_t{0}, SIZE_MAX};

}  // namespace Quarrix
