#pragma once

#include <cstddef>

namespace Quarrix {

inline constexpr size_t CACHE_LINE_SIZE = 64;

/// Gives a value that many threads write a cache line to itself, so that its neighbours are not slowed.
template <typename X>
struct alignas(CACHE_LINE_SIZE) CacheLine {
    X data{};
};

}  // namespace Quarrix
