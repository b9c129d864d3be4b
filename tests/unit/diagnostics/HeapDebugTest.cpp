// The heap-debug layer under the dumps. Covers: the host property read from the environment
// (name mapping, absent, cut values); the host allocation record (kept only while heap
// debugging is on, folding of equal allocations, releases, cut backtraces, the flag bit); the
// seam that replaces the source; and the narrowing of 64-bit records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DumpTestSupport.h"
#include "platform/HeapDebug.h"
#include "platform/SystemProperty.h"

using dumptest::ScopedHeapDebugProperty;
using platform::kRecordedBacktraceSize;
using platform::MallocLeakInfo;

namespace {

// The return value is the length of the text: 2 for "10". With the variable unset it is 0, and the
// buffer, which starts uninitialised here, must still come back as an empty string.
TEST(SystemProperty, HostReadsTheEnvironmentVariableNamedAfterTheProperty) {
    char value[platform::kSystemPropertyValueMax];
    {
        ScopedHeapDebugProperty unset(nullptr);
        EXPECT_EQ(platform::getSystemProperty("libc.debug.malloc", value), 0);
        EXPECT_STREQ(value, "");
    }
    ScopedHeapDebugProperty set("10");
    EXPECT_EQ(platform::getSystemProperty("libc.debug.malloc", value), 2);
    EXPECT_STREQ(value, "10");
}

// 200 characters go in and the first 91 come out. Building a std::string from value also relies on
// the cut text being terminated.
TEST(SystemProperty, ValueLongerThanThePlatformsLimitIsCut) {
    const std::string longValue(200, '7');
    ScopedHeapDebugProperty set(longValue.c_str());
    char value[platform::kSystemPropertyValueMax];
    EXPECT_EQ(platform::getSystemProperty("libc.debug.malloc", value), 91);
    EXPECT_EQ(std::string(value), longValue.substr(0, 91));
}

// The snapshot's records as words, and released.
std::vector<uint32_t> takeRecords(const MallocLeakInfo& info) {
    // The word count comes from overallSize, so an empty snapshot with null info gives an empty
    // vector. The block is released here, which means a snapshot can be passed in only once and
    // its info pointer is dead afterwards.
    std::vector<uint32_t> words(info.overallSize / sizeof(uint32_t));
    if (info.info != nullptr) std::memcpy(words.data(), info.info, info.overallSize);
    platform::releaseMallocLeakInfo(info.info);
    return words;
}

// Builds an expected record: size, count, then the frames filled up with zeros to
// kRecordedBacktraceSize. With frames {0x100, 0x200}, the words after those two are all 0.
std::vector<uint32_t> record(uint32_t size, uint32_t allocations, std::vector<uint32_t> frames) {
    std::vector<uint32_t> words = {size, allocations};
    frames.resize(kRecordedBacktraceSize, 0);
    words.insert(words.end(), frames.begin(), frames.end());
    return words;
}

// Appends the records in argument order, so the tests that use it also pin the order of records in
// a snapshot.
template <class... Records>
std::vector<uint32_t> concat(Records... records) {
    std::vector<uint32_t> all;
    (all.insert(all.end(), records.begin(), records.end()), ...);
    return all;
}

TEST(HeapDebugRecord, KeepsAllocationsOnlyWhileHeapDebuggingIsOn) {
    int a = 0, b = 0;
    const uint32_t frames[] = {0x100, 0x200};
    {
        ScopedHeapDebugProperty off("0");
        // Made while the property is "0". The snapshot taken below, with the property at "1", is
        // still empty, so the allocation was dropped and not held back until debugging came on.
        platform::recordAllocation(&a, 16, frames, 2);
    }
    ScopedHeapDebugProperty on("1");
    MallocLeakInfo empty = platform::getMallocLeakInfo();
    EXPECT_EQ(empty.info, nullptr);
    EXPECT_EQ(empty.overallSize, 0u);
    EXPECT_EQ(empty.totalMemory, 0u);

    platform::recordAllocation(&b, 8, frames, 2);
    const MallocLeakInfo one = platform::getMallocLeakInfo();
    EXPECT_EQ(one.totalMemory, 8u);
    EXPECT_EQ(takeRecords(one), record(8, 1, {0x100, 0x200}));
    // The record outlives a single test, and other tests compare it whole, so what was added has
    // to be taken out again.
    platform::recordRelease(&b);
}

TEST(HeapDebugRecord, FoldsEqualAllocationsAndForgetsReleasedOnes) {
    ScopedHeapDebugProperty on("1");
    int a = 0, b = 0, c = 0, d = 0;
    const uint32_t shared[] = {0x10, 0x20};
    const uint32_t other[] = {0x10, 0x30};
    // Four frames deeper than the record keeps; the expected record below holds only the first 16.
    std::vector<uint32_t> deep(kRecordedBacktraceSize + 4);
    for (size_t i = 0; i < deep.size(); ++i) deep[i] = static_cast<uint32_t>(0x1000 + i);
    platform::recordAllocation(&a, 24, shared, 2);
    platform::recordAllocation(&b, 0x80000018u, other, 2);  // flag bit set: still 24 bytes
    platform::recordAllocation(&c, 24, shared, 2);
    platform::recordAllocation(&d, 4, deep.data(), static_cast<uint32_t>(deep.size()));

    const MallocLeakInfo all = platform::getMallocLeakInfo();
    EXPECT_EQ(all.infoSize, (2 + kRecordedBacktraceSize) * 4);
    EXPECT_EQ(all.backtraceSize, kRecordedBacktraceSize);
    // Four allocations make three records: a and c share size and backtrace and fold into one with
    // count 2. b has the same size once its flag bit is cleared, but its second frame differs, so
    // it stays separate.
    EXPECT_EQ(all.overallSize, 3 * all.infoSize);
    EXPECT_EQ(all.totalMemory, 24u + 24u + 24u + 4u);
    EXPECT_EQ(takeRecords(all),
              concat(record(24, 2, {0x10, 0x20}), record(24, 1, {0x10, 0x30}),
                     record(4, 1, std::vector<uint32_t>(deep.begin(), deep.begin() + 16))));

    platform::recordRelease(&a);
    platform::recordRelease(&d);
    platform::recordRelease(&d);  // already gone: ignored
    const MallocLeakInfo left = platform::getMallocLeakInfo();
    EXPECT_EQ(left.totalMemory, 48u);
    // Releasing a lowers the shared record's count from 2 to 1, and d's record disappears. The
    // order changes too: b is now the oldest live allocation, so its record comes before c's. The
    // total is 24 + 24 = 48.
    EXPECT_EQ(takeRecords(left), concat(record(24, 1, {0x10, 0x30}), record(24, 1, {0x10, 0x20})));

    platform::recordRelease(&b);
    platform::recordRelease(&c);
    EXPECT_EQ(platform::getMallocLeakInfo().info, nullptr);
}

// One record of two words and no frames, a shape the real record does not produce, so the two
// sources cannot be confused. The block comes from malloc because takeRecords hands it to
// releaseMallocLeakInfo.
MallocLeakInfo fixedSource() {
    MallocLeakInfo info{};
    info.info = static_cast<uint8_t*>(malloc(8));
    const uint32_t words[] = {5, 1};
    std::memcpy(info.info, words, sizeof(words));
    info.overallSize = 8;
    info.infoSize = 8;
    info.totalMemory = 5;
    return info;
}

TEST(HeapDebugSeam, InjectedSourceReplacesTheRecordUntilReset) {
    ScopedHeapDebugProperty on("1");
    platform::setMallocLeakInfoSource(fixedSource);
    const MallocLeakInfo injected = platform::getMallocLeakInfo();
    EXPECT_EQ(injected.totalMemory, 5u);
    EXPECT_EQ(takeRecords(injected), (std::vector<uint32_t>{5, 1}));

    // Null brings the recorded allocations back. Without this reset the fixed snapshot would also
    // reach tests that run later.
    platform::setMallocLeakInfoSource(nullptr);
    int a = 0;
    // No frames at all is valid input: the record still has its full width, with every frame 0.
    platform::recordAllocation(&a, 3, nullptr, 0);
    const MallocLeakInfo recorded = platform::getMallocLeakInfo();
    EXPECT_EQ(recorded.totalMemory, 3u);
    EXPECT_EQ(takeRecords(recorded), record(3, 1, {}));
    platform::recordRelease(&a);
}

TEST(HeapDebugNarrowing, EveryWordKeepsItsLow32Bits) {
    // Two records of size, allocations and 2 frames, with a trailing partial record.
    const std::vector<uint64_t> wide = {
        0x1'0000'0040, 3, 0x7fff'1234'5678, 0, 16, 1, 0x7fff'0000'00aa, 0x7fff'0000'00bb, 99};
    // Both start at 1 so that the expected values can only come from the call.
    uint32_t overallSize = 1, infoSize = 1;
    // The input is 9 words, 72 bytes, in records of 32 bytes: two fit and the last word, 99, is
    // dropped. Each 8-byte word shrinks to 4, so a record becomes 16 bytes and the whole 32. The
    // first size, 0x100000040, loses its upper half and becomes 0x40.
    uint8_t* narrow = platform::narrowLeakRecords(reinterpret_cast<const uint8_t*>(wide.data()),
                                                  wide.size() * 8, 32, &overallSize, &infoSize);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(overallSize, 32u);
    EXPECT_EQ(infoSize, 16u);
    std::vector<uint32_t> words(8);
    std::memcpy(words.data(), narrow, 32);
    platform::releaseMallocLeakInfo(narrow);
    EXPECT_EQ(words, (std::vector<uint32_t>{0x40, 3, 0x12345678, 0, 16, 1, 0xaa, 0xbb}));
}

TEST(HeapDebugNarrowing, NoWholeRecordGivesNothing) {
    const uint64_t wide[3] = {8, 1, 0x10};
    uint32_t overallSize = 1, infoSize = 1;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(wide);
    // Three ways to have no whole record: 8-byte records, too small for a size and a count of 8
    // bytes each; 16 bytes of data for 24-byte records; and no data.
    EXPECT_EQ(platform::narrowLeakRecords(bytes, 24, 8, &overallSize, &infoSize), nullptr);
    EXPECT_EQ(platform::narrowLeakRecords(bytes, 16, 24, &overallSize, &infoSize), nullptr);
    EXPECT_EQ(platform::narrowLeakRecords(nullptr, 24, 24, &overallSize, &infoSize), nullptr);
    EXPECT_EQ(overallSize, 0u);
    EXPECT_EQ(infoSize, 0u);
}

}  // namespace
