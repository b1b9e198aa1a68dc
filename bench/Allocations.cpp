#include "bench/Allocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local uint64_t allocations = 0;

void* counted(void* memory) {
    ++allocations;
    return memory != nullptr ? memory : throw std::bad_alloc();
}

}  // namespace

// The array and nothrow forms come here too. Inlining would show the compiler a free() of what new gave.
[[gnu::noinline]] void* operator new(size_t size) {
    return counted(std::malloc(size));
}

[[gnu::noinline]] void* operator new(size_t size, std::align_val_t alignment) {
    return counted(std::aligned_alloc(static_cast<size_t>(alignment), size));
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}

namespace Bench {

AllocationCounter::AllocationCounter(benchmark::State& state) : _state(state), _before(allocations) {}

AllocationCounter::~AllocationCounter() {
    const auto count = static_cast<double>(allocations - _before);
    _state.counters["allocations"] = {count, benchmark::Counter::kAvgIterations};
}

}  // namespace Bench
