// Helpers shared by the shading tests: a temporary folder per test for cache files, whole-file
// reads, what the context offers for program binaries (read from GL, independent of the
// library), and a small custom shader pair.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TestProgram.h"

namespace shadingtest {

// A fresh folder under /tmp, removed with everything in it when the test ends.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/lumenx-shading-XXXXXX";
        const char* made = mkdtemp(pattern);
        mPath = made != nullptr ? made : "";
    }
    ~TempDir() {
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

inline bool fileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

inline std::vector<char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Whether the current context lists GL_OES_get_program_binary; false when Mesa was told to hide
// it with MESA_EXTENSION_OVERRIDE="-GL_OES_get_program_binary".
inline bool contextHasProgramBinary() {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions == nullptr) return false;
    const std::string padded = std::string(" ") + extensions + " ";
    return padded.find(" GL_OES_get_program_binary ") != std::string::npos;
}

inline bool environmentMasksProgramBinary() {
    const char* override = getenv("MESA_EXTENSION_OVERRIDE");
    return override != nullptr && strstr(override, "-GL_OES_get_program_binary") != nullptr;
}

inline bool environmentSelectsSoftpipe() {
    const char* driver = getenv("GALLIUM_DRIVER");
    return driver != nullptr && strcmp(driver, "softpipe") == 0;
}

// What the driver offers for the cache, asked of GL directly (not of the library): a listed
// extension is only usable with at least one binary format and a non-empty binary.
enum class ProgramBinaryOffer { None, ListedButEmpty, Usable };

inline ProgramBinaryOffer programBinaryOffer() {
    if (!contextHasProgramBinary()) return ProgramBinaryOffer::None;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formats);
    if (formats <= 0) return ProgramBinaryOffer::ListedButEmpty;
    GLuint p = testsupport::linkProgram("void main() { gl_Position = vec4(0.0); }\n",
                                        "void main() { gl_FragColor = vec4(1.0); }\n");
    GLint length = 0;
    glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH_OES, &length);
    glDeleteProgram(p);
    return length > 0 ? ProgramBinaryOffer::Usable : ProgramBinaryOffer::ListedButEmpty;
}

inline GLint linkStatus(GLuint program) {
    GLint linked = GL_FALSE;
    if (program != 0) glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked;
}

// A minimal custom pair that draws a constant colour, for the cache and lifecycle tests.
constexpr const char* kSolidVertex =
    "attribute vec4 a_Position;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "void main() { gl_Position = u_MVPMatrix * a_Position; }\n";
constexpr const char* kSolidFragment =
    "precision mediump float;\n"
    "void main() { gl_FragColor = vec4(0.25, 0.5, 0.75, 1.0); }\n";

}  // namespace shadingtest
