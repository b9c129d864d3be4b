/*
 * Gives the dump tests scoped state: an environment variable and a temporary folder that
 * destructors put back or delete, and a leak source that serves records built in code. snapshotOf
 * flattens records into words; InjectedLeakSource moves them into a file-wide snapshot and
 * registers injectedSource, which builds a fresh heap block for a request. The snapshot and the
 * request counter are shared statics because injectedSource takes no arguments, so two
 * InjectedLeakSource objects alive at once would overwrite each other's data.
 */
#include "DumpTestSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace dumptest {
namespace {

constexpr const char* kVariable = "LIBC_DEBUG_MALLOC";

Snapshot sSnapshot;
int sRequests = 0;

platform::MallocLeakInfo injectedSource() {
    ++sRequests;
    platform::MallocLeakInfo info{};
    info.overallSize = sSnapshot.overallSize;
    info.infoSize = sSnapshot.infoSize;
    info.totalMemory = sSnapshot.totalMemory;
    info.backtraceSize = sSnapshot.backtraceSize;
    if (!sSnapshot.nullInfo) {
        // One byte more than the words, so that an empty snapshot still has a non-null block.
        const size_t bytes = sSnapshot.words.size() * sizeof(uint32_t);
        // The block comes from malloc and belongs to whoever asked for the snapshot.
        info.info = static_cast<uint8_t*>(malloc(bytes + 1));
        if (bytes > 0) std::memcpy(info.info, sSnapshot.words.data(), bytes);
    }
    return info;
}

}  // namespace

ScopedHeapDebugProperty::ScopedHeapDebugProperty(const char* value) {
    const char* old = getenv(kVariable);
    mHadValue = old != nullptr;
    // Copied at once, because the setenv or unsetenv below may invalidate the pointer getenv
    // returned.
    if (mHadValue) mOldValue = old;
    if (value != nullptr) {
        setenv(kVariable, value, 1);
    } else {
        unsetenv(kVariable);
    }
}

ScopedHeapDebugProperty::~ScopedHeapDebugProperty() {
    if (mHadValue) {
        setenv(kVariable, mOldValue.c_str(), 1);
    } else {
        unsetenv(kVariable);
    }
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nr_dump_XXXXXX").string();
    // mkdtemp replaces the six X characters inside pattern, hence the writable string. On failure
    // mPath stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) mPath = pattern;
}

TempFolder::~TempFolder() {
    if (mPath.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

std::vector<std::string> TempFolder::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mPath)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

Snapshot snapshotOf(const std::vector<Record>& records, uint32_t backtraceSize) {
    Snapshot snapshot;
    uint64_t total = 0;
    for (const Record& record : records) {
        snapshot.words.push_back(record.size);
        snapshot.words.push_back(record.allocations);
        for (uint32_t k = 0; k < backtraceSize; ++k) {
            snapshot.words.push_back(k < record.backtrace.size() ? record.backtrace[k] : 0);
        }
        // Only the total drops the top bit; the word pushed above keeps it. Size 0x80000018 with 2
        // allocations adds 24 * 2 = 48. The sum runs in 64 bits and is cut to 32 at the end.
        total += static_cast<uint64_t>(record.size & 0x7fffffffu) * record.allocations;
    }
    snapshot.infoSize = (2 + backtraceSize) * sizeof(uint32_t);
    snapshot.overallSize = static_cast<uint32_t>(snapshot.words.size() * sizeof(uint32_t));
    snapshot.totalMemory = static_cast<uint32_t>(total);
    snapshot.backtraceSize = backtraceSize;
    return snapshot;
}

InjectedLeakSource::InjectedLeakSource(Snapshot snapshot) {
    sSnapshot = std::move(snapshot);
    sRequests = 0;
    platform::setMallocLeakInfoSource(injectedSource);
}

InjectedLeakSource::~InjectedLeakSource() {
    platform::setMallocLeakInfoSource(nullptr);
}

int InjectedLeakSource::requests() const {
    return sRequests;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool fileExists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

}  // namespace dumptest
