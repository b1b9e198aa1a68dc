#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "qxapi/Backend/Common/Assert.h"

namespace Sorvik {

/// Hands out the region of one message block from front to back, and never takes anything back: the block
/// is recycled as a whole. One thread at a time may use an allocator.
class BufferAllocator {
public:
    /// `site` says who built the block and `name` what it holds; both appear in the error of a full block.
    /// The region and the two texts stay the caller's, and must outlive the allocator.
    BufferAllocator(char* buffer, int max_size, const char* site, const char* name)
        : _begin(buffer), _end(buffer), _end_of_buffer(buffer + max_size), _site(site), _name(name) {}

    BufferAllocator(const BufferAllocator&) = delete;
    BufferAllocator& operator=(const BufferAllocator&) = delete;

    /// The next `num` bytes, with no alignment.
    /// @throws std::out_of_range if they do not fit, and for every request after that.
    char* allocate(size_t num, const void* /*hint*/ = nullptr) {
        if (QX_UNLIKELY(num > static_cast<size_t>(_end_of_buffer - _end) || _nbytes_refused != 0)) {
            refuse(num);
        }
        char* const bytes = _end;
        _end += num;
        return bytes;
    }

    /// Skips to the next multiple of `alignment`, a power of two. The gap counts as allocated.
    /// @throws std::out_of_range as allocate() does.
    void align(size_t alignment) { allocate(-reinterpret_cast<uintptr_t>(_end) & (alignment - 1)); }

    /// Only counts the bytes: they are not handed out again.
    void deallocate(char* /*p*/, size_t n) { _nbytes_deallocated += static_cast<int>(n); }

    /// Bytes asked for so far. Refused requests count, so a full block's size exceeds its max_size().
    size_t size() const { return static_cast<size_t>(_end - _begin) + _nbytes_refused; }
    size_t max_size() const { return static_cast<size_t>(_end_of_buffer - _begin); }

    /// Bytes that were given back, and lie idle.
    int unused_size() const { return _nbytes_deallocated; }

    /// Writes a report on the use of the region.
    void dump(std::ostream& oss) const;

private:
    [[noreturn, gnu::cold]] void refuse(size_t num);

    char* _begin;
    char* _end;
    char* _end_of_buffer;
    size_t _nbytes_refused = 0;
    int _nbytes_deallocated = 0;
    const char* _site;
    const char* _name;
};

}  // namespace Sorvik
