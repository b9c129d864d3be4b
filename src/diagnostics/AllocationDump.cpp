#include "diagnostics/AllocationDump.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bridge/Log.h"
#include "platform/HeapDebug.h"

namespace {

constexpr const char* kTag = "Utils";
constexpr uint32_t kSizeFlag = 0x80000000u;
constexpr std::size_t kRecordHeadWords = 2;  // size, allocations

uint32_t wordAt(const uint8_t* bytes, std::size_t index) {
    uint32_t word;
    std::memcpy(&word, bytes + index * sizeof(word), sizeof(word));
    return word;
}

bool heapDebugGate() {
    if (platform::heapDebugEnabled()) return true;
    loge_impl(kTag, "libc.debug.malloc is not set!");
    return false;
}

// One line of the text report. The key is 64-bit: a large size times its duplicates does not
// fit in 32 bits, and a wrapped key would print a wrong total and sort the record wrongly.
struct LeakEntry {
    uint64_t key;
    uint32_t allocations;
    const uint8_t* backtrace;
};

// Largest total first; equal totals by their backtraces, the first differing address deciding,
// larger first. Entries equal in both keep their record order (the sort is stable), which is
// the order repeated adjacent swaps under this rule end in.
struct ReportOrder {
    std::size_t frames;
    bool operator()(const LeakEntry& a, const LeakEntry& b) const {
        if (a.key != b.key) return a.key > b.key;
        for (std::size_t k = 0; k < frames; ++k) {
            const uint32_t fa = wordAt(a.backtrace, k);
            const uint32_t fb = wordAt(b.backtrace, k);
            if (fa != fb) return fa > fb;
        }
        return false;
    }
};

void writeReportEntry(FILE* fp, const LeakEntry& entry, std::size_t frames) {
    fprintf(fp, "size %8" PRIu64 ", dup %4" PRIu32 ", ", entry.key, entry.allocations);
    for (std::size_t k = 0; k < frames; ++k) {
        const uint32_t address = wordAt(entry.backtrace, k);
        if (address == 0) break;
        fprintf(fp, k == 0 ? "0x%08" PRIx32 : ", 0x%08" PRIx32, address);
    }
    fputc('\n', fp);
}

// Closes fp and reports whether everything written reached the file.
bool closeWritten(FILE* fp) {
    const bool failed = ferror(fp) != 0;
    return fclose(fp) == 0 && !failed;
}

// Reads at most kMaxMapLength bytes of the process's memory map into a new buffer; 0 bytes (and
// possibly no buffer) when the map is missing or unreadable.
std::size_t readMemoryMap(int pid, char** buffer) {
    *buffer = nullptr;
    char mapsPath[32];
    snprintf(mapsPath, sizeof(mapsPath), "/proc/%d/maps", pid);
    struct stat status;
    if (stat(mapsPath, &status) != 0) return 0;
    *buffer = static_cast<char*>(malloc(kMaxMapLength));
    if (*buffer == nullptr) return 0;
    std::size_t length = 0;
    const int fd = open(mapsPath, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        while (length < kMaxMapLength) {
            const ssize_t n = read(fd, *buffer + length, kMaxMapLength - length);
            if (n > 0) {
                length += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
        close(fd);
    }
    loge_impl(kTag, "**** read %d bytes from '%s'", static_cast<int>(length), mapsPath);
    return length;
}

void putWord(uint8_t* at, uint32_t word) {
    std::memcpy(at, &word, sizeof(word));
}

}  // namespace

void free_malloc_leak_info(unsigned char* info) {
    platform::releaseMallocLeakInfo(info);
}

void dump_to_log(char const* path) {
    if (!heapDebugGate()) return;
    const platform::MallocLeakInfo leaks = platform::getMallocLeakInfo();
    if (leaks.info == nullptr) return;

    FILE* fp = path != nullptr ? fopen(path, "w") : nullptr;
    if (fp == nullptr) {
        free_malloc_leak_info(leaks.info);
        loge_impl(kTag, "Error opening file.");
        return;
    }

    // Records are read at the info-size stride and only as many frames as one holds, so a
    // snapshot whose sizes disagree is never read past its end. A record without room for its
    // two leading words (an info size of 0 included) cannot be read at all: the report then
    // lists none.
    const std::size_t count = leaks.infoSize >= kRecordHeadWords * sizeof(uint32_t)
                                  ? leaks.overallSize / leaks.infoSize
                                  : 0;
    const std::size_t frames =
        count == 0 ? 0
                   : std::min<std::size_t>(leaks.backtraceSize,
                                           leaks.infoSize / sizeof(uint32_t) - kRecordHeadWords);
    fprintf(fp, " Allocation count %zu\n", count);
    fprintf(fp, " Total memory %" PRIu32 "\n", leaks.totalMemory);

    LeakEntry* table = nullptr;
    if (count > 0) {
        table = static_cast<LeakEntry*>(malloc(count * sizeof(LeakEntry)));
        if (table == nullptr) loge_impl(kTag, "Out of memory for %zu records.", count);
    }
    if (table != nullptr) {
        for (std::size_t i = 0; i < count; ++i) {
            const uint8_t* record = leaks.info + i * leaks.infoSize;
            table[i].key =
                static_cast<uint64_t>(wordAt(record, 0) & ~kSizeFlag) * wordAt(record, 1);
            table[i].allocations = wordAt(record, 1);
            table[i].backtrace = record + kRecordHeadWords * sizeof(uint32_t);
        }
        std::stable_sort(table, table + count, ReportOrder{frames});
        for (std::size_t i = 0; i < count; ++i) writeReportEntry(fp, table[i], frames);
    }

    if (!closeWritten(fp)) loge_impl(kTag, "Error writing file.");
    free(table);
    free_malloc_leak_info(leaks.info);
}

void dump_malloc_leak_info(char const* path, bool addSuffix) {
    loge_impl(kTag, "Enter dump_malloc_leak_info");
    if (!heapDebugGate()) return;

    loge_impl(kTag, "Before calling get_malloc_leak_info...");
    const platform::MallocLeakInfo leaks = platform::getMallocLeakInfo();
    loge_impl(kTag, "alloc size = %" PRIu32, leaks.overallSize);
    loge_impl(kTag, "alloc info size = %" PRIu32, leaks.infoSize);
    loge_impl(kTag, "total memory = %" PRIu32, leaks.totalMemory);
    loge_impl(kTag, "back trace size = %" PRIu32, leaks.backtraceSize);
    loge_impl(kTag, "header size = %d", static_cast<int>(kDumpHeaderSize));
    // No records behind non-zero sizes is as empty as zero sizes.
    if (leaks.overallSize == 0 || leaks.totalMemory == 0 || leaks.info == nullptr) {
        loge_impl(kTag, "alloc size or totalMemory is 0!");
        if (leaks.info != nullptr) free_malloc_leak_info(leaks.info);
        return;
    }

    const int pid = static_cast<int>(getpid());
    loge_impl(kTag, "pid=%d", pid);
    FILE* fp = nullptr;
    char fileName[kDumpFileNameSize] = {};
    if (path != nullptr) {
        const int length = addSuffix ? snprintf(fileName, sizeof(fileName), "%s_%d_%ld.dat", path,
                                                pid, static_cast<long>(time(nullptr)))
                                     : snprintf(fileName, sizeof(fileName), "%s", path);
        // A cut name would write some other file than the one asked for.
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof(fileName)) {
            loge_impl(kTag, "File name too long: %d bytes, at most %d.", length,
                      static_cast<int>(sizeof(fileName) - 1));
            free_malloc_leak_info(leaks.info);
            return;
        }
        fp = fopen(fileName, "wb");
    }
    loge_impl(kTag, "fp = %p", static_cast<void*>(fp));
    if (fp == nullptr) {
        loge_impl(kTag, "Failed to open");
        free_malloc_leak_info(leaks.info);
        return;
    }

    char* map = nullptr;
    const std::size_t mapLength = readMemoryMap(pid, &map);

    // On a 32-bit device the three sizes can add up past what a size_t holds.
    uint8_t* block = nullptr;
    std::size_t blockSize = 0;
    if (leaks.overallSize <= SIZE_MAX - kDumpHeaderSize - mapLength) {
        blockSize = kDumpHeaderSize + mapLength + leaks.overallSize;
        block = static_cast<uint8_t*>(malloc(blockSize));
    }
    if (block != nullptr) {
        putWord(block, static_cast<uint32_t>(mapLength));
        putWord(block + 4, leaks.overallSize);
        putWord(block + 8, leaks.infoSize);
        putWord(block + 12, leaks.totalMemory);
        putWord(block + 16, leaks.backtraceSize);
        if (mapLength > 0) std::memcpy(block + kDumpHeaderSize, map, mapLength);
        std::memcpy(block + kDumpHeaderSize + mapLength, leaks.info, leaks.overallSize);
        const bool written = fwrite(block, 1, blockSize, fp) == blockSize;
        if (closeWritten(fp) && written) {
            loge_impl(kTag, "Finish writing trace to file: %s", fileName);
        } else {
            loge_impl(kTag, "Error writing file.");
        }
    } else {
        loge_impl(kTag, "Out of memory for a dump of %" PRIu32 " bytes of records.",
                  leaks.overallSize);
        fclose(fp);
    }
    free(map);
    free_malloc_leak_info(leaks.info);
    free(block);
}
