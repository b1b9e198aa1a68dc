#pragma once

#include "qxapi/Backend/Sorvik/bufstl/vector.h"

namespace bufstl {

/// A list, in a message block, of elements that hold no strings or lists themselves.
template <typename T>
class bufvector : public vector<T> {
public:
    explicit bufvector(Sorvik::BufferAllocator& alloc) : vector<T>(alloc) {}

    /// Stops the process if the list's storage ends outside [begin, end].
    void checkbounds(const void* begin, const void* end) const { this->checkStorage(begin, end); }
};

}  // namespace bufstl
