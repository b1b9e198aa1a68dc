#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

namespace Bench {

/// Reports, as the counter "allocations", how often this thread called operator new per iteration during
/// the object's life. Create it just before the timed loop.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state);
    ~AllocationCounter();

    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

private:
    benchmark::State& _state;
    uint64_t _before;
};

}  // namespace Bench
