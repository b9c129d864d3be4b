// The allocation dumps over snapshots built in code. Covers: the heap-debugging gate (no file,
// one log line, no snapshot taken); the binary dump's header read back field by field, its map
// text (whole, and cut at 66,560 bytes), its records, its log lines and its file name with and
// without the suffix; empty snapshots; files that cannot be opened or written; names too long
// for the name buffer; and the text report's order, backtrace printing and odd record layouts.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>

#include "DumpTestSupport.h"
#include "diagnostics/AllocationDump.h"
#include "support/LogCapture.h"

using dumptest::InjectedLeakSource;
using dumptest::readFile;
using dumptest::Record;
using dumptest::ScopedHeapDebugProperty;
using dumptest::Snapshot;
using dumptest::snapshotOf;
using dumptest::TempFolder;
using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

// The expected log lines in this file are built at this level, so a dump that logged the same text
// at another level would fail the whole-list comparisons.
constexpr int kError = LogCapture::kError;

LogLine utils(const std::string& text) {
    return {kError, "Utils", text};
}

// Copies the four bytes out instead of casting the pointer, because a string's data need not be
// aligned for a word. The word is read in the machine's own byte order. There is no bounds check:
// offset + 4 must not exceed the size.
uint32_t wordAt(const std::string& bytes, size_t offset) {
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, sizeof(word));
    return word;
}

// The words laid out as they lie in memory, in host byte order, so the result can be compared
// directly with the record part of a dump.
std::string bytesOf(const std::vector<uint32_t>& words) {
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4);
}

// Reads the map as it is at the moment of the call. It can differ from the map a dump took a
// little earlier, so callers compare just the parts that stay stable.
std::string ownMaps() {
    return readFile("/proc/" + std::to_string(getpid()) + "/maps");
}

// Two records, of 4 frames each, as the binary dump's tests take them.
Snapshot twoRecords() {
    // With 4 frames a record takes 2 + 4 words, or 24 bytes, so the two make 48. The first record
    // names two frames and still fills its four slots. The second has the top bit set as a flag:
    // 0x80000028 stands for a size of 0x28 = 40, which gives 10 x 3 + 40 x 1 = 70 bytes in total.
    return snapshotOf({{10, 3, {0x1000, 0x2000}}, {0x80000028, 1, {0xa, 0xb, 0xc, 0xd}}}, 4);
}

class AllocationDump : public ::testing::Test {
protected:
    // Opens the gate before the test body runs, so tests on this fixture get past the property
    // check and reach the behaviour they are about.
    ScopedHeapDebugProperty mHeapDebug{"1"};
    TempFolder mFolder;
    LogCapture mLog;
};

// ---------------------------------------------------------------- the gate

struct GateCase {
    const char* name;
    const char* value;  // null: unset
    bool on;
};

// The value counts as a leading decimal number, and anything but zero is on. "0x1" stops at the x
// and gives 0, while "10 backtraces" gives 10. Text without leading digits gives 0.
const GateCase kGateCases[] = {
    {"Unset", nullptr, false},
    {"Zero", "0", false},
    {"Empty", "", false},
    {"NotANumber", "yes", false},
    {"HexReadAsZero", "0x1", false},
    {"One", "1", true},
    {"Negative", "-1", true},
    {"LeadingDigits", "10 backtraces", true},
};

// Does not build on the AllocationDump fixture, since that one sets the property to "1" and these
// cases set it themselves.
class AllocationDumpGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(AllocationDumpGate, OffWritesNothingAndSaysSoOnWritesBoth) {
    ScopedHeapDebugProperty property(GetParam().value);
    TempFolder folder;
    InjectedLeakSource source(twoRecords());
    LogCapture log;

    dump_to_log(folder.file("report.txt").c_str());
    dump_malloc_leak_info(folder.file("dump.dat").c_str(), false);

    if (GetParam().on) {
        // The report is written first but expected second, so the comparison relies on the
        // folder's entries coming in name order.
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"dump.dat", "report.txt"}));
        // One snapshot request for each of the two dumps.
        EXPECT_EQ(source.requests(), 2);
        EXPECT_FALSE(log.contains("Utils", "libc.debug.malloc is not set!"));
    } else {
        EXPECT_TRUE(folder.entries().empty());
        EXPECT_EQ(source.requests(), 0);
        // The report checks the gate before logging anything. The binary dump logs its Enter line
        // first and then checks, which is why two calls leave three lines.
        EXPECT_EQ(log.lines(), (std::vector<LogLine>{utils("libc.debug.malloc is not set!"),
                                                     utils("Enter dump_malloc_leak_info"),
                                                     utils("libc.debug.malloc is not set!")}));
    }
}

