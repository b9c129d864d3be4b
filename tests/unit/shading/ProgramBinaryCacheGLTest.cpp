// The program-binary cache with Mesa's real GL_OES_get_program_binary, and the same scenarios
// where the driver gives no binaries: with the extension masked
// (MESA_EXTENSION_OVERRIDE="-GL_OES_get_program_binary") every build compiles from source and no
// cache file is created, read or deleted; on a driver that lists the extension but gives nothing
// (GALLIUM_DRIVER=softpipe) the tests that need a working cache skip, and DriverWithoutBinaries
// shows the quiet path:
//  - the first build writes the file (header checked against zlib's Adler-32 of the two texts,
//    the driver's format, the length, CRC-32 of those words and the binary, mode 0660) and loads
//    the program from it; a second build loads it and compiles nothing, and the loaded program
//    draws;
//  - one changed character: "shader mismatch", the file deleted, a source build, a new file
//    with the next build;
//  - a 0-byte file counts as absent; damaged files (short header, truncated body, a length past
//    the end, files of the two older layouts, another program's binary under a valid header, a
//    file spliced from the words of two valid ones, altered binary bytes, a format the driver
//    refuses, a binary that does not link) are deleted and rebuilt, and the program draws its
//    own colour;
//  - what is not a regular file at the cache path (a FIFO, a folder) is never opened, blocked on
//    or deleted; a link is replaced, never written through; a new file replaces the old one by
//    rename, so whoever holds the old one never sees a partial write;
//  - a write that fails (a full or read-only file system, a file-size limit) leaves one line
//    with the system's reason, no file and no second compile: the program linked for the file
//    is the build's;
//  - temporaries a killed writer left are removed by the next write into the folder once they
//    are old, and nothing else is;
//  - a driver without binaries is found once per process: one informational line, no other
//    line, no file touched, programs compiled from source;
//  - faulty sources report every driver log in build order, twice with the cache; the link
//    log goes to the error text only from the source build;
//  - a path beyond 1023 characters is cut and the cut path is where the file goes.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ShadingTestSupport.h"
#include "shading/ShaderState.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "support/TestProgram.h"

using shadingtest::fileExists;
using shadingtest::ProgramBinaryOffer;
using shadingtest::readFile;
using shadingtest::writeFile;
using testsupport::LogCapture;
using testsupport::LogLine;
namespace fs = std::filesystem;

namespace {
// Compiles made by the library, counted on their way to the driver: this executable's
// glCompileShader comes before libGLESv2's for the library's calls (as with the call recorder),
// counts, and calls the driver's own.
std::atomic<int> sCompiles{0};
}  // namespace

extern "C" GL_APICALL void GL_APIENTRY glCompileShader(GLuint shader) {
    using Compile = void (*)(GLuint);
    static const Compile driver = reinterpret_cast<Compile>(dlsym(RTLD_NEXT, "glCompileShader"));
    ++sCompiles;
    driver(shader);
}

namespace {

constexpr int kError = LogCapture::kError;
constexpr uint32_t kVersion = 3;

struct Header {
    uint32_t version, checksum, format, length, binaryChecksum;
};

Header readHeader(const std::vector<char>& bytes) {
    Header h{};
    if (bytes.size() >= sizeof h) memcpy(&h, bytes.data(), sizeof h);
    return h;
}

void writeHeader(std::vector<char>* bytes, const Header& h) {
    memcpy(bytes->data(), &h, sizeof h);
}

// Adler-32 of the concatenated texts, computed in one pass.
uint32_t adlerOfConcatenation(const std::string& vertex, const std::string& fragment) {
    const std::string both = vertex + fragment;
    return static_cast<uint32_t>(adler32(adler32(0L, Z_NULL, 0),
                                         reinterpret_cast<const Bytef*>(both.data()),
                                         static_cast<uInt>(both.size())));
}

// CRC-32 of the version, source checksum, format and length words and the bytes after the
// header, as the file stores it.
uint32_t crcOfBinary(const std::vector<char>& file) {
    const Header h = readHeader(file);
    const uint32_t words[4] = {h.version, h.checksum, h.format, h.length};
    std::vector<char> covered(reinterpret_cast<const char*>(words),
                              reinterpret_cast<const char*>(words) + sizeof words);
    covered.insert(covered.end(), file.begin() + sizeof(Header), file.end());
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0),
                                       reinterpret_cast<const Bytef*>(covered.data()),
                                       static_cast<uInt>(covered.size())));
}

// Gives a damaged file the binary checksum of its damaged bytes, so the damage reaches the
// steps behind the checksum.
void resign(std::vector<char>* file) {
    Header h = readHeader(*file);
    h.binaryChecksum = crcOfBinary(*file);
    writeHeader(file, h);
}

std::string sourceBuildLine() {
    return "compiling shader as source type: 26";
}

// The solid pair in another colour: a program whose binary is not the solid program's.
constexpr const char* kOtherFragment =
    "precision mediump float;\n"
    "void main() { gl_FragColor = vec4(0.75, 0.25, 0.5, 1.0); }\n";

