/*
 * Takes the snapshots of live allocations, folding or narrowing whatever the platform keeps into
 * one layout of 32-bit words. A request goes to the replacement source if one is set, otherwise to
 * the platformSource() compiled in for Android or for a host. The Android one queries the C
 * library, while the host one folds a list that recordAllocation() and recordRelease() maintain
 * under a mutex. Either way the block handed out belongs to the caller until
 * releaseMallocLeakInfo().
 */
#include "platform/HeapDebug.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/SystemProperty.h"

#ifdef __ANDROID__
#include <dlfcn.h>
#else
#include <mutex>
#include <vector>
#endif

namespace platform {
namespace {

// A test seam; read by a dump on whichever thread asks for one.
std::atomic<MallocLeakInfoSource> sSource{nullptr};

// Wide enough for a 64-bit total on a 32-bit process, which would wrap as a size_t.
uint32_t saturate(uint64_t value) {
    // A total of 5 GiB is reported as 4294967295; a plain cast would wrap it to 1 GiB.
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(value);
}

#ifdef __ANDROID__

// Looked up rather than linked: the facility is not part of the stable system interface.
using GetLeakInfo = void (*)(uint8_t**, size_t*, size_t*, size_t*, size_t*);
using FreeLeakInfo = void (*)(uint8_t*);

MallocLeakInfo platformSource() {
    MallocLeakInfo result{};
    auto get = reinterpret_cast<GetLeakInfo>(dlsym(RTLD_DEFAULT, "get_malloc_leak_info"));
    // Without the entry point the result stays all zero, which callers read as nothing to report.
    if (get == nullptr) return result;
    uint8_t* info = nullptr;
    size_t overallSize = 0, infoSize = 0, totalMemory = 0, backtraceSize = 0;
    get(&info, &overallSize, &infoSize, &totalMemory, &backtraceSize);
    result.totalMemory = saturate(totalMemory);
    result.backtraceSize = saturate(backtraceSize);
    // The totals set above are kept even when there are no records; both record sizes stay 0.
    if (info == nullptr) return result;
    // With a 32-bit size_t the words already have the right width, so the system's own block goes
    // to the caller uncopied and the casts lose nothing.
    if constexpr (sizeof(size_t) == sizeof(uint32_t)) {
        result.info = info;
        result.overallSize = static_cast<uint32_t>(overallSize);
        result.infoSize = static_cast<uint32_t>(infoSize);
    } else {
        result.info =
            narrowLeakRecords(info, overallSize, infoSize, &result.overallSize, &result.infoSize);
        // The system's block can go only now, after its records were copied; the caller gets the
        // copy alone.
        auto release = reinterpret_cast<FreeLeakInfo>(dlsym(RTLD_DEFAULT, "free_malloc_leak_info"));
        if (release != nullptr) {
            release(info);
        } else {
            free(info);
        }
    }
    return result;
}

#else  // host: the allocation record

struct RecordedAllocation {
    const void* address;
    uint32_t size;
    uint32_t backtrace[kRecordedBacktraceSize];
};

// Allocations may be recorded from any thread, unlike the rest of the library's calls.
std::mutex sRecordMutex;
std::vector<RecordedAllocation> sRecord;

// Size, count and 16 frames make 18 words, or 72 bytes a record.
constexpr uint32_t kRecordWords = 2 + kRecordedBacktraceSize;

// The count in record[1] is left out, as it grows while records are being folded.
bool sameRecord(const uint32_t* record, const RecordedAllocation& allocation) {
    return record[0] == allocation.size &&
           std::memcmp(record + 2, allocation.backtrace, sizeof(allocation.backtrace)) == 0;
}

MallocLeakInfo platformSource() {
    MallocLeakInfo result{};
    result.backtraceSize = kRecordedBacktraceSize;
    std::lock_guard<std::mutex> lock(sRecordMutex);
    if (sRecord.empty()) return result;
    // Room for every allocation in a record of its own; folding only ever needs less.
    uint32_t* records =
        static_cast<uint32_t*>(malloc(sRecord.size() * kRecordWords * sizeof(uint32_t)));
    if (records == nullptr) return result;
    std::size_t count = 0;
    uint64_t totalMemory = 0;
    // Sizes 8, 8 and 24 with one shared backtrace give two records, counted 2 and 1, with
    // totalMemory 40 and overallSize 144.
    for (const RecordedAllocation& allocation : sRecord) {
        totalMemory += allocation.size;
        std::size_t r = 0;
        while (r < count && !sameRecord(records + r * kRecordWords, allocation)) ++r;
        uint32_t* record = records + r * kRecordWords;
        // No match leaves r at the first unused slot, which is filled with a count of 0 so that
        // the increment below serves new and repeated records alike.
        if (r == count) {
            record[0] = allocation.size;
            record[1] = 0;
            std::memcpy(record + 2, allocation.backtrace, sizeof(allocation.backtrace));
            ++count;
        }
        ++record[1];
    }
    result.info = reinterpret_cast<uint8_t*>(records);
    result.infoSize = kRecordWords * sizeof(uint32_t);
    // Covers only the records filled in, not the spare room at the end of the block.
    result.overallSize = saturate(count * result.infoSize);
    result.totalMemory = saturate(totalMemory);
    return result;
}

#endif  // __ANDROID__

}  // namespace

bool heapDebugEnabled() {
    char value[kSystemPropertyValueMax];
    if (getSystemProperty("libc.debug.malloc", value) == 0) return false;
    // The integer value as atoi reads it, without atoi's undefined overflow.
    return std::strtol(value, nullptr, 10) != 0;
}

MallocLeakInfo getMallocLeakInfo() {
    // Loaded once, so the pointer tested is the one called even if another thread replaces the
    // source in between.
    const MallocLeakInfoSource source = sSource.load();
    return source != nullptr ? source() : platformSource();
}

void releaseMallocLeakInfo(uint8_t* info) {
    free(info);
}

void setMallocLeakInfoSource(MallocLeakInfoSource source) {
    sSource.store(source);
}

uint8_t* narrowLeakRecords(const uint8_t* wide, std::size_t overallSize, std::size_t infoSize,
                           uint32_t* narrowOverallSize, uint32_t* narrowInfoSize) {
    *narrowOverallSize = 0;
    *narrowInfoSize = 0;
    const std::size_t words = infoSize / sizeof(uint64_t);
    // At least two words also means infoSize is not zero, which the division below relies on.
    if (wide == nullptr || words < 2) return nullptr;
    const std::size_t count = overallSize / infoSize;
    const std::size_t narrowInfo = words * sizeof(uint32_t);
    // Bounds the product, so the narrowed size fits its 32-bit result and the multiplication
    // cannot wrap.
    if (count == 0 || count > std::numeric_limits<uint32_t>::max() / narrowInfo) return nullptr;
    uint8_t* narrow = static_cast<uint8_t*>(malloc(count * narrowInfo));
    if (narrow == nullptr) return nullptr;
    for (std::size_t r = 0; r < count; ++r) {
        for (std::size_t w = 0; w < words; ++w) {
            uint64_t word;
            // Copied bytewise because a plain byte pointer promises no alignment for 64-bit reads.
            std::memcpy(&word, wide + r * infoSize + w * sizeof(word), sizeof(word));
            const uint32_t low = static_cast<uint32_t>(word);
            std::memcpy(narrow + r * narrowInfo + w * sizeof(low), &low, sizeof(low));
        }
    }
    *narrowOverallSize = static_cast<uint32_t>(count * narrowInfo);
    *narrowInfoSize = static_cast<uint32_t>(narrowInfo);
    return narrow;
}

#ifndef __ANDROID__

void recordAllocation(const void* address, uint32_t size, const uint32_t* backtrace,
                      uint32_t depth) {
    if (!heapDebugEnabled()) return;
    // Zeroed first, so frames past the given depth compare equal when sameRecord() looks at the
    // whole array.
    RecordedAllocation allocation{};
    allocation.address = address;
    allocation.size = size & 0x7fffffffu;
    const uint32_t frames = depth < kRecordedBacktraceSize ? depth : kRecordedBacktraceSize;
    if (backtrace != nullptr && frames > 0) {
        std::memcpy(allocation.backtrace, backtrace, frames * sizeof(uint32_t));
    }
    std::lock_guard<std::mutex> lock(sRecordMutex);
    sRecord.push_back(allocation);
}

// Works even when heap debugging has since been turned off, so earlier entries can still leave the
// list. One call removes one entry, the oldest with that address.
void recordRelease(const void* address) {
    std::lock_guard<std::mutex> lock(sRecordMutex);
    for (auto it = sRecord.begin(); it != sRecord.end(); ++it) {
        if (it->address == address) {
            sRecord.erase(it);
            return;
        }
    }
}

#endif  // __ANDROID__

}  // namespace platform
