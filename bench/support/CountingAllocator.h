// Counts the heap allocations made through operator new in the benchmark process, so that a
// benchmark can report how many a frame makes. Linking CountingAllocator.cpp into an executable
// replaces the global operator new and delete there (and in the libraries it loads).
#pragma once

#include <cstddef>
#include <cstdint>

namespace benchsupport {

// Calls of any operator new since the process started.
uint64_t allocationCount();

// Live bytes of the blocks operator new handed out, with the allocator's header of each: what a
// set of objects costs is the difference across building them.
size_t liveHeapBytes();

}  // namespace benchsupport
