#include "platform/core/LargeMemory.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace nembor {

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;
// Blocks from this size on are mapped on their own; below it the heap serves them better.
constexpr std::size_t mappedFrom = std::size_t(1) << 20;
constexpr std::size_t smallAlignment = 64;

std::size_t mappedSize(std::size_t bytes) {
    return (bytes + hugePage - 1) / hugePage * hugePage;
}

// The blocks mapped on their own, start to end, so that populateOtherHugePageMemory() leaves them
// alone: the kernel merges neighbouring mappings of the same kind into one, so a library's buffer
// and one of ours can share a mapping.
std::mutex& blocksLock() {
    static std::mutex lock;
    return lock;
}
std::map<std::uintptr_t, std::uintptr_t>& blocks() {
    static auto* const mapped = new std::map<std::uintptr_t, std::uintptr_t>; // outlives every block
    return *mapped;
}

} // namespace

void* allocateLarge(std::size_t bytes) noexcept {
    if (bytes == 0) bytes = 1;
    if (bytes < mappedFrom)
        return std::aligned_alloc(smallAlignment,
                                  (bytes + smallAlignment - 1) / smallAlignment * smallAlignment);
    if (bytes > std::size_t(-1) / 2) return nullptr;
    const std::size_t size = mappedSize(bytes);
    const std::lock_guard guard(blocksLock());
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
    try {
        blocks().emplace(aligned, aligned + size);
    } catch (...) {
        // Unlisted, the block may be made resident whole by populateOtherHugePageMemory(): more
        // memory, nothing wrong.
    }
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
    const std::lock_guard guard(blocksLock());
    blocks().erase(reinterpret_cast<std::uintptr_t>(memory));
    munmap(memory, mappedSize(bytes));
}

std::size_t populateOtherHugePageMemory() noexcept {
#ifdef MADV_POPULATE_WRITE
    // The ranges to populate, read from the map first. The block list's lock and the kernel's lock
    // on the process's map are then taken a few huge pages at a time: a range populated in one go
    // (hundreds of MB at an encoder's start) would hold up every thread that maps or unmaps memory
    // meanwhile, ours through the block list and any other through the kernel.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
    try {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> maps(std::fopen("/proc/self/smaps", "re"),
                                                                   &std::fclose);
        if (!maps) return 0;
        std::uintptr_t start = 0, end = 0;
        std::uintptr_t advisedEnd = 0; // where the last mapping advised for huge pages ended
        bool candidate = false;
        char line[512];
        while (std::fgets(line, sizeof line, maps.get())) {
            unsigned long from = 0, to = 0;
            char permissions[8] = {};
            unsigned long offset = 0, inode = 0;
            unsigned major = 0, minor = 0;
            int consumed = 0;
            if (std::sscanf(line, "%lx-%lx %7s %lx %x:%x %lu %n", &from, &to, permissions, &offset, &major,
                            &minor, &inode, &consumed) == 7) {
                // A mapping's first line: private, writable, and neither a file nor a named area
                // other than the heap (where malloc places a library's buffers while its threshold
                // for mapping them apart is high).
                const char* rest = line + consumed;
                while (*rest == ' ')
                    ++rest;
                start = from;
                end = to;
                candidate = inode == 0 && std::strcmp(permissions, "rw-p") == 0 &&
                            (*rest == '\n' || *rest == 0 || std::strncmp(rest, "[heap]", 6) == 0);
                if (!candidate) advisedEnd = 0;
                continue;
            }
            if (!candidate || std::strncmp(line, "VmFlags:", 8) != 0) continue;
            candidate = false;
            if (std::strstr(line, " hg")) {
                ranges.emplace_back(start, end);
                advisedEnd = end;
            } else {
                // A library that advises the whole huge pages of a buffer leaves the buffer's last
                // part, in the huge page after them, unadvised.
                if (start == advisedEnd) ranges.emplace_back(start, std::min(end, start + hugePage));
                advisedEnd = 0;
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }

    constexpr std::uintptr_t chunk = 4 * hugePage;
    std::size_t total = 0;
    for (const auto& [from, to] : ranges) {
        for (std::uintptr_t part = from; part < to; part += chunk) {
            const std::uintptr_t partEnd = std::min(to, part + chunk);
            // Held while populating, so that no block of ours is mapped into the part meanwhile; a
            // block mapped since the map was read is listed and left out.
            const std::lock_guard guard(blocksLock());
            auto block = blocks().upper_bound(part);
            if (block != blocks().begin() && std::prev(block)->second > part) --block;
            for (std::uintptr_t at = part; at < partEnd; ++block) {
                const std::uintptr_t until =
                    block == blocks().end() ? partEnd : std::min(partEnd, block->first);
                if (until > at) {
                    if (madvise(reinterpret_cast<void*>(at), until - at, MADV_POPULATE_WRITE) != 0 &&
                        errno == EINVAL)
                        return total; // a kernel without it
                    total += until - at;
                }
                if (block == blocks().end()) break;
                at = std::max(at, block->second);
            }
        }
    }
    return total;
#else
    return 0;
#endif
}

} // namespace nembor
