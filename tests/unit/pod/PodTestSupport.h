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
#include "support/PodBlocks.h"

namespace podtest {

using testsupport::BlockRef;
using testsupport::Bytes;
using testsupport::carray;
using testsupport::cstring;
using testsupport::findBlock;
using testsupport::getU32;
using testsupport::OwnedScene;
using testsupport::setU32;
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
