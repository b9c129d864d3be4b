/*
 * Serialises a KtxDescription into one byte vector: identifier, endianness word, twelve header
 * words, key/value pairs, then levels. Each 32-bit word goes through put32, which applies the
 * chosen byte order, while payload bytes are copied unchanged in either order.
 */
#include "KtxBuilder.h"

namespace testsupport {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v, bool otherOrder) {
    // Little-endian host: the file's "same order" is little-endian.
    for (int i = 0; i < 4; ++i) {
        // The shifts run 0, 8, 16, 24, or the reverse: 0x04030201 is stored as 01 02 03 04, or as
        // 04 03 02 01.
        const int shift = otherOrder ? 8 * (3 - i) : 8 * i;
        out.push_back(uint8_t(v >> shift));
    }
}

void pad4(std::vector<uint8_t>& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

}  // namespace

std::vector<uint8_t> ktxFile(const KtxDescription& d) {
    const uint8_t identifier[12] = {0xAB, 'K',  'T',  'X',  ' ',  '1',
                                    '1',  0xBB, '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> out(identifier, identifier + 12);
    const bool o = d.otherByteOrder;
    put32(out, 0x04030201, o);
    uint32_t keyValueBytes = 0;
    // A pair takes its size word plus its bytes rounded up to 4: 5 bytes count 4 + 8 = 12.
    for (const std::string& kv : d.keyValues)
        keyValueBytes += 4 + uint32_t((kv.size() + 3) / 4 * 4);
    const uint32_t levels = d.levelsInHeader != 0 ? d.levelsInHeader : uint32_t(d.levels.size());
    const uint32_t header[12] = {
        d.glType, d.glTypeSize, d.glFormat, d.internalFormat, d.baseInternalFormat,
        d.width,  d.height,     d.depth,    d.arrayElements,  d.faces,
        levels,   keyValueBytes};
    for (uint32_t word : header) put32(out, word, o);
    for (const std::string& kv : d.keyValues) {
        put32(out, uint32_t(kv.size()), o);
        out.insert(out.end(), kv.begin(), kv.end());
        // Padding follows the whole file's size, which works because 64 bytes precede the first
        // pair.
        pad4(out);
    }
    for (const std::vector<uint8_t>& level : d.levels) {
        put32(out, uint32_t(level.size()), o);
        out.insert(out.end(), level.begin(), level.end());
        pad4(out);
    }
    return out;
}

}  // namespace testsupport
