// Fixtures of the allocation-dump tests: the heap-debugging switch, a temporary folder, and
// snapshots built in code and handed to the library through the heap-debug layer's seam.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/HeapDebug.h"

namespace dumptest {

// Sets LIBC_DEBUG_MALLOC (null unsets it) for the scope and puts the old value back.
class ScopedHeapDebugProperty {
public:
    explicit ScopedHeapDebugProperty(const char* value);
    ~ScopedHeapDebugProperty();
    ScopedHeapDebugProperty(const ScopedHeapDebugProperty&) = delete;
    ScopedHeapDebugProperty& operator=(const ScopedHeapDebugProperty&) = delete;

private:
    bool mHadValue;
    std::string mOldValue;
};

// A fresh folder under the system's temporary directory, removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + "/" + name; }
    // Names of everything in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::string mPath;
};

struct Record {
    uint32_t size;
    uint32_t allocations;
    std::vector<uint32_t> backtrace;  // padded with 0 to the snapshot's backtrace size
};

// What the injected source hands out: a copy of words as the records, and the four values.
struct Snapshot {
    std::vector<uint32_t> words;
    bool nullInfo = false;
    uint32_t overallSize = 0;
    uint32_t infoSize = 0;
    uint32_t totalMemory = 0;
    uint32_t backtraceSize = 0;
};

// Records in the layout the C library uses: size, allocations, backtraceSize addresses; the
// total memory is the sum of size x allocations with the flag bit cleared.
Snapshot snapshotOf(const std::vector<Record>& records, uint32_t backtraceSize);

// Makes the heap-debug layer hand out copies of snapshot for the scope; counts the requests.
class InjectedLeakSource {
public:
    explicit InjectedLeakSource(Snapshot snapshot);
    ~InjectedLeakSource();
    InjectedLeakSource(const InjectedLeakSource&) = delete;
    InjectedLeakSource& operator=(const InjectedLeakSource&) = delete;

    int requests() const;
};

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

}  // namespace dumptest
