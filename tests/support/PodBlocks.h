// Finding and patching single blocks of a POD file's bytes, for tests that damage written or
// real files one value or one block at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "support/HandMadeScene.h"

namespace testsupport {

// A block of a file, found by a path of (tag, occurrence) pairs that descends into sections:
// {{1001, 0}, {2012, 1}, {6001, 0}} is the face count of the second mesh.
struct BlockRef {
    size_t marker = 0;   // offset of the block's marker
    size_t content = 0;  // offset of its content
    uint32_t length = 0;
    size_t end = 0;  // offset just past the block (past its end marker for a section)
    bool found = false;
};
BlockRef findBlock(const Bytes& file, std::initializer_list<std::pair<uint32_t, int>> path);
// Removes the block at path with its content (and end marker); false when it is not there.
bool cutBlock(Bytes& file, std::initializer_list<std::pair<uint32_t, int>> path);
void setU32(Bytes& file, size_t offset, uint32_t value);
uint32_t getU32(const Bytes& file, size_t offset);

}  // namespace testsupport