using Rgba = std::array<int, 4>;
// The two colours in 8 bits: c * 255 rounded, which a unorm8 target may round either way.
const Rgba kSolidColour = {64, 128, 191, 255};
const Rgba kOtherColour = {191, 64, 128, 255};

// Draws a full-viewport quad with the state's program and reads one pixel.
Rgba drawnColour(const ShaderState& state) {
    if (state.getProgram() == 0 || state.locations.positionLoc < 0) return {-1, -1, -1, -1};
    glUseProgram(state.getProgram());
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(state.locations.mvpMatrixLoc, 1, GL_FALSE, identity);
    const float quad[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
    glVertexAttribPointer(state.locations.positionLoc, 4, GL_FLOAT, GL_FALSE, 0, quad);
    glEnableVertexAttribArray(state.locations.positionLoc);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(state.locations.positionLoc);
    uint8_t pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glUseProgram(0);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// Within 1 of the expected 8-bit value: the conversion of c * 255 may round up or down.
bool near(const Rgba& actual, const Rgba& expected) {
    for (size_t i = 0; i < 4; ++i) {
        if (std::abs(actual[i] - expected[i]) > 1) return false;
    }
    return true;
}

std::string describe(const Rgba& c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) +
           ", " + std::to_string(c[3]) + ")";
}

std::set<std::string> folderEntries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Tests that need a cache the driver can fill skip on a driver that lists the extension but
// gives no binaries.
#define SKIP_WHEN_THE_DRIVER_GIVES_NO_BINARIES()                                         \
    if (offer == ProgramBinaryOffer::ListedButEmpty)                                     \
    GTEST_SKIP() << "the driver lists GL_OES_get_program_binary but gives no binaries; " \
                    "DriverWithoutBinaries shows what the cache does then"

class ProgramBinaryCacheGLTest : public testsupport::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        offer = shadingtest::programBinaryOffer();
        cache = offer == ProgramBinaryOffer::Usable;
    }

    // Builds a custom state from the two texts at `path` and keeps it live.
    std::unique_ptr<ShaderState> build(const std::string& vertex, const std::string& fragment,
                                       const std::string& at) {
        auto state = std::make_unique<ShaderState>(vertex.c_str(), fragment.c_str(), 0, at.c_str());
        state->setLive(true, nullptr);
        return state;
    }
    std::unique_ptr<ShaderState> build() { return build(vertex, fragment, path); }

    // Without the extension every build is a source build that leaves the cache path as it was.
    void expectUncachedBuild(const ShaderState& state) {
        EXPECT_TRUE(
            log.contains("ShaderType", "GL extension GL_OES_get_program_binary not supported"));
        EXPECT_TRUE(log.contains("ShaderState", sourceBuildLine()));
        EXPECT_NE(state.vertexShader, 0u);
        EXPECT_NE(state.fragmentShader, 0u);
        EXPECT_EQ(shadingtest::linkStatus(state.getProgram()), GL_TRUE);
    }
    void expectUncachedBuild(const ShaderState& state, const std::vector<char>& fileBefore,
                             bool existedBefore) {
        expectUncachedBuild(state);
        EXPECT_EQ(fileExists(path), existedBefore);
        if (existedBefore) {
            EXPECT_EQ(readFile(path), fileBefore);
        }
    }

    ProgramBinaryOffer offer = ProgramBinaryOffer::None;
    bool cache = false;
    shadingtest::TempDir dir;
    std::string path = dir.file("solid.bin");
    std::string vertex = shadingtest::kSolidVertex;
    std::string fragment = shadingtest::kSolidFragment;
    LogCapture log;
};

TEST_F(ProgramBinaryCacheGLTest, ModeMatchesTheEnvironment) {
    // Guards every run: the plain one really uses the cache, the masked one really hides it,
    // and softpipe really is a driver that lists the extension and gives nothing. The mask
    // wins on either driver (the masked entry also runs under GALLIUM_DRIVER=softpipe).
    if (shadingtest::environmentMasksProgramBinary()) {
        EXPECT_EQ(offer, ProgramBinaryOffer::None);
    } else if (shadingtest::environmentSelectsSoftpipe()) {
        EXPECT_EQ(offer, ProgramBinaryOffer::ListedButEmpty);
    } else {
        EXPECT_EQ(offer, ProgramBinaryOffer::Usable);
    }
}