// The case name becomes part of the test's name, so it has to be unique in its table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Values, AllocationDumpGate, ::testing::ValuesIn(kGateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- binary dump

TEST_F(AllocationDump, BinaryDumpHoldsHeaderMapAndRecordsAtExactlyThePath) {
    const Snapshot snapshot = twoRecords();
    InjectedLeakSource source(snapshot);
    const std::string path = mFolder.file("a.dat");

    dump_malloc_leak_info(path.c_str(), false);

    // Stops here on failure, as the rest of the test reads this file. The exact name also shows
    // that no suffix was added.
    ASSERT_EQ(mFolder.entries(), std::vector<std::string>{"a.dat"});
    const std::string dump = readFile(path);
    ASSERT_GE(dump.size(), kDumpHeaderSize);
    // The map's length comes first in the header, and the records can be found only through it:
    // they start at 20 + mapLength.
    const uint32_t mapLength = wordAt(dump, 0);
    EXPECT_EQ(wordAt(dump, 4), 48u);   // overall size: 2 records of 2 + 4 words
    EXPECT_EQ(wordAt(dump, 8), 24u);   // info size
    EXPECT_EQ(wordAt(dump, 12), 70u);  // total memory: 10 x 3 + 40 x 1, flag bit cleared
    EXPECT_EQ(wordAt(dump, 16), 4u);   // backtrace size
    // Has to hold before the substr calls below, which throw when their start lies past the end of
    // the string.
    ASSERT_EQ(dump.size(), kDumpHeaderSize + mapLength + 48u);

    // A test process's map is far below the cap, so it is there whole.
    const std::string map = dump.substr(kDumpHeaderSize, mapLength);
    ASSERT_GT(mapLength, 0u);
    EXPECT_LT(mapLength, kMaxMapLength);
    EXPECT_EQ(map.back(), '\n');
    const std::string maps = ownMaps();
    // Compares just the first line, because later parts of the map, such as the heap, may change
    // between the dump and this second read.
    EXPECT_EQ(map.substr(0, map.find('\n')), maps.substr(0, maps.find('\n')));

    // The records are copied word for word, so the flag bit is still set in them even though the
    // header's total was counted without it.
    EXPECT_EQ(dump.substr(kDumpHeaderSize + mapLength), bytesOf(snapshot.words));

    const std::string mapsPath = "/proc/" + std::to_string(getpid()) + "/maps";
    std::vector<LogLine> lines = mLog.lines();
    ASSERT_EQ(lines.size(), 11u);
    // The printed pointer differs from run to run. Its start is checked here, then the text is
    // replaced by a fixed word so that the whole list can be compared at once. Index 8 relies on
    // the count asserted above.
    EXPECT_EQ(lines[8].text.rfind("fp = 0x", 0), 0u) << lines[8].text;
    lines[8].text = "fp";
    EXPECT_EQ(
        lines,
        (std::vector<LogLine>{
            utils("Enter dump_malloc_leak_info"),
            utils("Before calling get_malloc_leak_info..."),
            utils("alloc size = 48"),
            utils("alloc info size = 24"),
            utils("total memory = 70"),
            utils("back trace size = 4"),
            utils("header size = 20"),
            utils("pid=" + std::to_string(getpid())),
            utils("fp"),
            utils("**** read " + std::to_string(mapLength) + " bytes from '" + mapsPath + "'"),
            utils("Finish writing trace to file: " + path),
        }));
}

// Pages of alternating protection each make a line of the memory map. Placed below everything
// else, they fill the first 66,560 bytes of the map with lines that stay the same while the
// test runs, so the cut can be compared byte for byte.
class ManyMappings {
public:
    // A map line for such a page takes about 40 bytes, so 4000 of them give about 160,000 bytes,
    // well past the 66,560 that are kept.
    static constexpr size_t kPages = 4000;

