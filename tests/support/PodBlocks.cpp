/*
 * Walks the blocks of a POD file held in memory. A block starts with 8 bytes, a little-endian tag
 * and length, and a section nests further blocks up to an end marker, its own tag with kPodEndBit
 * set. skipBlock steps from sibling to sibling, findBlock narrows its range to the matched block
 * at each path step, and cutBlock erases what findBlock located.
 */
#include "PodBlocks.h"

#include "pod/PodTags.h"

namespace testsupport {

namespace {

bool isSection(uint32_t tag) {
    return tag == kPodScene || (tag >= kPodCamera && tag <= kPodMaterial) || tag == kPodMeshFaces ||
           (tag >= kPodMeshPositions && tag <= kPodMeshBoneWeights);
}

// Offset just past the block at pos (past its end marker for a section), or size on a
// malformed file.
size_t skipBlock(const Bytes& f, size_t pos) {
    if (pos + 8 > f.size()) return f.size();
    const uint32_t tag = getU32(f, pos);
    const uint32_t length = getU32(f, pos + 4);
    if (!isSection(tag)) return pos + 8 + length;
    pos += 8;
    while (pos + 8 <= f.size()) {
        if (getU32(f, pos) == (tag | kPodEndBit)) return pos + 8;
        // A nested section is skipped whole, its end marker included, so the marker test above
        // only meets this section's own level.
        pos = skipBlock(f, pos);
    }
    return f.size();
}

}  // namespace

// The caller makes sure that four bytes exist at offset.
uint32_t getU32(const Bytes& f, size_t offset) {
    return uint32_t(f[offset]) | uint32_t(f[offset + 1]) << 8 | uint32_t(f[offset + 2]) << 16 |
           uint32_t(f[offset + 3]) << 24;
}

void setU32(Bytes& f, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) f[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

BlockRef findBlock(const Bytes& f, std::initializer_list<std::pair<uint32_t, int>> path) {
    size_t begin = 0, end = f.size();
    BlockRef ref;
    size_t level = 0;
    for (const auto& step : path) {
        int seen = 0;
        bool found = false;
        for (size_t pos = begin; pos + 8 <= end; pos = skipBlock(f, pos)) {
            const uint32_t tag = getU32(f, pos);
            // The short circuit counts only siblings with the wanted tag, so occurrence 1 stops at
            // the second of them.
            if (tag != step.first || seen++ != step.second) continue;
            ref.marker = pos;
            ref.content = pos + 8;
            ref.length = getU32(f, pos + 4);
            ref.end = skipBlock(f, pos);
            begin = pos + 8;
            // Keeps a section's 8-byte end marker out of the range searched by the next step.
            end = ref.end - (isSection(tag) ? 8 : 0);
            found = true;
            break;
        }
        if (!found) return BlockRef{};
        ++level;
    }
    ref.found = level == path.size();
    return ref;
}

bool cutBlock(Bytes& f, std::initializer_list<std::pair<uint32_t, int>> path) {
    const BlockRef ref = findBlock(f, path);
    if (!ref.found) return false;
    // Sections carry no length of their own, so nothing around the block needs adjusting.
    f.erase(f.begin() + ref.marker, f.begin() + ref.end);
    return true;
}

}  // namespace testsupport