TEST_F(ProgramBinaryCacheGLTest, FirstBuildWritesTheFileAndLoadsFromIt) {
    SKIP_WHEN_THE_DRIVER_GIVES_NO_BINARIES();
    auto state = build();
    ASSERT_NE(state->getProgram(), 0u);
    EXPECT_EQ(shadingtest::linkStatus(state->getProgram()), GL_TRUE);
    if (!cache) return expectUncachedBuild(*state, {}, false);

    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    EXPECT_EQ(state->vertexShader, 0u);
    EXPECT_EQ(state->fragmentShader, 0u);
    const std::vector<char> bytes = readFile(path);
    ASSERT_GT(bytes.size(), sizeof(Header));
    const Header h = readHeader(bytes);
    EXPECT_EQ(h.version, kVersion);
    EXPECT_EQ(h.checksum, adlerOfConcatenation(vertex, fragment));
    GLint formatCount = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formatCount);
    ASSERT_GE(formatCount, 1);
    std::vector<GLint> formats(formatCount);
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS_OES, formats.data());
    EXPECT_NE(std::find(formats.begin(), formats.end(), static_cast<GLint>(h.format)),
              formats.end());
    EXPECT_EQ(h.length, bytes.size() - sizeof(Header));
    EXPECT_EQ(h.binaryChecksum, crcOfBinary(bytes));
    GLint loadedLength = 0;
    glGetProgramiv(state->getProgram(), GL_PROGRAM_BINARY_LENGTH_OES, &loadedLength);
    EXPECT_EQ(static_cast<GLint>(h.length), loadedLength);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0660u);
    // Written beside and renamed: nothing but the file is left in the folder.
    EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"solid.bin"});
}

TEST_F(ProgramBinaryCacheGLTest, SecondBuildLoadsTheFileAndCompilesNothing) {
    SKIP_WHEN_THE_DRIVER_GIVES_NO_BINARIES();
    build()->setLive(false, nullptr);
    const std::vector<char> before = readFile(path);
    log.clear();

    auto second = build();
    if (!cache) return expectUncachedBuild(*second, {}, false);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(second->vertexShader, 0u);
    EXPECT_EQ(second->fragmentShader, 0u);
    EXPECT_EQ(readFile(path), before);
    // The loaded program is a working one: the solid colour (0.25, 0.5, 0.75, 1).
    const Rgba drawn = drawnColour(*second);
    EXPECT_TRUE(near(drawn, kSolidColour)) << describe(drawn);
}

struct MismatchCase {
    const char* name;
    bool inVertex;
};

void PrintTo(const MismatchCase& c, std::ostream* os) {
    *os << c.name;
}

class OneChangedCharacter : public ProgramBinaryCacheGLTest,
                            public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(OneChangedCharacter, IsAMismatchThatDeletesAndRebuilds) {
    SKIP_WHEN_THE_DRIVER_GIVES_NO_BINARIES();
    build()->setLive(false, nullptr);
    std::string changedVertex = vertex, changedFragment = fragment;
    std::string& changed = GetParam().inVertex ? changedVertex : changedFragment;
    changed[changed.find(' ')] = '\t';  // the same program, other characters
    log.clear();

    auto state = build(changedVertex, changedFragment, path);
    if (!cache) return expectUncachedBuild(*state, {}, false);
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{kError, "ShaderState", "shader mismatch"},
                                    {kError, "ShaderState",
                                     "failed to load binary, delete file and compile as source"},
                                    {kError, "ShaderState", sourceBuildLine()}}));
    EXPECT_FALSE(fileExists(path));
    EXPECT_NE(state->vertexShader, 0u);
    EXPECT_EQ(shadingtest::linkStatus(state->getProgram()), GL_TRUE);
    state->setLive(false, nullptr);

    // The build after that writes the file for the new texts.
    auto next = build(changedVertex, changedFragment, path);
    EXPECT_EQ(next->vertexShader, 0u);
    EXPECT_EQ(readHeader(readFile(path)).checksum,
              adlerOfConcatenation(changedVertex, changedFragment));
}

INSTANTIATE_TEST_SUITE_P(, OneChangedCharacter,
                         ::testing::Values(MismatchCase{"InVertex", true},
                                           MismatchCase{"InFragment", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramBinaryCacheGLTest, EmptyFileCountsAsAbsentAndIsRewritten) {
    SKIP_WHEN_THE_DRIVER_GIVES_NO_BINARIES();
    writeFile(path, {});
    auto state = build();
    if (!cache) return expectUncachedBuild(*state, {}, true);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(state->vertexShader, 0u);
    EXPECT_EQ(readHeader(readFile(path)).checksum, adlerOfConcatenation(vertex, fragment));
}

TEST_F(ProgramBinaryCacheGLTest, NewFileReplacesTheOldOneWithoutWritingIntoIt) {
    SKIP_WHEN_THE_DRIVER_GIVES_NO_BINARIES();
    // An empty file that a second name (think: a reader holding it open) still refers to.
    writeFile(path, {});
    const std::string reader = dir.file("held-by-a-reader");
    ASSERT_EQ(link(path.c_str(), reader.c_str()), 0);

    auto state = build();
    if (!cache) return expectUncachedBuild(*state, {}, true);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(state->vertexShader, 0u);
    // The new file is another file: the old one never received a byte.
    EXPECT_TRUE(readFile(reader).empty());
    EXPECT_GT(readFile(path).size(), sizeof(Header));
    struct stat atPath, atReader;
    ASSERT_EQ(stat(path.c_str(), &atPath), 0);
    ASSERT_EQ(stat(reader.c_str(), &atReader), 0);
    EXPECT_NE(atPath.st_ino, atReader.st_ino);
    EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"solid.bin", "held-by-a-reader"}));
    const Rgba drawn = drawnColour(*state);
    EXPECT_TRUE(near(drawn, kSolidColour)) << describe(drawn);
}

