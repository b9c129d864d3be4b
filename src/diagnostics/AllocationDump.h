// Dumps of the native heap's live allocations for leak hunting, taken from the C library's
// heap debugging (platform/HeapDebug.h). While heap debugging is off both dumps only log
// "libc.debug.malloc is not set!" and write nothing. Every line goes to the error log under
// the tag "Utils". Nothing else in the library calls them.
//
// Binary dump, for resolving the stack addresses later: five 32-bit words in the device's byte
// order (map length, overall size, info size, total memory, backtrace size; kDumpHeaderSize
// bytes), the first map-length bytes of /proc/<pid>/maps (at most kMaxMapLength, 0 when the
// map could not be read), then the records exactly as the heap debugging handed them over.
//
// Text report: " Allocation count %i" and " Total memory %i", then one line per record, the
// largest total (size x allocations) first: "size %8i, dup %4i, " and the record's non-zero
// return addresses as "0x%08x" separated by ", ".
#pragma once

#include <cstddef>

constexpr std::size_t kDumpHeaderSize = 20;
constexpr std::size_t kMaxMapLength = 0x10400;
// The file name of a binary dump, suffix and terminator included, must fit in this many bytes;
// a longer one is refused with a log line.
constexpr std::size_t kDumpFileNameSize = 1024;

// Writes the text report to path (created or truncated).
void dump_to_log(char const* path);
// Writes the binary dump to path, or with addSuffix to path + "_<pid>_<seconds since the
// epoch>.dat", so that repeated dumps do not overwrite each other.
void dump_malloc_leak_info(char const* path, bool addSuffix);
// Releases the records of a snapshot.
void free_malloc_leak_info(unsigned char* info);
