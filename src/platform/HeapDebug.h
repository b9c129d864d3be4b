// The one door to the C library's heap debugging: whether it is on, and a snapshot of every
// live allocation for leak hunting. On a device the snapshot comes from the system's
// get_malloc_leak_info, found at run time (it is missing where the C library was built without
// it, and then the snapshot is empty). A host C library has no such facility, so there the
// snapshot is built from an allocation record this layer keeps: whatever is handed to
// recordAllocation() while heap debugging is on and not yet handed to recordRelease(). Tests
// may replace either source with their own (setMallocLeakInfoSource).
//
// Heap debugging is on when the system property "libc.debug.malloc" holds a non-zero integer;
// on a host that is the environment variable LIBC_DEBUG_MALLOC (platform/SystemProperty.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// One snapshot. info holds overallSize / infoSize records of 32-bit words in the device's byte
// order: the size (bit 31 is a flag, not part of the size), the number of identical allocations
// folded into the record, then backtraceSize return addresses, 0 past the recorded depth.
// info is the caller's: allocated with malloc and released with releaseMallocLeakInfo. Null
// info, with both sizes 0, means there is nothing to report.
struct MallocLeakInfo {
    uint8_t* info;
    uint32_t overallSize;    // bytes of all records
    uint32_t infoSize;       // bytes of one record
    uint32_t totalMemory;    // sum of the sizes of all live allocations
    uint32_t backtraceSize;  // frames per record
};

bool heapDebugEnabled();

MallocLeakInfo getMallocLeakInfo();
void releaseMallocLeakInfo(uint8_t* info);

// Replaces the source of getMallocLeakInfo(); null restores the platform's own. A source's info
// must come from malloc, since it is released with free.
using MallocLeakInfoSource = MallocLeakInfo (*)();
void setMallocLeakInfoSource(MallocLeakInfoSource source);

// A 64-bit C library hands over records of 64-bit words, while the dumps read 32-bit words.
// Returns a new malloc'ed block with the same records, every word cut to its low 32 bits, and
// sets the narrowed sizes; null with both sizes 0 when there is no whole record of at least the
// two leading words, or no memory. Used on 64-bit devices; a plain function so hosts test it.
uint8_t* narrowLeakRecords(const uint8_t* wide, std::size_t overallSize, std::size_t infoSize,
                           uint32_t* narrowOverallSize, uint32_t* narrowInfoSize);

#ifndef __ANDROID__
// Frames kept per recorded allocation; deeper backtraces are cut.
constexpr uint32_t kRecordedBacktraceSize = 16;

// Host allocation record. Ignored while heap debugging is off. Allocations of the same size and
// backtrace fold into one record. The size's bit 31 is dropped, as the records use it as a flag.
void recordAllocation(const void* address, uint32_t size, const uint32_t* backtrace,
                      uint32_t depth);
// Forgets the allocation at address; an address never recorded is ignored.
void recordRelease(const void* address);
#endif

}  // namespace platform