// ---------------------------------------------------------------- damaged files

struct DamageCase {
    const char* name;
    // Damages the solid program's file; `other` is the file of another program (kOtherFragment).
    void (*damage)(std::vector<char>* file, const std::vector<char>& other);
    std::vector<LogLine> lines;  // before "failed to load binary, ..."
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

const DamageCase kDamage[] = {
    {"ShortHeader",
     [](std::vector<char>* f, const std::vector<char>&) { f->resize(10); },
     {{kError, "ShaderState", "loadBinaryProgram, reading error"}}},
    {"TruncatedBody",
     [](std::vector<char>* f, const std::vector<char>&) {
         f->resize(sizeof(Header) + (f->size() - sizeof(Header)) / 2);
     },
     {{kError, "ShaderState", "loadBinaryProgram, reading error"}}},
    {"LengthPastTheEnd",
     [](std::vector<char>* f, const std::vector<char>&) {
         Header h = readHeader(*f);
         h.length = 0x7FFFFF00u;
         writeHeader(f, h);
     },
     {{kError, "ShaderState", "loadBinaryProgram, reading error"}}},
    {"FileOfTheOldLayout",
     [](std::vector<char>* f, const std::vector<char>&) {
         // Version 1 wrote 0 where the binary checksum now is.
         Header h = readHeader(*f);
         h.version = 1;
         h.binaryChecksum = 0;
         writeHeader(f, h);
     },
     {{kError, "ShaderState", "shader mismatch"}}},
    {"FileOfTheVersion2Layout",
     [](std::vector<char>* f, const std::vector<char>&) {
         // Version 2's checksum covered format, length and binary only.
         Header h = readHeader(*f);
         h.version = 2;
         const uint32_t words[2] = {h.format, h.length};
         uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(words), 8);
         h.binaryChecksum = static_cast<uint32_t>(
             crc32(crc, reinterpret_cast<const Bytef*>(f->data() + sizeof h), h.length));
         writeHeader(f, h);
     },
     {{kError, "ShaderState", "shader mismatch"}}},
    {"OtherProgramsBinaryUnderAValidHeader",
     [](std::vector<char>* f, const std::vector<char>& other) {
         Header h = readHeader(*f);
         h.length = readHeader(other).length;
         f->assign(other.begin(), other.end());
         writeHeader(f, h);
     },
     {{kError, "ShaderState", "shader mismatch"}}},
    // The version and source words of this program's file in front of the other program's
    // format, length, checksum and binary: every word is one a valid file holds.
    {"SplicedFromTwoValidFiles",
     [](std::vector<char>* f, const std::vector<char>& other) {
         const Header mine = readHeader(*f);
         f->assign(other.begin(), other.end());
         Header h = readHeader(*f);
         h.version = mine.version;
         h.checksum = mine.checksum;
         writeHeader(f, h);
     },
     {{kError, "ShaderState", "shader mismatch"}}},
    {"AlteredBinaryBytes",
     [](std::vector<char>* f, const std::vector<char>&) { (*f)[f->size() / 2] ^= 0x01; },
     {{kError, "ShaderState", "shader mismatch"}}},
    {"FormatRefusedByTheDriver",
     [](std::vector<char>* f, const std::vector<char>&) {
         Header h = readHeader(*f);
         h.format ^= 0x1234u;
         writeHeader(f, h);
         resign(f);
     },
     {{kError, "ShaderState: glProgramBinaryOES", "GL_INVALID_ENUM\n"}}},
    {"AlteredBinaryThatDoesNotLink",
     [](std::vector<char>* f, const std::vector<char>&) {
         for (size_t i = sizeof(Header) + 16; i < f->size(); i += 7) (*f)[i] ^= 0x5A;
         resign(f);
     },
     {}},
};

