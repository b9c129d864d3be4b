// The program-binary cache file of a shader state: this header, in the device's byte order,
// followed by `length` bytes of the driver's program binary. The file is only good for the
// driver that wrote it, for sources with the same checksum and for a header and binary that still
// have the checksum they were written with; any file that cannot be used is deleted by the build
// that finds it, and the next build writes it again.
//
// Only regular files are read, replaced or deleted: whatever else sits at a cache path (a FIFO,
// a device, a folder) is left alone and never opened, so it cannot block a build. A new file is
// written under a temporary name in the same folder and renamed into place, so no reader ever
// sees a half-written one. A writer that died before its rename leaves its temporary behind; the
// next write into the folder removes those that are clearly nobody's any more.
#pragma once

#include <cstdint>

struct ProgramBinaryHeader {
    uint32_t version;         // kProgramBinaryVersion; files of any other version are refused
    uint32_t checksum;        // programSourceChecksum() of the sources the binary was built from
    uint32_t format;          // as glGetProgramBinaryOES reported it
    uint32_t length;          // bytes of binary after the header
    uint32_t binaryChecksum;  // programBinaryChecksum() of the words above and the binary
};
static_assert(sizeof(ProgramBinaryHeader) == 20, "the file layout has a 20-byte header");

// Version 1 files carried no binary checksum (that word was reserved and written as 0), and the
// checksum of version 2 left the source checksum out, so that one file's version and source words
// in front of another file's format, length, checksum and binary passed: both are refused like a
// mismatch and rewritten.
constexpr uint32_t kProgramBinaryVersion = 3;
constexpr unsigned kProgramBinaryFileMode = 0660;

// Adler-32 of the vertex text immediately followed by the fragment text, no terminators.
uint32_t programSourceChecksum(const char* vertexText, const char* fragmentText);
// CRC-32 over the header's version, source checksum, format and length words (native byte
// order, as in the file) followed by the `length` bytes of binary: another program's binary, or
// another file's words, under a header does not match it.
uint32_t programBinaryChecksum(const ProgramBinaryHeader& header, const void* binary);

// Temporaries of a writer that did not reach its rename are removed when their modification time
// is at least this old; a writer's own lives for milliseconds.
constexpr long kStaleTemporarySeconds = 10 * 60;

// Deletes the cache file at path if it is a regular file (or a link, which is only a name);
// anything else there is not ours to delete.
void removeProgramBinaryFile(const char* path);

// Whether this process's driver gives program binaries at all. Some drivers list
// GL_OES_get_program_binary yet offer no binary format, report a binary length of 0 or fail the
// retrieval; the first build that finds one of these says so in one informational line, and
// every later build of the process skips the cache without touching a file.
// The format count is asked of the driver at the first call only.
bool programBinariesUsable();
void noteProgramBinariesUnavailable(const char* why);
