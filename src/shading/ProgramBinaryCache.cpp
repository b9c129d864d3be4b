// The cache half of ShaderState: writing a program binary after a throw-away build, and making
// a program from the file. Every failure is quiet for the caller (false or 0); the build then
// compiles from source, so the messages here are the only trace of why the cache was not used.
#include "shading/ProgramBinaryCache.h"

#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "shading/GlExtensions.h"
#include "shading/ShaderState.h"

namespace {

constexpr const char* kTag = "ShaderState";

uint32_t textChecksum(const char* text) {
    const uLong start = adler32(0L, Z_NULL, 0);
    if (text == nullptr) return static_cast<uint32_t>(start);
    return static_cast<uint32_t>(
        adler32(start, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(strlen(text))));
}

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// GL objects of one cache step, deleted however the step ends.
struct ScopedProgram {
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    ~ScopedProgram() {
        if (vertexShader != 0) glDeleteShader(vertexShader);
        if (fragmentShader != 0) glDeleteShader(fragmentShader);
        if (program != 0) glDeleteProgram(program);
    }
};

}  // namespace

uint32_t programSourceChecksum(const char* vertexText, const char* fragmentText) {
    const size_t fragmentLength = fragmentText != nullptr ? strlen(fragmentText) : 0;
    return static_cast<uint32_t>(adler32_combine(textChecksum(vertexText),
                                                 textChecksum(fragmentText),
                                                 static_cast<z_off_t>(fragmentLength)));
}

bool ShaderState::file_exists(const char* path) {
    File file(fopen(path, "rb"));
    if (!file) return false;
    struct stat info;
    return fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

bool ShaderState::retrieveProgramBinary(const char* vertexText, const char* fragmentText,
                                        const char* path) {
    const uint32_t checksum = programSourceChecksum(vertexText, fragmentText);
    const ProgramBinaryEntryPoints& entryPoints = programBinaryEntryPoints();
    if (entryPoints.getProgramBinary == nullptr) return false;

    // Objects of our own: the state's program and shaders are not touched here.
    ScopedProgram build;
    build.vertexShader = loadShader(GL_VERTEX_SHADER, vertexText);
    build.fragmentShader = loadShader(GL_FRAGMENT_SHADER, fragmentText);
    if (build.vertexShader == 0 || build.fragmentShader == 0) {
        loge_impl(kTag, "retrieveProgramBinary failed %s", path);
        return false;
    }
    build.program = glCreateProgram();
    if (build.program == 0) {
        loge_impl(kTag, "retrieveProgramBinary failed %s", path);
        return false;
    }
    glAttachShader(build.program, build.vertexShader);
    glAttachShader(build.program, build.fragmentShader);
    glLinkProgram(build.program);
    GLint linked = GL_FALSE;
    glGetProgramiv(build.program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint logLength = 0;
        glGetProgramiv(build.program, GL_INFO_LOG_LENGTH, &logLength);
        if (logLength > 0) {
            std::unique_ptr<char[]> log(new (std::nothrow) char[logLength]);
            if (log) {
                glGetProgramInfoLog(build.program, logLength, nullptr, log.get());
                loge_impl(kTag, "Could not link program:\n%s\n", log.get());
            }
        }
        loge_impl(kTag, "retrieveProgramBinary failed %s", path);
        return false;
    }

    GLint length = 0;
    glGetProgramiv(build.program, GL_PROGRAM_BINARY_LENGTH_OES, &length);
    // An empty binary could never be loaded back: no better than an allocation failure.
    std::unique_ptr<char[]> binary(length > 0 ? new (std::nothrow) char[length] : nullptr);
    if (!binary) {
        loge_impl(kTag, "retrieveProgramBinary malloc failed");
        return false;
    }
    GLenum format = 0;
    GLsizei written = 0;
    entryPoints.getProgramBinary(build.program, length, &written, &format, binary.get());
    if (glErrorCheck("ShaderState::retrieveProgramBinary", false)) return false;

    File file(fopen(path, "wb"));
    if (!file) {
        loge_impl(kTag, "retrieveProgramBinary fopen failed");
        return false;
    }
    fchmod(fileno(file.get()), kProgramBinaryFileMode);
    const ProgramBinaryHeader header = {kProgramBinaryVersion, checksum, format,
                                        static_cast<uint32_t>(written), 0};
    bool complete = fwrite(&header, sizeof header, 1, file.get()) == 1 &&
                    fwrite(binary.get(), 1, written, file.get()) == static_cast<size_t>(written);
    // Buffered bytes reach the disk only at close, so a full disk shows up there.
    if (fclose(file.release()) != 0) complete = false;
    if (!complete) loge_impl(kTag, "retrieveProgramBinary fwrite failed");
    return complete;
}

GLuint ShaderState::loadProgramBinary(const char* vertexText, const char* fragmentText,
                                      const char* path) {
    const ProgramBinaryEntryPoints& entryPoints = programBinaryEntryPoints();
    if (entryPoints.programBinary == nullptr) return 0;
    ScopedProgram load;
    load.program = glCreateProgram();
    if (load.program == 0) return 0;
    const uint32_t checksum = programSourceChecksum(vertexText, fragmentText);

    File file(fopen(path, "rb"));
    if (!file) {
        loge_impl(kTag, "loadBinaryProgram, error opening: %s", path);
        return 0;
    }
    ProgramBinaryHeader header;
    if (fread(&header, sizeof header, 1, file.get()) != 1) {
        loge_impl(kTag, "loadBinaryProgram, reading error");
        return 0;
    }
    if (header.checksum != checksum) {
        loge_impl(kTag, "shader mismatch");
        return 0;
    }
    // A length beyond the file's end is a damaged file, not a reason to allocate gigabytes.
    struct stat info;
    if (fstat(fileno(file.get()), &info) != 0 || header.length > INT_MAX ||
        static_cast<off_t>(header.length) > info.st_size - static_cast<off_t>(sizeof header)) {
        loge_impl(kTag, "loadBinaryProgram, reading error");
        return 0;
    }
    std::unique_ptr<char[]> binary(new (std::nothrow) char[header.length > 0 ? header.length : 1]);
    if (!binary) {
        loge_impl(kTag, "loadProgramBinary malloc failed");
        return 0;
    }
    if (fread(binary.get(), 1, header.length, file.get()) != header.length) {
        loge_impl(kTag, "loadBinaryProgram, reading error");
        return 0;
    }
    file.reset();

    entryPoints.programBinary(load.program, header.format, binary.get(),
                              static_cast<GLint>(header.length));
    if (glErrorCheck("ShaderState: glProgramBinaryOES", false)) return 0;
    GLint linked = GL_FALSE;
    glGetProgramiv(load.program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) return 0;
    const GLuint result = load.program;
    load.program = 0;
    return result;
}
