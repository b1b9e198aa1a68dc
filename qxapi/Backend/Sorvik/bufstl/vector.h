#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Sorvik/bufstl/alloc_proxy.h"

namespace bufstl {

[[noreturn, gnu::cold]] void throwLengthError(const char* what);

/// A vector that lives, with all that its elements own, in one message block.
///
/// The operations that it has behave as those of std::vector do. It cannot be copy-constructed: assignment
/// copies the contents into the destination's own block. Storage that it outgrows is lost to the block, so
/// size a list once if you can; the first allocation takes exactly what is asked for, later ones double.
///
/// Whatever adds elements throws std::out_of_range when the block is full, and std::length_error when even
/// an empty block would be too small. The vector stays usable after either.
template <typename T, typename Alloc = alloc_proxy<T>>
class vector {
public:
    using value_type = T;
    using allocator_type = Alloc;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    /// Empty, and without storage.
    explicit vector(Sorvik::BufferAllocator& alloc) : _proxy(alloc) {}
    vector(const vector&) = delete;
    ~vector() { discardStorage(); }

    /// Uses the storage that it has if that is enough, and otherwise takes exactly what `other` needs.
    vector& operator=(const vector& other) {
        if (this == &other) {
            return *this;
        }
        if (other.size() > capacity()) {
            replaceStorage(other.size(), other);
        } else {
            const T* const rest = other.begin() + std::min(size(), other.size());
            truncate(std::copy(other.begin(), rest, _start));
            _finish = constructCopies(rest, other.end(), _finish);
        }
        return *this;
    }

    const Alloc& get_allocator() const { return _proxy; }

    size_t size() const { return static_cast<size_t>(_finish - _start); }
    size_t capacity() const { return static_cast<size_t>(_end_of_storage - _start); }
    size_t max_size() const { return _proxy.max_size(); }
    bool empty() const { return _start == _finish; }

    T* data() { return _start; }
    const T* data() const { return _start; }
    T* begin() { return _start; }
    const T* begin() const { return _start; }
    T* end() { return _finish; }
    const T* end() const { return _finish; }

    T& operator[](size_t index) { return _start[index]; }
    const T& operator[](size_t index) const { return _start[index]; }
    T& front() { return *_start; }
    const T& front() const { return *_start; }
    T& back() { return _finish[-1]; }
    const T& back() const { return _finish[-1]; }

    void reserve(size_t n) {
        if (n > max_size()) {
            throwLengthError("vector::reserve");
        }
        if (n > capacity()) {
            replaceStorage(n, *this);
        }
    }

    /// New elements are zero, and their strings and lists are empty and tied to this block.
    void resize(size_t n) {
        if (n <= size()) {
            truncate(_start + n);
            return;
        }
        makeRoom(n);
        T* const finish = _start + n;
        if constexpr (IS_PLAIN<T>) {
            std::memset(static_cast<void*>(_finish), 0, (n - size()) * sizeof(T));
        } else {
            for (T* element = _finish; element != finish; ++element) {
                _proxy.construct(element, _proxy.get_init());
            }
        }
        _finish = finish;
    }

    /// `value` may be one of the vector's own elements.
    void push_back(const T& value) {
        if (_finish != _end_of_storage) {
            _proxy.construct(_finish, value);
        } else {
            const size_t grown = grownCapacity(size() + 1);
            T* const storage = _proxy.allocate(grown);
            _proxy.construct(storage + size(), value);
            adopt(storage, constructCopies(_start, _finish, storage), grown);
        }
        ++_finish;
    }

    void pop_back() { truncate(_finish - 1); }

    /// Keeps the storage.
    void clear() { truncate(_start); }

protected:
    /// As resize(), for a caller who will fill the new elements at once. Pointers into outgrown storage can
    /// still be read, since a block never hands out the same bytes twice.
    void resizeForOverwrite(size_t n) {
        static_assert(IS_PLAIN<T>);
        makeRoom(n);
        _finish = _start + n;
    }

    /// Stops the process unless the elements and the storage, if there are any, end within [begin, end].
    void checkStorage(const void* begin, const void* end) const {
        const void* const begin_ = _finish;
        const void* const end_ = _end_of_storage;
        QX_ASSERT(begin_ == 0 || (begin <= begin_ && begin_ <= end));
        QX_ASSERT(end_ == 0 || (begin <= end_ && end_ <= end));
    }

private:
    size_t grownCapacity(size_t needed) const {
        if (QX_UNLIKELY(needed > max_size())) {
            throwLengthError("vector::_M_fill_insert");
        }
        return std::min(std::max(needed, 2 * size()), max_size());
    }

    // Decoding meets only vectors without storage, so that case alone is inlined.
    void makeRoom(size_t needed) {
        if (QX_LIKELY(_start == nullptr && needed <= max_size())) {
            if (needed != 0) {
                _start = _finish = _proxy.allocate(needed);
                _end_of_storage = _start + needed;
            }
        } else if (needed > capacity()) {
            grow(needed);
        }
    }

    [[gnu::noinline]] void grow(size_t needed) { replaceStorage(grownCapacity(needed), *this); }

    void replaceStorage(size_t newCapacity, const vector& contents) {
        T* const storage = _proxy.allocate(newCapacity);
        adopt(storage, constructCopies(contents._start, contents._finish, storage), newCapacity);
    }

    void adopt(T* start, T* finish, size_t newCapacity) {
        discardStorage();
        _start = start;
        _finish = finish;
        _end_of_storage = start + newCapacity;
    }

    /// @return the end of the copies.
    T* constructCopies(const T* first, const T* last, T* raw) {
        if constexpr (IS_PLAIN<T>) {
            return std::copy(first, last, raw);
        } else {
            for (; first != last; ++first, ++raw) {
                _proxy.construct(raw, *first);
            }
            return raw;
        }
    }

    void truncate(T* finish) {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (T* element = finish; element != _finish; ++element) {
                _proxy.destroy(element);
            }
        }
        _finish = finish;
    }

    void discardStorage() {
        if (_start != nullptr) {
            clear();
            _proxy.deallocate(_start, capacity());
        }
    }

    Alloc _proxy;
    T* _start = nullptr;
    T* _finish = nullptr;
    T* _end_of_storage = nullptr;
};

/// Compares what is stored. For a string that includes its NUL, so a string that was never assigned differs
/// from "", and sorts before it.
template <typename T, typename Alloc>
bool operator==(const vector<T, Alloc>& a, const vector<T, Alloc>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

template <typename T, typename Alloc>
bool operator!=(const vector<T, Alloc>& a, const vector<T, Alloc>& b) {
    return !(a == b);
}

/// Lexicographic. Characters are ordered as signed bytes on every platform.
template <typename T, typename Alloc>
bool operator<(const vector<T, Alloc>& a, const vector<T, Alloc>& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const T& x, const T& y) {
        if constexpr (std::is_same_v<T, char>) {
            return static_cast<signed char>(x) < static_cast<signed char>(y);
        } else {
            return x < y;
        }
    });
}

}  // namespace bufstl
