// The program-binary cache with Mesa's real GL_OES_get_program_binary, and the same scenarios
// with the extension masked (MESA_EXTENSION_OVERRIDE="-GL_OES_get_program_binary"), where every
// build compiles from source and no cache file is created, read or deleted:
//  - the first build writes the file (header checked against zlib's Adler-32 of the two texts,
//    the driver's format, the length, mode 0660) and loads the program from it; a second build
//    loads it and compiles nothing, and the loaded program draws;
//  - one changed character: "shader mismatch", the file deleted, a source build, a new file
//    with the next build;
//  - a 0-byte file counts as absent; damaged files (short header, truncated body, a length past
//    the end, a format the driver refuses, altered binary bytes) are deleted and rebuilt;
//  - faulty sources report every driver log in build order, twice with the cache; the link
//    log goes to the error text only from the source build;
//  - a path beyond 1023 characters is cut and the cut path is where the file goes.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ShadingTestSupport.h"
#include "shading/ShaderState.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"

using shadingtest::fileExists;
using shadingtest::readFile;
using shadingtest::writeFile;
using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

constexpr int kError = LogCapture::kError;

struct Header {
    uint32_t version, checksum, format, length, reserved;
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

std::string sourceBuildLine() {
    return "compiling shader as source type: 26";
}

class ProgramBinaryCacheGLTest : public testsupport::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        cache = shadingtest::contextHasProgramBinary();
    }

    // Builds a custom state from the two texts at `path` and keeps it live.
    std::unique_ptr<ShaderState> build(const std::string& vertex, const std::string& fragment,
                                       const std::string& at) {
        auto state = std::make_unique<ShaderState>(vertex.c_str(), fragment.c_str(), 0, at.c_str());
        state->setLive(true, nullptr);
        return state;
    }
    std::unique_ptr<ShaderState> build() { return build(vertex, fragment, path); }

    // Without the extension every build is a source build that leaves the file as it was.
    void expectUncachedBuild(const ShaderState& state, const std::vector<char>& fileBefore,
                             bool existedBefore) {
        EXPECT_TRUE(
            log.contains("ShaderType", "GL extension GL_OES_get_program_binary not supported"));
        EXPECT_TRUE(log.contains("ShaderState", sourceBuildLine()));
        EXPECT_NE(state.vertexShader, 0u);
        EXPECT_NE(state.fragmentShader, 0u);
        EXPECT_EQ(shadingtest::linkStatus(state.getProgram()), GL_TRUE);
        EXPECT_EQ(fileExists(path), existedBefore);
        if (existedBefore) {
            EXPECT_EQ(readFile(path), fileBefore);
        }
    }

    bool cache = false;
    shadingtest::TempDir dir;
    std::string path = dir.file("solid.bin");
    std::string vertex = shadingtest::kSolidVertex;
    std::string fragment = shadingtest::kSolidFragment;
    LogCapture log;
};

TEST_F(ProgramBinaryCacheGLTest, ModeMatchesTheEnvironment) {
    // Guards both runs: the plain one really uses the cache, the masked one really hides it.
    EXPECT_EQ(cache, !shadingtest::environmentMasksProgramBinary());
}

TEST_F(ProgramBinaryCacheGLTest, FirstBuildWritesTheFileAndLoadsFromIt) {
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
    EXPECT_EQ(h.version, 1u);
    EXPECT_EQ(h.checksum, adlerOfConcatenation(vertex, fragment));
    GLint formatCount = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formatCount);
    ASSERT_GE(formatCount, 1);
    std::vector<GLint> formats(formatCount);
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS_OES, formats.data());
    EXPECT_NE(std::find(formats.begin(), formats.end(), static_cast<GLint>(h.format)),
              formats.end());
    EXPECT_EQ(h.length, bytes.size() - sizeof(Header));
    GLint loadedLength = 0;
    glGetProgramiv(state->getProgram(), GL_PROGRAM_BINARY_LENGTH_OES, &loadedLength);
    EXPECT_EQ(static_cast<GLint>(h.length), loadedLength);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0660u);
}

