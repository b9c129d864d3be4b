// The program-binary cache file of a shader state: this header, in the device's byte order,
// followed by `length` bytes of the driver's program binary. The file is only good for the
// driver that wrote it, for sources with the same checksum and for a binary that still has the
// checksum it was written with; any file that cannot be used is deleted by the build that finds
// it, and the next build writes it again.
//
// Only regular files are read, replaced or deleted: whatever else sits at a cache path (a FIFO,
// a device, a folder) is left alone and never opened, so it cannot block a build. A new file is
// written under a temporary name in the same folder and renamed into place, so no reader ever
// sees a half-written one.
#pragma once

#include <cstdint>

struct ProgramBinaryHeader {
    uint32_t version;         // kProgramBinaryVersion; files of any other version are refused
    uint32_t checksum;        // programSourceChecksum() of the sources the binary was built from
    uint32_t format;          // as glGetProgramBinaryOES reported it
    uint32_t length;          // bytes of binary after the header
    uint32_t binaryChecksum;  // programBinaryChecksum() of format, length and the binary
};
static_assert(sizeof(ProgramBinaryHeader) == 20, "the file layout has a 20-byte header");

// Version 1 files carried no binary checksum (that word was reserved and written as 0): they
// are refused like a mismatch and rewritten.
constexpr uint32_t kProgramBinaryVersion = 2;
constexpr unsigned kProgramBinaryFileMode = 0660;

// Adler-32 of the vertex text immediately followed by the fragment text, no terminators.
uint32_t programSourceChecksum(const char* vertexText, const char* fragmentText);
// CRC-32 over the format and length words (native byte order, as in the header) followed by
// the binary: another program's binary under a valid header does not match it.
uint32_t programBinaryChecksum(uint32_t format, uint32_t length, const void* binary);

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