class DamagedCacheFile : public ProgramBinaryCacheGLTest,
                         public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedCacheFile, IsDeletedAndTheProgramCompiledFromSource) {
    SKIP_WHEN_THE_DRIVER_GIVES_NO_BINARIES();
    std::vector<char> file, other;
    if (cache) {
        build()->setLive(false, nullptr);
        file = readFile(path);
        const std::string otherPath = dir.file("other.bin");
        build(vertex, kOtherFragment, otherPath)->setLive(false, nullptr);
        other = readFile(otherPath);
        fs::remove(otherPath);
        ASSERT_GT(file.size(), sizeof(Header));
        ASSERT_GT(other.size(), sizeof(Header));
    } else {
        // Nothing writes a cache here: files of the right shape stand in for them.
        file.assign(sizeof(Header) + 64, 'x');
        writeHeader(&file, {kVersion, adlerOfConcatenation(vertex, fragment), 0x875F, 64, 0});
        other.assign(sizeof(Header) + 48, 'y');
        writeHeader(&other,
                    {kVersion, adlerOfConcatenation(vertex, kOtherFragment), 0x875F, 48, 0});
    }
    GetParam().damage(&file, other);
    writeFile(path, file);
    log.clear();

    auto state = build();
    if (!cache) return expectUncachedBuild(*state, file, true);
    std::vector<LogLine> expected = GetParam().lines;
    expected.push_back(
        {kError, "ShaderState", "failed to load binary, delete file and compile as source"});
    expected.push_back({kError, "ShaderState", sourceBuildLine()});
    EXPECT_EQ(log.lines(), expected);
    EXPECT_FALSE(fileExists(path));
    EXPECT_NE(state->vertexShader, 0u);
    // The program is the one of these sources, whatever the file held.
    Rgba drawn = drawnColour(*state);
    EXPECT_TRUE(near(drawn, kSolidColour)) << describe(drawn);
    state->setLive(false, nullptr);
    // ... and written again by the next build, which loads it.
    auto next = build();
    EXPECT_EQ(next->vertexShader, 0u);
    EXPECT_EQ(readHeader(readFile(path)).version, kVersion);
    drawn = drawnColour(*next);
    EXPECT_TRUE(near(drawn, kSolidColour)) << describe(drawn);
}

