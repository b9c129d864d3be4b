// The cache half of ShaderState: deciding whether the cache is tried at all, writing a program
// binary after a throw-away build, and making a program from the file. Every failure is quiet
// for the caller (false or 0); the build then compiles from source, so the messages here are
// the only trace of why the cache was not used.
#include "shading/ProgramBinaryCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "shading/GlExtensions.h"
#include "shading/ShaderState.h"

namespace {

constexpr const char* kTag = "ShaderState";
constexpr const char* kProgramBinaryExtension = "GL_OES_get_program_binary";
// mkostemp's template: the prefix and six characters of its own.
constexpr const char kTemporaryPrefix[] = ".program-binary-";
constexpr size_t kTemporaryPrefixLength = sizeof kTemporaryPrefix - 1;
constexpr size_t kTemporaryNameLength = kTemporaryPrefixLength + 6;

// What this process knows of the driver's program binaries; every view's GL thread may ask.
enum class BinarySupport { NotAsked, Offered, Unavailable };
std::atomic<BinarySupport> sBinarySupport{BinarySupport::NotAsked};

uint32_t textChecksum(const char* text) {
    const uLong start = adler32(0L, Z_NULL, 0);
    if (text == nullptr) return static_cast<uint32_t>(start);
    return static_cast<uint32_t>(
        adler32(start, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(strlen(text))));
}

// A file descriptor closed however the step ends.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

// Opens a regular file for reading, or fails (-1) without opening anything else: lstat refuses
// a FIFO, device, folder or link before open could block on it or follow it, and fstat checks
// again what was opened in case the name was swapped in between.
int openRegularFile(const char* path, off_t* size) {
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    *size = info.st_size;
    return fd;
}

// A cache path may be written when nothing is there, or a regular file or a link (rename
// replaces the link itself, never what it points at).
bool mayReplace(const char* path) {
    struct stat info;
    if (lstat(path, &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

bool readFully(int fd, void* into, size_t size) {
    char* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool writeFully(int fd, const void* from, size_t size) {
    const char* at = static_cast<const char*>(from);
    while (size > 0) {
        const ssize_t put = write(fd, at, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// The system's words for errno, whichever strerror_r the C library declares (the GNU one returns
// the text, the POSIX one fills the buffer); strerror itself may share one buffer among threads.
[[maybe_unused]] const char* errorText(int result, const char* buffer) {
    return result == 0 ? buffer : "unknown error";
}
[[maybe_unused]] const char* errorText(const char* result, const char*) {
    return result;
}
struct SystemReason {
    char buffer[128] = {};
    const char* text;
    explicit SystemReason(int error)
        : text(errorText(strerror_r(error, buffer, sizeof buffer), buffer)) {}
};

// One line per failed write, with the reason the system gave: it is the only trace of why the
// cache was not written, and the build goes on with the program it already linked.
void logWriteFailure(const char* step, const char* path, int error) {
    const SystemReason reason(error);
    loge_impl(kTag, "retrieveProgramBinary %s failed %s: %s", step, path, reason.text);
}

// The folder part of path, with its slash ("" for a bare file name).
int folderLength(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? static_cast<int>(slash - path) + 1 : 0;
}

// "<folder of path>/.program-binary-XXXXXX": short whatever the cache file's own name, so it
// fits where the cache file fits, and unique among processes writing the same folder.
bool temporaryNameBeside(const char* path, char (&out)[ShaderState::kBinaryPathSize + 32]) {
    const int written =
        snprintf(out, sizeof out, "%.*s%sXXXXXX", folderLength(path), path, kTemporaryPrefix);
    return written > 0 && static_cast<size_t>(written) < sizeof out;
}

// Removes the temporaries that writers killed between mkostemp and rename left in path's folder.
// Only regular files of exactly the template's name go, and only once they are old enough that
// no writer still running can own them; a clock set back leaves them for a later write.
void removeStaleTemporaries(const char* path) {
    char folder[ShaderState::kBinaryPathSize + 2];
    const int length = folderLength(path);
    if (length > 0) {
        snprintf(folder, sizeof folder, "%.*s", length, path);
    } else {
        snprintf(folder, sizeof folder, ".");
    }
    DIR* listing = opendir(folder);
    if (listing == nullptr) return;
    const int folderFd = dirfd(listing);
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        if (strlen(entry->d_name) != kTemporaryNameLength ||
            strncmp(entry->d_name, kTemporaryPrefix, kTemporaryPrefixLength) != 0) {
            continue;
        }
        struct stat info;
        if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || now - info.st_mtime < kStaleTemporarySeconds) {
            continue;
        }
        unlinkat(folderFd, entry->d_name, 0);
    }
    closedir(listing);
}

// Writes header and binary to a new temporary file and renames it to path. The binary checksum
// catches a file torn by a power cut, so the data is not synced first: a torn file only costs
// one rebuild.
bool writeFileAtomically(const char* path, const ProgramBinaryHeader& header, const char* binary) {
    removeStaleTemporaries(path);
    char temporary[ShaderState::kBinaryPathSize + 32];
    if (!temporaryNameBeside(path, temporary)) {
        logWriteFailure("fopen", path, ENAMETOOLONG);
        return false;
    }
    const int fd = mkostemp(temporary, O_CLOEXEC);
    if (fd < 0) {
        logWriteFailure("fopen", path, errno);
        return false;
    }
    fchmod(fd, kProgramBinaryFileMode);
    errno = 0;
    const bool written =
        writeFully(fd, &header, sizeof header) && writeFully(fd, binary, header.length);
    // A short write without an error (a disk that filled up) has no errno of its own.
    int error = written ? 0 : (errno != 0 ? errno : ENOSPC);
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        logWriteFailure("fwrite", path, error);
        unlink(temporary);
        return false;
    }
    // Fails where open(path, "wb") would have failed, e.g. a folder of that name.
    if (rename(temporary, path) != 0) {
        logWriteFailure("fopen", path, errno);
        unlink(temporary);
        return false;
    }
    return true;
}

// GL objects of one cache step, deleted however the step ends unless the build takes them.
struct ScopedProgram {
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    bool linked = false;
    ~ScopedProgram() {
        if (vertexShader != 0) glDeleteShader(vertexShader);
        if (fragmentShader != 0) glDeleteShader(fragmentShader);
        if (program != 0) glDeleteProgram(program);
    }
};

// The cache writer of retrieveProgramBinary: compiles and links the texts into objects of its
// own (the state's program and shaders are not touched), then writes the file. `build` keeps
// the objects, linked or not, for the caller to take or let go.
bool writeProgramBinary(ShaderState& state, const char* vertexText, const char* fragmentText,
                        const char* path, ScopedProgram* build);

}  // namespace

uint32_t programSourceChecksum(const char* vertexText, const char* fragmentText) {
    const size_t fragmentLength = fragmentText != nullptr ? strlen(fragmentText) : 0;
    return static_cast<uint32_t>(adler32_combine(textChecksum(vertexText),
                                                 textChecksum(fragmentText),
                                                 static_cast<z_off_t>(fragmentLength)));
}

uint32_t programBinaryChecksum(const ProgramBinaryHeader& header, const void* binary) {
    const uint32_t words[4] = {header.version, header.checksum, header.format, header.length};
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(words), sizeof words);
    if (header.length > 0) crc = crc32(crc, static_cast<const Bytef*>(binary), header.length);
    return static_cast<uint32_t>(crc);
}

void removeProgramBinaryFile(const char* path) {
    if (mayReplace(path)) unlink(path);
}

bool programBinariesUsable() {
    if (sBinarySupport.load() == BinarySupport::NotAsked) {
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formats);
        if (formats <= 0) {
            noteProgramBinariesUnavailable("no binary formats");
        } else {
            // Only from NotAsked: an Unavailable noted meanwhile on another thread stands.
            BinarySupport expected = BinarySupport::NotAsked;
            sBinarySupport.compare_exchange_strong(expected, BinarySupport::Offered);
        }
    }
    return sBinarySupport.load() == BinarySupport::Offered;
}

void noteProgramBinariesUnavailable(const char* why) {
    // One line for the process, whichever thread notices first.
    if (sBinarySupport.exchange(BinarySupport::Unavailable) == BinarySupport::Unavailable) return;
    logi_impl(kTag,
              "program binaries not available from this driver (%s): shaders are "
              "compiled from source",
              why);
}

// ---------------------------------------------------------------- ShaderState

GLuint ShaderState::buildFromCache(const char* vertexText, const char* fragmentText,
                                   bool* announceSourceBuild) {
    *announceSourceBuild = true;
    const ProgramBinaryEntryPoints& entryPoints = programBinaryEntryPoints();
    if (!hasGlExtension(kProgramBinaryExtension) || entryPoints.getProgramBinary == nullptr ||
        entryPoints.programBinary == nullptr) {
        loge_impl("ShaderType", "GL extension %s not supported", kProgramBinaryExtension);
        return 0;
    }
    // A driver that gives no binaries is no fault of the file or the sources: nothing to say.
    *announceSourceBuild = false;
    if (!programBinariesUsable()) return 0;
    if (!file_exists(binaryPath)) {
        ScopedProgram build;
        if (!writeProgramBinary(*this, vertexText, fragmentText, binaryPath, &build)) {
            // Whatever another writer left at the path in the meantime is not ours to trust.
            if (file_exists(binaryPath)) removeProgramBinaryFile(binaryPath);
            // The texts are compiled and linked already: a file that could not be written (a
            // full disk, a read-only folder, a driver without binaries) costs no second compile.
            // The program is a source build then, with its shaders.
            if (build.linked) {
                vertexShader = build.vertexShader;
                fragmentShader = build.fragmentShader;
                const GLuint result = build.program;
                build.program = build.vertexShader = build.fragmentShader = 0;
                return result;
            }
            // There is no file to load: the source build follows, saying so unless the driver's
            // lack of binaries is why.
            *announceSourceBuild = programBinariesUsable();
            return 0;
        }
    }
    *announceSourceBuild = true;
    const GLuint result = loadProgramBinary(vertexText, fragmentText, binaryPath);
    if (result == 0) {
        loge_impl(kTag, "failed to load binary, delete file and compile as source");
        removeProgramBinaryFile(binaryPath);
    }
    return result;
}

bool ShaderState::file_exists(const char* path) {
    off_t size = 0;
    Fd file{openRegularFile(path, &size)};
    return file.fd >= 0 && size > 0;
}

bool ShaderState::retrieveProgramBinary(const char* vertexText, const char* fragmentText,
                                        const char* path) {
    ScopedProgram build;
    return writeProgramBinary(*this, vertexText, fragmentText, path, &build);
}

namespace {

bool writeProgramBinary(ShaderState& state, const char* vertexText, const char* fragmentText,
                        const char* path, ScopedProgram* build) {
    const uint32_t checksum = programSourceChecksum(vertexText, fragmentText);
    const ProgramBinaryEntryPoints& entryPoints = programBinaryEntryPoints();
    if (entryPoints.getProgramBinary == nullptr) return false;
    // Checked before compiling anything: the rename could not put the file there.
    if (!mayReplace(path)) {
        loge_impl(kTag, "retrieveProgramBinary fopen failed %s: not a regular file", path);
        return false;
    }

    build->vertexShader = state.loadShader(GL_VERTEX_SHADER, vertexText);
    build->fragmentShader = state.loadShader(GL_FRAGMENT_SHADER, fragmentText);
    if (build->vertexShader == 0 || build->fragmentShader == 0) {
        loge_impl(kTag, "retrieveProgramBinary failed %s", path);
        return false;
    }
    build->program = glCreateProgram();
    if (build->program == 0) {
        loge_impl(kTag, "retrieveProgramBinary failed %s", path);
        return false;
    }
    glAttachShader(build->program, build->vertexShader);
    glAttachShader(build->program, build->fragmentShader);
    glLinkProgram(build->program);
    GLint linked = GL_FALSE;
    glGetProgramiv(build->program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint logLength = 0;
        glGetProgramiv(build->program, GL_INFO_LOG_LENGTH, &logLength);
        if (logLength > 0) {
            std::unique_ptr<char[]> log(new (std::nothrow) char[logLength]);
            if (log) {
                glGetProgramInfoLog(build->program, logLength, nullptr, log.get());
                loge_impl(kTag, "Could not link program:\n%s\n", log.get());
            }
        }
        loge_impl(kTag, "retrieveProgramBinary failed %s", path);
        return false;
    }
    build->linked = true;

    GLint length = 0;
    glGetProgramiv(build->program, GL_PROGRAM_BINARY_LENGTH_OES, &length);
    if (length <= 0) {
        // A linked program without a binary: the driver's doing, the same for every program.
        noteProgramBinariesUnavailable("a binary length of 0");
        return false;
    }
    std::unique_ptr<char[]> binary(new (std::nothrow) char[length]);
    if (!binary) {
        loge_impl(kTag, "retrieveProgramBinary malloc failed");
        return false;
    }
    GLenum format = 0;
    GLsizei written = 0;
    entryPoints.getProgramBinary(build->program, length, &written, &format, binary.get());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR || written <= 0 || written > length) {
        char why[64];
        snprintf(why, sizeof why, "glGetProgramBinaryOES gave error 0x%04X and %d bytes",
                 static_cast<unsigned>(error), static_cast<int>(written));
        noteProgramBinariesUnavailable(why);
        return false;
    }

    ProgramBinaryHeader header = {kProgramBinaryVersion, checksum, format,
                                  static_cast<uint32_t>(written), 0};
    header.binaryChecksum = programBinaryChecksum(header, binary.get());
    return writeFileAtomically(path, header, binary.get());
}

}  // namespace

GLuint ShaderState::loadProgramBinary(const char* vertexText, const char* fragmentText,
                                      const char* path) {
    const ProgramBinaryEntryPoints& entryPoints = programBinaryEntryPoints();
    if (entryPoints.programBinary == nullptr) return 0;
    ScopedProgram load;
    load.program = glCreateProgram();
    if (load.program == 0) return 0;
    const uint32_t checksum = programSourceChecksum(vertexText, fragmentText);

    off_t size = 0;
    Fd file{openRegularFile(path, &size)};
    if (file.fd < 0) {
        loge_impl(kTag, "loadBinaryProgram, error opening: %s", path);
        return 0;
    }
    ProgramBinaryHeader header;
    if (!readFully(file.fd, &header, sizeof header)) {
        loge_impl(kTag, "loadBinaryProgram, reading error");
        return 0;
    }
    // A file of another layout is as unusable as one of other sources.
    if (header.checksum != checksum || header.version != kProgramBinaryVersion) {
        loge_impl(kTag, "shader mismatch");
        return 0;
    }
    // A length beyond the file's end is a damaged file, not a reason to allocate gigabytes.
    if (header.length > INT_MAX ||
        static_cast<off_t>(header.length) > size - static_cast<off_t>(sizeof header)) {
        loge_impl(kTag, "loadBinaryProgram, reading error");
        return 0;
    }
    std::unique_ptr<char[]> binary(new (std::nothrow) char[header.length > 0 ? header.length : 1]);
    if (!binary) {
        loge_impl(kTag, "loadProgramBinary malloc failed");
        return 0;
    }
    if (!readFully(file.fd, binary.get(), header.length)) {
        loge_impl(kTag, "loadBinaryProgram, reading error");
        return 0;
    }
    // Another program's binary (or altered bytes, or words taken from another file) under a
    // header that matches these sources.
    if (programBinaryChecksum(header, binary.get()) != header.binaryChecksum) {
        loge_impl(kTag, "shader mismatch");
        return 0;
    }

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
