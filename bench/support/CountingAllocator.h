// Counts the heap allocations made through operator new in the benchmark process, so that a
// benchmark can report how many a frame makes. Linking CountingAllocator.cpp into an executable
// replaces the global operator new and delete there (and in the libraries it loads).
#pragma once

#include <cstddef>
#include <cstdint>

namespace benchsupport {

// Calls of any operator new since the process started.
uint64_t allocationCount();

// Live bytes of the malloc heap (mallinfo2), allocator overhead included: what a set of
// objects really costs is the difference across building them.
size_t liveHeapBytes();

}  // namespace benchsupport