INSTANTIATE_TEST_SUITE_P(, DamagedCacheFile, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- what else is at the path

struct EntryCase {
    const char* name;
    // Puts something at `path`; a FIFO that must stay untouched may go to `aside`.
    void (*make)(const std::string& path, const std::string& aside);
    fs::file_type typeAfter;  // at the path, after a build with a working cache
    std::vector<LogLine> lines;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

const char* const kAside = "aside";

const EntryCase kEntries[] = {
    // Opening a FIFO for reading waits for a writer: it must not even be opened.
    // Nothing is compiled for the file, and there is no file to load or delete.
    {"Fifo",
     [](const std::string& path, const std::string&) { ASSERT_EQ(mkfifo(path.c_str(), 0660), 0); },
     fs::file_type::fifo,
     {{kError, "ShaderState", "retrieveProgramBinary fopen failed %PATH%: not a regular file"},
      {kError, "ShaderState", sourceBuildLine()}}},
    {"Folder",
     [](const std::string& path, const std::string&) { ASSERT_TRUE(fs::create_directory(path)); },
     fs::file_type::directory,
     {{kError, "ShaderState", "retrieveProgramBinary fopen failed %PATH%: not a regular file"},
      {kError, "ShaderState", sourceBuildLine()}}},
    // The link is only a name: it is replaced by the cache file, the FIFO it named is left.
    {"LinkToAFifo",
     [](const std::string& path, const std::string& aside) {
         ASSERT_EQ(mkfifo(aside.c_str(), 0660), 0);
         ASSERT_EQ(symlink(aside.c_str(), path.c_str()), 0);
     },
     fs::file_type::regular,
     {}},
};

class NotARegularFile : public ProgramBinaryCacheGLTest,
                        public ::testing::WithParamInterface<EntryCase> {};

TEST_P(NotARegularFile, NeverBlocksAndIsNeitherReadNorDeleted) {
    SKIP_WHEN_THE_DRIVER_GIVES_NO_BINARIES();
    const EntryCase& c = GetParam();
    const std::string aside = dir.file(kAside);
    c.make(path, aside);
    const fs::file_type before = fs::symlink_status(path).type();
    log.clear();

    auto state = build();
    const Rgba drawn = drawnColour(*state);
    EXPECT_TRUE(near(drawn, kSolidColour)) << describe(drawn);
    if (fs::exists(fs::symlink_status(aside))) {
        EXPECT_EQ(fs::symlink_status(aside).type(), fs::file_type::fifo);
    }
    if (!cache) {
        expectUncachedBuild(*state);
        EXPECT_EQ(fs::symlink_status(path).type(), before);
        return;
    }
    std::vector<LogLine> expected = c.lines;
    for (LogLine& line : expected) {
        const size_t at = line.text.find("%PATH%");
        if (at != std::string::npos) line.text.replace(at, 6, path);
    }
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(fs::symlink_status(path).type(), c.typeAfter);
    EXPECT_EQ(state->vertexShader == 0, c.typeAfter == fs::file_type::regular);
    // No temporary file is left behind either.
    std::set<std::string> names = {"solid.bin"};
    if (fs::exists(fs::symlink_status(aside))) names.insert(kAside);
    EXPECT_EQ(folderEntries(dir.path()), names);
}

INSTANTIATE_TEST_SUITE_P(, NotARegularFile, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- writes that fail

// A tmpfs of 64 KiB mounted on a new folder, unmounted when the test ends (lazily, so that
// nothing left open keeps it). Mounting needs root (or CAP_SYS_ADMIN); without it the case
// that needs one is skipped.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& at, unsigned long flags) : mAt(at) {
        if (mkdir(at.c_str(), 0700) != 0) {
            mError = errno;
            return;
        }
        mMounted = mount("tmpfs", at.c_str(), "tmpfs", flags, "size=64k,mode=0700") == 0;
        if (!mMounted) mError = errno;
    }
    ~SmallFileSystem() {
        if (mMounted) umount2(mAt.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mMounted; }
    std::string why() const { return std::string("cannot mount a tmpfs: ") + strerror(mError); }

    // Fills it with one file until the system says it is full; true when it did.
    bool fill() const {
        const int fd = open((mAt + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd < 0) return false;
        const std::vector<char> block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        const bool full = errno == ENOSPC;
        close(fd);
        return full;
    }

private:
    std::string mAt;
    bool mMounted = false;
    int mError = 0;
};

// RLIMIT_FSIZE of this process lowered while it lives: a write past the limit fails with EFBIG
// (SIGXFSZ, which would end the process, ignored meanwhile). Works without root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &mOld);
        mOldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = mOld;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &mOld);
        signal(SIGXFSZ, mOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = SIG_DFL;
};

enum class Obstacle { FullFileSystem, ReadOnlyFileSystem, FileSizeLimit };

struct WriteFailureCase {
    const char* name;
    Obstacle obstacle;
    const char* step;  // of the line: the temporary's creation ("fopen") or its writing
    int error;         // whose text the line ends with
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedWrite : public ProgramBinaryCacheGLTest,
                    public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(FailedWrite, LeavesOneLineNoFileAndNoSecondCompile) {
    SKIP_WHEN_THE_DRIVER_GIVES_NO_BINARIES();
    const WriteFailureCase& c = GetParam();
    const std::string folder = dir.file("cache");
    std::unique_ptr<SmallFileSystem> disk;
    if (c.obstacle == Obstacle::FileSizeLimit) {
        ASSERT_TRUE(fs::create_directory(folder));
    } else {
        const bool readOnly = c.obstacle == Obstacle::ReadOnlyFileSystem;
        disk = std::make_unique<SmallFileSystem>(folder, readOnly ? MS_RDONLY : 0);
        if (!disk->mounted()) {
            GTEST_SKIP() << disk->why();
        }
        if (!readOnly) {
            ASSERT_TRUE(disk->fill());
        }
    }
    const std::string at = folder + "/solid.bin";
    const std::set<std::string> entriesBefore = folderEntries(folder);
    log.clear();

    const int compilesBefore = sCompiles;
    std::unique_ptr<ShaderState> state;
    {
        // Room for the header, not for the binary.
        std::unique_ptr<FileSizeLimit> limit;
        if (c.obstacle == Obstacle::FileSizeLimit) limit = std::make_unique<FileSizeLimit>(64);
        state = build(vertex, fragment, at);
    }
    const int compiles = sCompiles - compilesBefore;
    // One compile of each stage either way: the program linked for the file is the build's.
    EXPECT_EQ(compiles, 2);
    const Rgba drawn = drawnColour(*state);
    EXPECT_TRUE(near(drawn, kSolidColour)) << describe(drawn);
    if (!cache) return expectUncachedBuild(*state);
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{kError, "ShaderState",
                                     std::string("retrieveProgramBinary ") + c.step + " failed " +
                                         at + ": " + strerror(c.error)}}));
    // Neither the file nor a temporary is left.
    EXPECT_EQ(folderEntries(folder), entriesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    , FailedWrite,
    ::testing::Values(
        WriteFailureCase{"FullFileSystem", Obstacle::FullFileSystem, "fwrite", ENOSPC},
        WriteFailureCase{"ReadOnlyFileSystem", Obstacle::ReadOnlyFileSystem, "fopen", EROFS},
        WriteFailureCase{"FileSizeLimit", Obstacle::FileSizeLimit, "fwrite", EFBIG}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramBinaryCacheGLTest, WriteRemovesOldTemporariesOfKilledWritersAndNothingElse) {
    SKIP_WHEN_THE_DRIVER_GIVES_NO_BINARIES();
    const struct {
        const char* name;
        bool isFolder;
        long ageSeconds;
        bool stale;
    } kEntries[] = {
        {".program-binary-Ab3xYz", false, 60 * 60, true},      // its writer was killed an hour ago
        {".program-binary-Fresh1", false, 0, false},           // a writer at work now
        {".program-binary-Nine9m", false, 9 * 60, false},      // younger than ten minutes
        {".program-binary-Dir000", true, 60 * 60, false},      // not a file mkostemp made
        {".program-binary-notes.txt", false, 60 * 60, false},  // not of the template's shape
    };
    const time_t now = time(nullptr);
    for (const auto& e : kEntries) {
        const std::string at = dir.file(e.name);
        if (e.isFolder) {
            ASSERT_TRUE(fs::create_directory(at));
        } else {
            writeFile(at, {'t'});
        }
        const timespec times[2] = {{now - e.ageSeconds, 0}, {now - e.ageSeconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, at.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << e.name;
    }

    auto state = build();
    EXPECT_EQ(fileExists(path), cache);
    // Without the cache the folder is never written, so nothing is removed either.
    for (const auto& e : kEntries) {
        EXPECT_EQ(fs::exists(fs::symlink_status(dir.file(e.name))), !(e.stale && cache)) << e.name;
    }
}

// ---------------------------------------------------------------- a driver without binaries

struct QuietCase {
    const char* name;
    bool retrieveFirst;  // the first cache step of the process is a write, not a build
    const char* reason;
};

void PrintTo(const QuietCase& c, std::ostream* os) {
    *os << c.name;
}

// What a fresh process does on a driver without binaries; returns the faults found, "" if none.
std::string quietPathFaults(const QuietCase& c, const shadingtest::TempDir& dir) {
    std::string faults;
    auto expect = [&faults](bool ok, const std::string& what) {
        if (!ok) faults += what + "\n";
    };
    // A file some other driver wrote: it must be neither read nor deleted.
    const std::string foreign = dir.file("foreign.bin");
    const std::vector<char> foreignBytes(sizeof(Header) + 32, 'x');
    writeFile(foreign, foreignBytes);
    const std::vector<std::string> paths = {dir.file("a.bin"), dir.file("b.bin"), foreign};

    LogCapture log;
    if (c.retrieveFirst) {
        ShaderState writer(shadingtest::kSolidVertex, shadingtest::kSolidFragment, 0,
                           paths[0].c_str());
        expect(!writer.retrieveProgramBinary(shadingtest::kSolidVertex, shadingtest::kSolidFragment,
                                             paths[0].c_str()),
               "retrieveProgramBinary wrote a file");
    }
    for (int round = 0; round < 2; ++round) {
        for (const std::string& at : paths) {
            ShaderState state(shadingtest::kSolidVertex, shadingtest::kSolidFragment, 0,
                              at.c_str());
            state.setLive(true, nullptr);
            expect(state.vertexShader != 0 && state.fragmentShader != 0,
                   at + ": not a source build");
            const Rgba drawn = drawnColour(state);
            expect(near(drawn, kSolidColour), at + ": drew " + describe(drawn));
            state.setLive(false, nullptr);
        }
    }
    const std::vector<LogLine> expected = {
        {LogCapture::kInfo, "ShaderState",
         std::string("program binaries not available from this driver (") + c.reason +
             "): shaders are compiled from source"}};
    if (log.lines() != expected) {
        faults += "log lines:\n";
        for (const LogLine& line : log.lines()) {
            faults +=
                "  " + std::to_string(line.priority) + " " + line.tag + ": " + line.text + "\n";
        }
    }
    expect(folderEntries(dir.path()) == std::set<std::string>{"foreign.bin"},
           "files were created in the cache folder");
    expect(readFile(foreign) == foreignBytes, "the foreign file changed");
    return faults;
}

class DriverWithoutBinaries : public ProgramBinaryCacheGLTest,
                              public ::testing::WithParamInterface<QuietCase> {};

TEST_P(DriverWithoutBinaries, IsFoundOnceAndTheCacheIsSkippedQuietly) {
    if (offer != ProgramBinaryOffer::ListedButEmpty) {
        GTEST_SKIP() << "the driver gives program binaries or does not list the extension; run "
                        "with GALLIUM_DRIVER=softpipe to see this";
    }
    // Once per process: the statement runs in a new process of this test binary, which has not
    // met the driver yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string faults = quietPathFaults(GetParam(), dir);
            fputs(faults.c_str(), stderr);
            // exit() skips the fixture's destructor, which would remove the folder.
            std::error_code ignored;
            fs::remove_all(dir.path(), ignored);
            std::exit(faults.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    , DriverWithoutBinaries,
    ::testing::Values(QuietCase{"NoFormatsFoundAtTheFirstBuild", false, "no binary formats"},
                      QuietCase{"EmptyBinaryFoundAtTheFirstWrite", true, "a binary length of 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- faulty sources

constexpr const char* kBadVertex =
    "attribute vec4 a_Position;\n"
    "void main() { gl_Position = a_Position * undeclaredScale; }\n";
constexpr const char* kBadFragment =
    "precision mediump float;\n"
    "void main() { gl_FragColor = vec4(undeclaredColor); }\n";
// Both compile, but the varying's type differs between the stages.
constexpr const char* kVaryingVec3Vertex =
    "attribute vec4 a_Position;\n"
    "varying vec3 v_Value;\n"
    "void main() { v_Value = a_Position.xyz; gl_Position = a_Position; }\n";
constexpr const char* kVaryingVec4Fragment =
    "precision mediump float;\n"
    "varying vec4 v_Value;\n"
    "void main() { gl_FragColor = v_Value; }\n";

std::string compileLog(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text(length > 0 ? length : 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, &text[0]);
    glDeleteShader(shader);
    return text.c_str();
}

std::string linkLog(const char* vertexSource, const char* fragmentSource) {
    GLuint p = testsupport::linkProgram(vertexSource, fragmentSource);
    GLint length = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
    std::string text(length > 0 ? length : 1, '\0');
    glGetProgramInfoLog(p, length, nullptr, &text[0]);
    glDeleteProgram(p);
    return text.c_str();
}

struct FaultCase {
    const char* name;
    const char* vertex;
    const char* fragment;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

const FaultCase kFaults[] = {
    {"VertexError", kBadVertex, shadingtest::kSolidFragment},
    {"FragmentError", shadingtest::kSolidVertex, kBadFragment},
    {"BothErrors", kBadVertex, kBadFragment},
    {"LinkError", kVaryingVec3Vertex, kVaryingVec4Fragment},
};

class FaultySources : public ProgramBinaryCacheGLTest,
                      public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultySources, ReportEveryDriverLogInBuildOrder) {
    const FaultCase& c = GetParam();
    const bool vertexBad = c.vertex == kBadVertex, fragmentBad = c.fragment == kBadFragment;
    const std::string vLog = compileLog(GL_VERTEX_SHADER, c.vertex);
    const std::string fLog = compileLog(GL_FRAGMENT_SHADER, c.fragment);
    ASSERT_EQ(vLog.empty(), !vertexBad);
    ASSERT_EQ(fLog.empty(), !fragmentBad);
    const std::string vText = "Vertex Shader Errors:\n" + vLog;
    const std::string fText = "Fragment Shader Errors:\n" + fLog;

    // The cache writer compiles vertex then fragment; the source build fragment then vertex.
    std::vector<std::string> parts;
    if (cache) {
        if (vertexBad) parts.push_back(vText);
        if (fragmentBad) parts.push_back(fText);
    }
    if (fragmentBad) parts.push_back(fText);
    if (vertexBad) parts.push_back(vText);
    const bool linkBad = !vertexBad && !fragmentBad;
    const std::string lLog = linkBad ? linkLog(c.vertex, c.fragment) : "";
    if (linkBad) {
        ASSERT_FALSE(lLog.empty());
        // The cache writer only logs its link failure; the error text has the source build's.
        parts.push_back("Shader Link Errors:\n" + lLog);
    }
    std::string expectedText;
    for (const std::string& part : parts)
        expectedText += (expectedText.empty() ? "" : "\n\n") + part;

    auto state = build(c.vertex, c.fragment, path);
    EXPECT_EQ(state->getProgram(), 0u);
    EXPECT_EQ(state->vertexShader, 0u);
    EXPECT_EQ(state->fragmentShader, 0u);
    ASSERT_NE(state->getLastCompileError(), nullptr);
    EXPECT_EQ(std::string(state->getLastCompileError()), expectedText);
    EXPECT_EQ(log.contains("ShaderState", "VERTEX SHADER FAILED"), vertexBad);
    EXPECT_EQ(log.contains("ShaderState", "PIXEL SHADER FAILED\n"), fragmentBad);
    if (vertexBad) {
        EXPECT_TRUE(
            log.contains("ShaderMaterialState", "Could not compile shader 35633:\n" + vLog + "\n"));
    }
    EXPECT_EQ(log.contains("ShaderState", "retrieveProgramBinary failed " + path), cache);
    int linkLines = 0;
    for (const LogLine& line : log.lines()) {
        linkLines +=
            line.tag == "ShaderState" && line.text == "Could not link program:\n" + lLog + "\n";
    }
    EXPECT_EQ(linkLines, linkBad ? (cache ? 2 : 1) : 0);
    EXPECT_FALSE(fileExists(path));

    // A later good build clears the text.
    state->modifySource(vertex.c_str(), fragment.c_str(), 0, nullptr);
    EXPECT_NE(state->getProgram(), 0u);
    EXPECT_EQ(state->getLastCompileError(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(, FaultySources, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- long paths

TEST_F(ProgramBinaryCacheGLTest, PathBeyond1023CharactersIsCutAndUsedCut) {
    // Folders of 200 characters until the path nears 1023; the file name fills it exactly.
    std::string folder = dir.path();
    while (folder.size() + 1 + 200 < 1000) {
        folder += "/" + std::string(200, 'd');
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    }
    const std::string cut = folder + "/" + std::string(1023 - folder.size() - 1, 'f');
    ASSERT_EQ(cut.size(), 1023u);
    const std::string full = cut + std::string(400, 'x');

    ShaderState state(vertex.c_str(), fragment.c_str(), 0, full.c_str());
    EXPECT_EQ(std::string(state.getBinaryPath()), cut);
    state.setLive(true, nullptr);
    EXPECT_NE(state.getProgram(), 0u);
    EXPECT_EQ(fileExists(cut), cache);
    state.setLive(false, nullptr);
}

}  // namespace
