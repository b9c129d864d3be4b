// The program-binary cache file of a shader state: this header, in the device's byte order,
// followed by `length` bytes of the driver's program binary. The file is only good for the
// driver that wrote it and for sources with the same checksum; any file that cannot be used is
// deleted by the build that finds it, and the next build writes it again.
#pragma once

#include <cstdint>

struct ProgramBinaryHeader {
    uint32_t version;   // written as kProgramBinaryVersion, not checked when read
    uint32_t checksum;  // programSourceChecksum() of the sources the binary was built from
    uint32_t format;    // as glGetProgramBinaryOES reported it
    uint32_t length;    // bytes of binary after the header
    uint32_t reserved;  // written as 0, not read
};
static_assert(sizeof(ProgramBinaryHeader) == 20, "the file layout has a 20-byte header");

constexpr uint32_t kProgramBinaryVersion = 1;
constexpr unsigned kProgramBinaryFileMode = 0660;

// Adler-32 of the vertex text immediately followed by the fragment text, no terminators.
uint32_t programSourceChecksum(const char* vertexText, const char* fragmentText);
