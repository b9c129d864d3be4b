// Scenes built in code for the POD tests, the writer/reader round trip around them, a way to
// find and patch single blocks of a written file, and a field-by-field scene comparison.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "pod/PodModel.h"
#include "pod/PodSceneData.h"
#include "pod/PodWriter.h"
#include "support/HandMadeScene.h"

namespace podtest {

using testsupport::Bytes;
using testsupport::carray;
using testsupport::cstring;
using testsupport::OwnedScene;
using testsupport::writeScene;

// Node indices of the rich scene.
enum RichNode : unsigned int {
    kBody = 0,   // mesh node of mesh 0 (interleaved, triangle list, 16-bit indices, batches)
    kPlate = 1,  // mesh node of mesh 1 (own channels, two strips, 32-bit indices)
    kLamp = 2,   // light node
    kEye = 3,    // camera node
    kRig = 4,    // group: animated position (no index), animated rotation (index), static scale
    kDummy = 5,  // animated matrix keys with an index array; child of kRig
    kBone0 = 6,  // animated rotation; root of the bone chain
    kBone1 = 7,  // static position; child of kBone0
    kBone2 = 8,  // animated position with an index array; child of kBone1
    kRichNodeCount = 9
};
constexpr unsigned int kRichFrames = 4;

// Every feature the writer and reader cover. Real values are multiples of 1/64 so that a
// fixed-point copy (fixedPoint) holds them exactly.
void makeRichScene(PodSceneData& s, bool fixedPoint = false);

// Reads from a heap copy of exactly the given bytes, so that a read past the end is seen by
// the address sanitizer.
int readScene(PodModel& model, const Bytes& bytes, char* options = nullptr,
              unsigned int optionsSize = 0, char* history = nullptr, unsigned int historySize = 0);

// A block of a written file, found by a path of (tag, occurrence) pairs that descends into
// sections: {{1001, 0}, {2012, 1}, {6001, 0}} is the face count of the second mesh.
struct BlockRef {
    size_t marker = 0;   // offset of the block's marker
    size_t content = 0;  // offset of its content
    uint32_t length = 0;
    bool found = false;
};
BlockRef findBlock(const Bytes& file, std::initializer_list<std::pair<uint32_t, int>> path);
void setU32(Bytes& file, size_t offset, uint32_t value);
uint32_t getU32(const Bytes& file, size_t offset);
// A data block (tag, then length, then content) as bytes.
Bytes block(uint32_t tag, const void* content, uint32_t length);
Bytes blockU32(uint32_t tag, uint32_t value);
Bytes marker(uint32_t tag, uint32_t length);
void append(Bytes& to, const Bytes& more);

// Field-by-field comparison. Real values (the ones a fixed-point scene converts) may differ by
// realTolerance; everything else must be identical.
void expectScenesEqual(const PodSceneData& want, const PodSceneData& got,
                       float realTolerance = 0.0f);

}  // namespace podtest
