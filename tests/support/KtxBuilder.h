// KTX 1.1 files built in code for the texture tests: a header, key/value pairs and levels, in
// either byte order, with every header word reachable so that damaged files can be made from a
// good one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct KtxDescription {
    uint32_t glType = 0;
    uint32_t glTypeSize = 1;
    uint32_t glFormat = 0;
    uint32_t internalFormat = 0x8D64;      // GL_ETC1_RGB8_OES
    uint32_t baseInternalFormat = 0x1907;  // GL_RGB
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t arrayElements = 0;
    uint32_t faces = 1;
    uint32_t levelsInHeader = 0;               // 0: the number of levels given
    std::vector<std::string> keyValues;        // each "key\0value" as stored
    std::vector<std::vector<uint8_t>> levels;  // each level's bytes, level 0 first
    bool otherByteOrder = false;  // write the words byte-swapped, endianness word 0x01020304
};

std::vector<uint8_t> ktxFile(const KtxDescription& description);

// Byte offset of header word i (0 = glType ... 11 = bytesOfKeyValueData) in a KTX file.
constexpr size_t ktxHeaderWord(int i) {
    return 16 + 4 * size_t(i);
}

}  // namespace testsupport
