#include "platform/core/LargeMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace nembor {
namespace {

// Blocks on both sides of the size from which memory is mapped on its own, held at once: each is
// aligned, writable to its last byte, and keeps its bytes while the others are written and freed.
TEST(LargeMemory, BlocksOfEverySizeAreAlignedWritableAndApart) {
    const std::vector<std::size_t> sizes{0, 1, 63, 4096, (1u << 20) - 1, 1u << 20, (2u << 20) + 3, 7u << 20};
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        void* block = allocateLarge(sizes[i]);
        ASSERT_NE(block, nullptr) << sizes[i];
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u) << sizes[i];
        std::memset(block, int(i + 1), sizes[i]);
        blocks.push_back(block);
    }
    for (std::size_t i = 0; i < sizes.size(); i += 2)
        freeLarge(blocks[i], sizes[i]);
    for (std::size_t i = 1; i < sizes.size(); i += 2) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
        for (std::size_t k = 0; k < sizes[i]; k += 4093)
            ASSERT_EQ(bytes[k], i + 1) << sizes[i];
        if (sizes[i] > 0) {
            EXPECT_EQ(bytes[sizes[i] - 1], i + 1) << sizes[i];
        }
        freeLarge(blocks[i], sizes[i]);
    }
    freeLarge(nullptr, 5u << 20);
}

// Zeroed blocks are zero on both sides of the mapped size, also where memory given back before
// held other bytes.
TEST(LargeMemory, ZeroedBlocksAreZeroEvenInReusedMemory) {
    for (const std::size_t size : {std::size_t(100), std::size_t(4000), std::size_t(3) << 20}) {
        void* dirty = allocateLarge(size);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xab, size);
        freeLarge(dirty, size);
        auto* bytes = static_cast<unsigned char*>(allocateLargeZeroed(size));
        ASSERT_NE(bytes, nullptr);
        for (std::size_t k = 0; k < size; ++k)
            ASSERT_EQ(bytes[k], 0) << size << " at " << k;
        freeLarge(bytes, size);
    }
}

// A vector over the allocator keeps its values as it grows across the mapped size.
TEST(LargeMemory, VectorsGrowThroughTheAllocator) {
    std::vector<std::uint32_t, LargeAllocator<std::uint32_t>> pixels;
    for (std::uint32_t i = 0; i < (3u << 20); ++i)
        pixels.push_back(i * 2654435761u);
    for (std::uint32_t i = 0; i < pixels.size(); i += 997)
        ASSERT_EQ(pixels[i], i * 2654435761u);
    pixels.resize(10);
    pixels.shrink_to_fit();
    EXPECT_EQ(pixels.back(), 9u * 2654435761u);
}

// Memory another library mapped and advised for huge pages becomes resident whole, with the rest
// of its buffer in the huge page after the advised part, its contents kept; our own blocks stay as
// they were written.
TEST(LargeMemory, OtherLibrariesHugePageMemoryIsMadeResidentAndOursIsNot) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t advised = std::size_t(20) << 20;         // populated a few huge pages at a time
    const std::size_t size = advised + (std::size_t(3) << 19); // a buffer ending 1.5 MB past it
    const auto residentPages = [page](void* at, std::size_t bytes) {
        std::vector<unsigned char> resident((bytes + page - 1) / page);
        EXPECT_EQ(mincore(at, bytes, resident.data()), 0);
        return std::size_t(
            std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
    };
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    ASSERT_EQ(madvise(mapped, advised, MADV_HUGEPAGE), 0);
    auto* bytes = static_cast<unsigned char*>(mapped);
    bytes[100] = 42;
    void* ours = allocateLarge(advised);
    ASSERT_NE(ours, nullptr);
    static_cast<unsigned char*>(ours)[0] = 1;
    const std::size_t oursBefore = residentPages(ours, advised);

    // A kernel older than 5.14 cannot populate memory so: nothing is done, and nothing said done.
    void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(probe, MAP_FAILED);
    const bool kernelPopulates = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    munmap(probe, page);
    const std::size_t populated = populateOtherHugePageMemory();
    if (!kernelPopulates) {
        EXPECT_EQ(populated, 0u);
        freeLarge(ours, advised);
        munmap(mapped, size);
        return;
    }
    EXPECT_GE(populated, size);
    EXPECT_EQ(residentPages(mapped, size), size / page);
    EXPECT_EQ(bytes[100], 42);
    EXPECT_EQ(bytes[size - 1], 0);
    EXPECT_EQ(residentPages(ours, advised), oursBefore);
    freeLarge(ours, advised);
    munmap(mapped, size);
}

} // namespace
} // namespace nembor
