#pragma once

// Counts every allocation of the program, for benchmarks that check a path allocates nothing.
// Include it in exactly one file of a benchmark program: it replaces the global operator new.

#include <atomic>
#include <cstdlib>
#include <new>

namespace nembor::bench {

inline std::atomic<long long> allocations{0};

// Allocations made so far by the whole program.
inline long long allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

} // namespace nembor::bench

void* operator new(std::size_t size) {
    nembor::bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
