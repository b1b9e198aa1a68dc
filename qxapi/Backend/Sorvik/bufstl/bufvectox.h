#pragma once

#include "qxapi/Backend/Sorvik/bufstl/vector.h"

namespace bufstl {

/// A list, in a message block, of strings or of records that hold strings or lists. Every element is built
/// from the list's allocator, so what it owns stays in the same block.
template <typename T>
class bufvectox : public vector<T> {
public:
    explicit bufvectox(Sorvik::BufferAllocator& alloc) : vector<T>(alloc) {}

    /// Stops the process if the storage of the list, or of anything in it, ends outside [begin, end].
    void checkbounds(const void* begin, const void* end) const {
        this->checkStorage(begin, end);
        for (const T& element : *this) {
            element.checkbounds(begin, end);
        }
    }
};

}  // namespace bufstl