    ManyMappings() {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        mLength = kPages * page;
        void* hint = reinterpret_cast<void*>(0x10000000);
        // MAP_FIXED_NOREPLACE makes the call fail when the range is taken, where plain MAP_FIXED
        // would silently replace what is there. Kernels that don't know the flag treat the address
        // as a hint and may place the block elsewhere, so success alone does not prove the
        // address.
        mBase = mmap(hint, mLength, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
                     -1, 0);
        if (mBase == MAP_FAILED) return;
        // Makes pages 0, 2, 4 and so on readable and leaves the odd ones without access.
        // Neighbours with equal protection would be merged into a single map line.
        for (size_t i = 0; i < kPages; i += 2) {
            mprotect(static_cast<char*>(mBase) + i * page, page, PROT_READ);
        }
    }
    ~ManyMappings() {
        // One call over the full length releases the pages whatever their protection. MAP_FAILED
        // is the marker for no mapping, since mmap does not report failure with null.
        if (mBase != MAP_FAILED) munmap(mBase, mLength);
    }
    bool placed() const { return mBase != MAP_FAILED; }

private:
    void* mBase = MAP_FAILED;
    size_t mLength = 0;
};

TEST_F(AllocationDump, MemoryMapLongerThanTheCapIsCutAt66560Bytes) {
    // Has to live until the map is read again below, or the two maps would no longer start alike.
    ManyMappings mappings;
    if (!mappings.placed()) GTEST_SKIP() << "address 0x10000000 is taken in this process";
    InjectedLeakSource source(twoRecords());
    const std::string path = mFolder.file("cut.dat");

    dump_malloc_leak_info(path.c_str(), false);

    const std::string maps = ownMaps();
    // Confirms that the block really sits at the requested address with nothing below it.
    // Otherwise the compared bytes could include lines that change during the test.
    ASSERT_EQ(maps.rfind("10000000-", 0), 0u) << "the mappings are not first in the map";
    ASSERT_GT(maps.size(), kMaxMapLength);
    const std::string dump = readFile(path);
    ASSERT_EQ(wordAt(dump, 0), 66560u);
    // 20 bytes of header, 66,560 of map and 48 of records make 66,628: cutting the map does not
    // cost any records.
    ASSERT_EQ(dump.size(), kDumpHeaderSize + 66560u + 48u);
    EXPECT_EQ(dump.substr(kDumpHeaderSize, 66560), maps.substr(0, 66560));
    EXPECT_EQ(dump.substr(kDumpHeaderSize + 66560), bytesOf(twoRecords().words));
    EXPECT_TRUE(mLog.contains(
        "Utils", "**** read 66560 bytes from '/proc/" + std::to_string(getpid()) + "/maps'"));
}

TEST_F(AllocationDump, SuffixNamesTheFileAfterProcessAndSeconds) {
    InjectedLeakSource source(twoRecords());
    // The clock is read before and after the dump, so the test still passes when a second ticks
    // over in between.
    const long before = static_cast<long>(time(nullptr));
    dump_malloc_leak_info(mFolder.file("leaks").c_str(), true);
    const long after = static_cast<long>(time(nullptr));

    const std::vector<std::string> entries = mFolder.entries();
    ASSERT_EQ(entries.size(), 1u);
    const std::string prefix = "leaks_" + std::to_string(getpid()) + "_";
    const std::string& name = entries[0];
    ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
    ASSERT_EQ(name.substr(name.size() - 4), ".dat") << name;
    // What is left between the prefix and ".dat". In "leaks_123_1234567890.dat", 24 characters
    // less 10 and 4 leave the 10 digits of the seconds.
    const std::string seconds = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    EXPECT_GE(std::stol(seconds), before);
    EXPECT_LE(std::stol(seconds), after);
    EXPECT_TRUE(mLog.contains("Utils", "Finish writing trace to file: " + mFolder.file(name)));
}

struct EmptyCase {
    const char* name;
    Snapshot snapshot;
};

// Changes what the snapshot claims about itself and leaves its words alone, so sizes and records
// can be made to disagree. The argument is a copy, so the caller's snapshot stays as it was.
Snapshot withValues(Snapshot s, uint32_t overallSize, uint32_t totalMemory, bool nullInfo) {
    s.overallSize = overallSize;
    s.totalMemory = totalMemory;
    s.nullInfo = nullInfo;
    return s;
}

const EmptyCase kEmptyCases[] = {
    {"NoRecordBytes", withValues(twoRecords(), 0, 70, false)},
    {"NoTotalMemory", withValues(twoRecords(), 48, 0, false)},
    {"NothingAtAll", withValues(Snapshot{}, 0, 0, true)},
    // A source that gives sizes but no records: nothing to copy from.
    {"SizesWithoutRecords", withValues(twoRecords(), 48, 70, true)},
};

