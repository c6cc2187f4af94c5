#pragma once

// Memory for large working buffers (whole pictures kept from frame to frame). Every fresh page
// faults on first touch, and in a virtual machine each fault costs far more than writing the page:
// filling a few hundred megabytes of frame buffers at the start of an export costs more CPU than
// rendering a hundred frames. Blocks of a megabyte or more are therefore mapped on their own, on
// 2 MB boundaries, and marked for the kernel's transparent huge pages, so they fault in 2 MB at a
// time where the system allows it (and 4 KB at a time, as before, where it does not). Smaller blocks
// come from the usual heap.
//
// Threads: any.

#include <cstddef>
#include <new>
#include <utility>

namespace nembor {

// `bytes` of uninitialised memory aligned to at least 64 bytes, or nullptr when there is none.
void* allocateLarge(std::size_t bytes) noexcept;

// The same, every byte 0 (memory mapped on its own is zero as the system hands it out; only
// smaller blocks are cleared).
void* allocateLargeZeroed(std::size_t bytes) noexcept;

// The bytes a block from allocateLarge(bytes) holds: `bytes` for a block from the heap, the whole
// 2 MB units mapped for a larger one. The block may be used up to it and given back with it.
std::size_t largeCapacity(std::size_t bytes) noexcept;

// Gives back memory from allocateLarge, with the same `bytes` (or its largeCapacity). Null is
// ignored.
void freeLarge(void* memory, std::size_t bytes) noexcept;

// Makes resident, as if written and with their contents kept, the memory other libraries took
// advised for huge pages (the video encoder's frames): every private mapping that holds no file
// (the heap included) and is advised so, and the huge page after each (where such a buffer ends
// past the part its library advised), leaving out the blocks allocateLarge made. A library that
// writes only part of such a buffer at first, and more of it minutes later, then holds all of it
// from the start rather than growing all along a long job. Returns the bytes it went through; 0
// where the system cannot populate memory this way. Cheap for memory already resident.
std::size_t populateOtherHugePageMemory() noexcept;

// A standard allocator over allocateLarge, for vectors that hold pictures.
template <class T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() noexcept = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* memory = allocateLarge(n * sizeof(T));
        if (!memory) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t n) noexcept { freeLarge(memory, n * sizeof(T)); }

    // Elements made without a value are left uninitialised, as `new T` leaves them: a vector of
    // pixels grown by resize() is not cleared first (fresh pages are zero anyway).
    template <class U> void construct(U* at) noexcept(noexcept(U())) { ::new (static_cast<void*>(at)) U; }
    template <class U, class... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    template <class U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

} // namespace nembor
