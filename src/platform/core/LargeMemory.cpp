#include "platform/core/LargeMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace nembor {

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;
// Blocks from this size on are mapped on their own; below it the heap serves them better.
constexpr std::size_t mappedFrom = std::size_t(1) << 20;
constexpr std::size_t smallAlignment = 64;

std::size_t mappedSize(std::size_t bytes) {
    return (bytes + hugePage - 1) / hugePage * hugePage;
}

} // namespace

void* allocateLarge(std::size_t bytes) noexcept {
    if (bytes == 0) bytes = 1;
    if (bytes < mappedFrom)
        return std::aligned_alloc(smallAlignment,
                                  (bytes + smallAlignment - 1) / smallAlignment * smallAlignment);
    if (bytes > std::size_t(-1) / 2) return nullptr;
    const std::size_t size = mappedSize(bytes);
    // Mapped one huge page longer, then trimmed to a 2 MB boundary at both ends.
    void* mapped = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + hugePage - 1) / hugePage * hugePage;
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t end = start + size + hugePage;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    void* memory = reinterpret_cast<void*>(aligned);
    madvise(memory, size, MADV_HUGEPAGE); // a hint only: without huge pages the block still works
    return memory;
}

std::size_t largeCapacity(std::size_t bytes) noexcept {
    if (bytes < mappedFrom || bytes > std::size_t(-1) / 2) return bytes;
    return mappedSize(bytes);
}

void* allocateLargeZeroed(std::size_t bytes) noexcept {
    void* memory = allocateLarge(bytes);
    if (memory && bytes < mappedFrom) std::memset(memory, 0, bytes);
    return memory;
}

void freeLarge(void* memory, std::size_t bytes) noexcept {
    if (!memory) return;
    if (bytes == 0) bytes = 1;
    if (bytes < mappedFrom) {
        std::free(memory);
        return;
    }
    munmap(memory, mappedSize(bytes));
}

} // namespace nembor