TEST_F(ProgramBinaryCacheGLTest, SecondBuildLoadsTheFileAndCompilesNothing) {
    build()->setLive(false, nullptr);
    const std::vector<char> before = readFile(path);
    log.clear();

    auto second = build();
    if (!cache) return expectUncachedBuild(*second, {}, false);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(second->vertexShader, 0u);
    EXPECT_EQ(second->fragmentShader, 0u);
    EXPECT_EQ(readFile(path), before);

    // The loaded program is a working one: the solid colour (0.25, 0.5, 0.75, 1) in 8 bits.
    ASSERT_NE(second->locations.positionLoc, -1);
    glUseProgram(second->getProgram());
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(second->locations.mvpMatrixLoc, 1, GL_FALSE, identity);
    const float quad[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
    glVertexAttribPointer(second->locations.positionLoc, 4, GL_FLOAT, GL_FALSE, 0, quad);
    glEnableVertexAttribArray(second->locations.positionLoc);
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(second->locations.positionLoc);
    uint8_t pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glUseProgram(0);
    EXPECT_NEAR(pixel[0], 0.25 * 255, 1.0);
    EXPECT_NEAR(pixel[1], 0.5 * 255, 1.0);
    EXPECT_NEAR(pixel[2], 0.75 * 255, 1.0);
    EXPECT_EQ(pixel[3], 255);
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
    writeFile(path, {});
    auto state = build();
    if (!cache) return expectUncachedBuild(*state, {}, true);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(state->vertexShader, 0u);
    EXPECT_EQ(readHeader(readFile(path)).checksum, adlerOfConcatenation(vertex, fragment));
}

struct DamageCase {
    const char* name;
    void (*damage)(std::vector<char>* file);
    std::vector<LogLine> lines;  // before "failed to load binary, ..."
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

const DamageCase kDamage[] = {
    {"ShortHeader",
     [](std::vector<char>* f) { f->resize(10); },
     {{kError, "ShaderState", "loadBinaryProgram, reading error"}}},
    {"TruncatedBody",
     [](std::vector<char>* f) { f->resize(sizeof(Header) + (f->size() - sizeof(Header)) / 2); },
     {{kError, "ShaderState", "loadBinaryProgram, reading error"}}},
    {"LengthPastTheEnd",
     [](std::vector<char>* f) {
         Header h = readHeader(*f);
         h.length = 0x7FFFFF00u;
         writeHeader(f, h);
     },
     {{kError, "ShaderState", "loadBinaryProgram, reading error"}}},
    {"FormatRefusedByTheDriver",
     [](std::vector<char>* f) {
         Header h = readHeader(*f);
         h.format ^= 0x1234u;
         writeHeader(f, h);
     },
     {{kError, "ShaderState: glProgramBinaryOES", "GL_INVALID_ENUM\n"}}},
    {"AlteredBinaryDoesNotLink",
     [](std::vector<char>* f) {
         for (size_t i = sizeof(Header) + 16; i < f->size(); i += 7) (*f)[i] ^= 0x5A;
     },
     {}},
};

class DamagedCacheFile : public ProgramBinaryCacheGLTest,
                         public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedCacheFile, IsDeletedAndTheProgramCompiledFromSource) {
    std::vector<char> file;
    if (cache) {
        build()->setLive(false, nullptr);
        file = readFile(path);
        ASSERT_GT(file.size(), sizeof(Header));
    } else {
        // Nothing writes a cache here: a file of the right shape stands in for one.
        file.assign(sizeof(Header) + 64, 'x');
        writeHeader(&file, {1, adlerOfConcatenation(vertex, fragment), 0x875F, 64, 0});
    }
    GetParam().damage(&file);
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
    EXPECT_EQ(shadingtest::linkStatus(state->getProgram()), GL_TRUE);
    state->setLive(false, nullptr);
    // ... and written again by the next build.
    auto next = build();
    EXPECT_EQ(next->vertexShader, 0u);
    EXPECT_TRUE(fileExists(path));
}

INSTANTIATE_TEST_SUITE_P(, DamagedCacheFile, ::testing::ValuesIn(kDamage),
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
    GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(v, 1, &vertexSource, nullptr);
    glShaderSource(f, 1, &fragmentSource, nullptr);
    glCompileShader(v);
    glCompileShader(f);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint length = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
    std::string text(length > 0 ? length : 1, '\0');
    glGetProgramInfoLog(p, length, nullptr, &text[0]);
    glDeleteProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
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
