/*
 * Replaces the global operator new and delete with versions over malloc that keep two running
 * totals. The new forms here go through allocate or allocateAligned, the delete forms through
 * release, so each block is added and subtracted by the same measure. The totals are relaxed
 * atomics: threads lose no update, but reading them orders no other memory.
 */
#include "CountingAllocator.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> sAllocations{0};
// Usable bytes of the live blocks plus glibc's 8-byte header per block: what they occupy.
std::atomic<int64_t> sLiveBytes{0};
constexpr int64_t kChunkHeader = 8;

// Counts what malloc really gave, not what was asked: on 64-bit glibc a request for 100 bytes has
// 104 usable and adds 112.
void* counted(void* p) {
    sLiveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)) + kChunkHeader,
                         std::memory_order_relaxed);
    return p;
}

void release(void* p) {
    if (p == nullptr) return;
    // The size has to be read before the free, while the block is still valid.
    sLiveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)) + kChunkHeader,
                         std::memory_order_relaxed);
    std::free(p);
}

void* allocate(std::size_t size) {
    sAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may answer null; operator new must not.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) std::abort();
    return counted(p);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    sAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at 64
    // become 128.
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (p == nullptr) std::abort();
    return counted(p);
}

}  // namespace

namespace benchsupport {

uint64_t allocationCount() {
    return sAllocations.load(std::memory_order_relaxed);
}

size_t liveHeapBytes() {
    return static_cast<size_t>(sLiveBytes.load(std::memory_order_relaxed));
}

}  // namespace benchsupport

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
// Size and alignment can be ignored: malloc knows the block's size, and free also takes blocks
// from aligned_alloc.
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
