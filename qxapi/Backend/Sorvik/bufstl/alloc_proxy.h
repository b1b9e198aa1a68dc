#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "qxapi/Backend/Sorvik/BufferAllocator.h"

namespace bufstl {

/// True of elements that own no storage in a block, and so may be copied as bytes.
template <typename T>
inline constexpr bool IS_PLAIN =
    std::conjunction_v<std::is_trivially_copyable<T>, std::is_copy_constructible<T>>;

/// Ties a container to the allocator of its block, which must outlive it.
template <typename T>
class alloc_proxy {
public:
    using value_type = T;

    explicit alloc_proxy(Sorvik::BufferAllocator& alloc) : _alloc(alloc) {}

    alloc_proxy& operator=(const alloc_proxy&) = delete;

    Sorvik::BufferAllocator& get_init() const { return _alloc; }

    /// The most elements that the block could hold if it were empty.
    size_t max_size() const { return _alloc.max_size() / sizeof(T); }

    /// Raw storage for `n` elements, aligned for T.
    /// @throws std::out_of_range if the block is full.
    T* allocate(size_t n, const void* hint = nullptr) {
        if constexpr (alignof(T) > 1) {
            _alloc.align(alignof(T));
        }
        const size_t bytes = n <= SIZE_MAX / sizeof(T) ? n * sizeof(T) : SIZE_MAX;
        return reinterpret_cast<T*>(_alloc.allocate(bytes, hint));
    }

    void deallocate(T* p, size_t n) { _alloc.deallocate(reinterpret_cast<char*>(p), n * sizeof(T)); }

    /// Builds an empty element whose strings and lists will live in `alloc`'s block.
    void construct(T* p, Sorvik::BufferAllocator& alloc) {
        if constexpr (std::is_constructible_v<T, Sorvik::BufferAllocator&>) {
            ::new (static_cast<void*>(p)) T(alloc);
        } else {
            ::new (static_cast<void*>(p)) T();
        }
    }

    /// Builds a copy of `value` that lives wholly in this proxy's block, wherever `value` lives.
    void construct(T* p, const T& value) {
        if (p == nullptr) {
            return;
        }
        if constexpr (IS_PLAIN<T>) {
            ::new (static_cast<void*>(p)) T(value);
        } else {
            construct(p, _alloc);
            *p = value;
        }
    }

    void destroy(T* p) { p->~T(); }

protected:
    alloc_proxy(const alloc_proxy&) = default;

private:
    Sorvik::BufferAllocator& _alloc;
};

}  // namespace bufstl