class AllocationDumpEmpty : public AllocationDump,
                            public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(AllocationDumpEmpty, BinaryDumpOfNothingWritesNoFile) {
    InjectedLeakSource source(GetParam().snapshot);
    dump_malloc_leak_info(mFolder.file("a.dat").c_str(), false);
    EXPECT_TRUE(mFolder.entries().empty());
    ASSERT_FALSE(mLog.lines().empty());
    // A zero size, a zero total and absent records all end in this same line, which has to be the
    // last one logged.
    EXPECT_EQ(mLog.lines().back(), utils("alloc size or totalMemory is 0!"));
}

INSTANTIATE_TEST_SUITE_P(Snapshots, AllocationDumpEmpty, ::testing::ValuesIn(kEmptyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- files

struct UnopenableCase {
    const char* name;
    bool nullPath;
};

const UnopenableCase kUnopenableCases[] = {{"MissingFolder", false}, {"NullPath", true}};

class AllocationDumpUnopenable : public AllocationDump,
                                 public ::testing::WithParamInterface<UnopenableCase> {};

TEST_P(AllocationDumpUnopenable, EachDumpLogsItsLineAndCreatesNothing) {
    InjectedLeakSource source(twoRecords());
    // The folders in between do not exist, and opening a file for writing does not create them.
    const std::string missing = mFolder.file("no/such/folder/a");
    const char* path = GetParam().nullPath ? nullptr : missing.c_str();

    dump_to_log(path);
    EXPECT_EQ(mLog.lines(), std::vector<LogLine>{utils("Error opening file.")});

    // Cleared so that the checks below see just the binary dump's lines.
    mLog.clear();
    dump_malloc_leak_info(path, false);
    ASSERT_GE(mLog.lines().size(), 2u);
    // "(nil)" is how glibc prints a null pointer. The size check above keeps the subtraction from
    // wrapping below zero.
    EXPECT_EQ(mLog.lines()[mLog.lines().size() - 2], utils("fp = (nil)"));
    EXPECT_EQ(mLog.lines().back(), utils("Failed to open"));
    EXPECT_TRUE(mFolder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, AllocationDumpUnopenable, ::testing::ValuesIn(kUnopenableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AllocationDump, AFullDeviceIsReportedAsAWriteError) {
    InjectedLeakSource source(twoRecords());
    // /dev/full opens normally, but writes to it fail for lack of space. With buffered output the
    // failure may show up only when the buffer is flushed or the file is closed, so those results
    // matter too.
    dump_to_log("/dev/full");
    EXPECT_EQ(mLog.lines(), std::vector<LogLine>{utils("Error writing file.")});
    mLog.clear();
    dump_malloc_leak_info("/dev/full", false);
    ASSERT_FALSE(mLog.lines().empty());
    EXPECT_EQ(mLog.lines().back(), utils("Error writing file."));
    EXPECT_FALSE(mLog.contains("Utils", "Finish writing trace to file: /dev/full"));
}

// A path of exactly length characters inside folder, its folders created; components stay
// well below the file system's name limit.
std::string pathOfLength(const std::string& folder, size_t length) {
    std::string path = folder;
    // Each round adds 200 characters and runs only while more than 201 are missing, so 2 to 201
    // remain for the last component. From a folder of 23 characters to 1023, four rounds reach 823
    // and a slash with 199 letters completes it. The length must exceed the folder's by at least
    // 2, or the unsigned subtractions wrap.
    while (length - path.size() > 201) {
        path += "/" + std::string(199, 'd');
        // Makes one level at a time, so it has to run inside the loop, while the parent is the
        // folder just created.
        std::filesystem::create_directory(path);
    }
    path += "/" + std::string(length - path.size() - 1, 'f');
    return path;
}

struct NameLengthCase {
    const char* name;
    size_t pathLength;
    bool addSuffix;
    bool written;
};

// The buffer holds 1024 bytes with the terminator, so 1023 characters fit and 1024 do not. The
// third path, at 1016, would fit alone, but a suffix with a one-digit process id and ten digits of
// seconds already adds 17.
const NameLengthCase kNameLengthCases[] = {
    {"FillsTheBuffer", kDumpFileNameSize - 1, false, true},
    {"OneTooLong", kDumpFileNameSize, false, false},
    {"SuffixDoesNotFit", kDumpFileNameSize - 8, true, false},
};

class AllocationDumpNameLength : public AllocationDump,
                                 public ::testing::WithParamInterface<NameLengthCase> {};

TEST_P(AllocationDumpNameLength, NameThatDoesNotFitIsRefusedNotCut) {
    InjectedLeakSource source(twoRecords());
    const std::string path = pathOfLength(mFolder.path(), GetParam().pathLength);
    ASSERT_EQ(path.size(), GetParam().pathLength);
    // Needed just for its length, which stays the same even if the dump runs a second later.
    const std::string suffix = "_" + std::to_string(getpid()) + "_" +
                               std::to_string(static_cast<long>(time(nullptr))) + ".dat";
    const size_t nameLength = path.size() + (GetParam().addSuffix ? suffix.size() : 0);

    dump_malloc_leak_info(path.c_str(), GetParam().addSuffix);

    const std::string parent = std::filesystem::path(path).parent_path().string();
    // Counts the entries in the deepest folder, where a shortened last component would end up. The
    // default-built iterator marks the end.
    const auto files = std::distance(std::filesystem::directory_iterator(parent),
                                     std::filesystem::directory_iterator());
    if (GetParam().written) {
        EXPECT_TRUE(dumptest::fileExists(path));
        // The log library cuts lines at 1023 characters, so only the start of the name shows.
        ASSERT_FALSE(mLog.lines().empty());
        const std::string finish = "Finish writing trace to file: " + path;
        // Asks whether the full message begins with what was logged, not the reverse. The message
        // has 30 + 1023 = 1053 characters, more than a log line keeps.
        EXPECT_EQ(finish.rfind(mLog.lines().back().text, 0), 0u) << mLog.lines().back().text;
        // Without a minimum length, an empty or very short line would pass the check above.
        EXPECT_GT(mLog.lines().back().text.size(), 1000u);
    } else {
        EXPECT_EQ(files, 0) << "a file was written under a cut name";
        ASSERT_FALSE(mLog.lines().empty());
        EXPECT_EQ(mLog.lines().back(), utils("File name too long: " + std::to_string(nameLength) +
                                             " bytes, at most 1023."));
        // The length is checked before any attempt to open the file.
        EXPECT_FALSE(mLog.contains("Utils", "Failed to open"));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, AllocationDumpNameLength, ::testing::ValuesIn(kNameLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- text report

Snapshot withLayout(Snapshot s, uint32_t infoSize, uint32_t backtraceSize) {
    // Changes the declared layout without touching the words, so the report has to cope with a
    // layout that does not match them.
    s.infoSize = infoSize;
    s.backtraceSize = backtraceSize;
    return s;
}

Snapshot raw(std::vector<uint32_t> words, uint32_t infoSize, uint32_t backtraceSize,
             uint32_t totalMemory) {
    Snapshot s;
    // The size is taken before the move below, which leaves words without its contents.
    s.overallSize = static_cast<uint32_t>(words.size() * 4);
    s.words = std::move(words);
    s.infoSize = infoSize;
    s.backtraceSize = backtraceSize;
    s.totalMemory = totalMemory;
    return s;
}

struct ReportCase {
    const char* name;
    Snapshot snapshot;
    const char* expected;
};

// Sizes are printed as size x count. Larger products come first, ties go to the larger address at
// the first differing frame, and full ties keep record order. Among the three products of 20,
// frame 5 beats 2, then 4 beats 3. The product needs 64 bits: 0x40000000 x 8 is 8589934592, but 0
// in 32 bits, which is why the snapshot's total there stays 5. A record count is whole records
// only: 16 bytes at 12 each give 1.
const ReportCase kReportCases[] = {
    {"FortyBeforeThirtyAndBacktraceStopsAtFirstZero",
     snapshotOf({{10, 3, {0x1234, 0xdeadbeef, 0, 0x5}}, {40, 1, {0xa, 0xb, 0xc, 0xd}}}, 4),
     " Allocation count 2\n"
     " Total memory 70\n"
     "size       40, dup    1, 0x0000000a, 0x0000000b, 0x0000000c, 0x0000000d\n"
     "size       30, dup    3, 0x00001234, 0xdeadbeef\n"},
    {"EqualTotalsLargerFirstDifferingAddressFirst",
     snapshotOf({{10, 2, {1, 2, 3}}, {20, 1, {1, 5}}, {5, 4, {1, 2, 4}}}, 3),
     " Allocation count 3\n"
     " Total memory 60\n"
     "size       20, dup    1, 0x00000001, 0x00000005\n"
     "size       20, dup    4, 0x00000001, 0x00000002, 0x00000004\n"
     "size       20, dup    2, 0x00000001, 0x00000002, 0x00000003\n"},
    {"EqualTotalsAndBacktracesKeepRecordOrder",
     snapshotOf({{5, 2, {7}}, {1, 1, {9}}, {10, 1, {7}}}, 1),
     " Allocation count 3\n"
     " Total memory 21\n"
     "size       10, dup    2, 0x00000007\n"
     "size       10, dup    1, 0x00000007\n"
     "size        1, dup    1, 0x00000009\n"},
    {"NoBacktracesKeepRecordOrderAndPrintNoAddress",
     snapshotOf({{3, 4, {}}, {12, 1, {}}, {6, 2, {}}}, 0),
     " Allocation count 3\n"
     " Total memory 36\n"
     "size       12, dup    4, \n"
     "size       12, dup    1, \n"
     "size       12, dup    2, \n"},
    {"FlagBitIsNotPartOfTheSize", snapshotOf({{30, 1, {1}}, {0x80000010, 2, {2}}}, 1),
     " Allocation count 2\n"
     " Total memory 62\n"
     "size       32, dup    2, 0x00000002\n"
     "size       30, dup    1, 0x00000001\n"},
    {"TotalPast32BitsStaysWhole", snapshotOf({{5, 1, {1}}, {0x40000000, 8, {2}}}, 1),
     " Allocation count 2\n"
     " Total memory 5\n"
     "size 8589934592, dup    8, 0x00000002\n"
     "size        5, dup    1, 0x00000001\n"},
    {"InfoSizeZeroListsNoRecords", withLayout(twoRecords(), 0, 4),
     " Allocation count 0\n"
     " Total memory 70\n"},
    // Records of 3 words with a backtrace size of 4: only the one frame a record holds is read.
    {"RecordsSmallerThanTheirBacktraceSize", raw({8, 1, 0x11, 16, 1, 0x22}, 12, 4, 24),
     " Allocation count 2\n"
     " Total memory 24\n"
     "size       16, dup    1, 0x00000022\n"
     "size        8, dup    1, 0x00000011\n"},
    // Records padded to 5 words with 2 frames: the padding is neither a frame nor a record.
    {"PaddedRecordsAreSteppedByInfoSize",
     raw({8, 1, 0x11, 0x12, 0xffff, 16, 1, 0x21, 0x22, 0xffff}, 20, 2, 24),
     " Allocation count 2\n"
     " Total memory 24\n"
     "size       16, dup    1, 0x00000021, 0x00000022\n"
     "size        8, dup    1, 0x00000011, 0x00000012\n"},
    {"TrailingPartialRecordIsIgnored", raw({8, 1, 0x11, 16}, 12, 1, 8),
     " Allocation count 1\n"
     " Total memory 8\n"
     "size        8, dup    1, 0x00000011\n"},
};

class AllocationDumpReport : public AllocationDump,
                             public ::testing::WithParamInterface<ReportCase> {};

TEST_P(AllocationDumpReport, WritesTheRecordsLargestFirst) {
    InjectedLeakSource source(GetParam().snapshot);
    const std::string path = mFolder.file("report.txt");
    dump_to_log(path.c_str());
    EXPECT_EQ(readFile(path), GetParam().expected);
    // Unlike the binary dump, a successful report logs nothing.
    EXPECT_TRUE(mLog.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Snapshots, AllocationDumpReport, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AllocationDump, ReportTruncatesAnOlderFileAndIsSkippedWithoutRecords) {
    const std::string path = mFolder.file("report.txt");
    {
        // The inner block ends this source before the next one is set up.
        InjectedLeakSource source(snapshotOf({{8, 1, {0x1}}}, 1));
        dump_to_log(path.c_str());
    }
    InjectedLeakSource source(snapshotOf({{4, 1, {0x2}}}, 1));
    dump_to_log(path.c_str());
    EXPECT_EQ(readFile(path),
              " Allocation count 1\n Total memory 4\nsize        4, dup    1, 0x00000002\n");

    // No records handed over: the report is not even opened.
    InjectedLeakSource none(withValues(Snapshot{}, 0, 0, true));
    // A fresh name, because report.txt already exists and could not show whether the dump opened a
    // file.
    const std::string other = mFolder.file("other.txt");
    dump_to_log(other.c_str());
    EXPECT_FALSE(dumptest::fileExists(other));
    EXPECT_TRUE(mLog.lines().empty());
}

}  // namespace
