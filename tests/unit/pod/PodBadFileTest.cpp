// Damaged and hostile POD files: each must fail the read cleanly (readFromMemory returns 1 and
// the model is left empty), never read outside the bytes given, never allocate by a count the
// file could not back. The suite also runs under AddressSanitizer, which turns any read past
// a buffer into a failure.
// - one table of named corruptions of a valid file (indices, counts, strides, offsets, keys,
//   bone batches, strings, version);
// - truncation of a valid file at every length;
// - a few files that cannot be made by patching one value (order of blocks, duplicates);
// - values handed on to the managed side that are kept as stored;
// - a deterministic mutation fuzz whose accepted files are then used the way the library uses
//   them (every index, offset, key and bone walked).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "PodTestSupport.h"
#include "pod/PodLayout.h"
#include "pod/PodReadExtents.h"
#include "pod/PodSceneCheck.h"
#include "pod/PodTags.h"

using namespace podtest;

namespace {

// Each step of a block path is a tag and a zero-based occurrence number among blocks with that
// tag. A path such as {kScene, mesh(1), first(kPodMeshFaces)} is followed from the outermost
// section inwards.
constexpr std::pair<uint32_t, int> kScene = {kPodScene, 0};

// The number is the mesh's place in the scene's mesh array: tests that edit s.meshes[1] and tests
// that patch mesh(1) mean the same strip mesh.
std::pair<uint32_t, int> mesh(int i) {
    return {kPodMesh, i};
}
std::pair<uint32_t, int> node(int i) {
    return {kPodNode, i};
}
std::pair<uint32_t, int> first(uint32_t tag) {
    return {tag, 0};
}

// Sets word `word` of the content of the block at path.
void patch(Bytes& f, std::initializer_list<std::pair<uint32_t, int>> path, uint32_t value,
           size_t word = 0) {
    // The block is looked up afresh on each call because an earlier edit may have moved it. The
    // ASSERT_ macros need a void function and leave only this helper, so a path that is not found
    // marks the test failed while the caller runs on with the file unpatched.
    const BlockRef ref = findBlock(f, path);
    ASSERT_TRUE(ref.found);
    // Keeps the write inside the block, so that it cannot damage a neighbour. In a block of 8
    // bytes word 1 passes, as (1 + 1) * 4 = 8, while word 2 would need 12.
    ASSERT_LE((word + 1) * 4, ref.length);
    setU32(f, ref.content + 4 * word, value);
}

// Shortens the content of the block at path by its last 32-bit word.
void dropLastWord(Bytes& f, std::initializer_list<std::pair<uint32_t, int>> path) {
    const BlockRef ref = findBlock(f, path);
    ASSERT_TRUE(ref.found);
    ASSERT_GE(ref.length, 4u);
    f.erase(f.begin() + ref.content + ref.length - 4, f.begin() + ref.content + ref.length);
    // The marker keeps its length 4 bytes after its tag, ahead of the erased bytes, so its offset
    // still holds. Without this update the reader would take the next marker for content, and the
    // read would fail for lost framing instead of for the short array.
    setU32(f, ref.marker + 4, ref.length - 4);
}

// Bone batches on the strip mesh, drawn as a list of its 2 triangles.
void addStripBatches(PodSceneData& s) {
    // The one batch starts at face 0 and uses a single bone. A triangle list of 2 faces takes 6 of
    // the mesh's 7 indices, so the batches are valid as they stand, and a case has to add its own
    // damage on top.
    PodMeshData& m = s.meshes[1];
    m.numBatches = 1;
    m.maxBonesPerBatch = 1;
    m.batchBones = carray<int>({kBone0});
    m.batchBoneCounts = carray<int>({1});
    m.batchOffsets = carray<int>({0});
    m.numFaces = 2;
}

// The scene hook suits values the writer can store as they are; the bytes hook suits a file whose
// parts disagree, such as a count that no longer fits its array. An entry may use both, and an
// empty hook is skipped.
struct Corruption {
    const char* name;
    std::function<void(PodSceneData&)> scene;  // applied before writing, when set
    std::function<void(Bytes&)> bytes;         // applied to the written file, when set
};

// Each entry damages a new copy of the rich fixture, so entries do not affect each other. The name
// becomes part of the test name, so it must be unique and made of letters and digits.
const Corruption kCorruptions[] = {
    // nodes
    {"ParentOutOfRange", [](PodSceneData& s) { s.nodes[kBone2].parentIndex = kRichNodeCount; }, {}},
    {"ParentBelowMinusOne", [](PodSceneData& s) { s.nodes[kRig].parentIndex = -2; }, {}},
    {"ParentIsItself", [](PodSceneData& s) { s.nodes[kRig].parentIndex = kRig; }, {}},
    {"ParentCycle", [](PodSceneData& s) { s.nodes[kBone0].parentIndex = kBone2; }, {}},
    {"MeshIndexOutOfRange", [](PodSceneData& s) { s.nodes[kPlate].index = 2; }, {}},
    {"MeshIndexNegative", [](PodSceneData& s) { s.nodes[kBody].index = -1; }, {}},
    {"MaterialIndexBelowMinusOne", [](PodSceneData& s) { s.nodes[kBody].materialIndex = -2; }, {}},
    {"MeshLightCameraNodesBeyondNodeCount", [](PodSceneData& s) { s.numMeshNodes = 8; }, {}},
    // node keys
    {"KeyIndexBeyondKeys",
     {},
     [](Bytes& f) {
         // Word 1 is the second entry of the index array. The first entry stays valid, so checking
         // only the start of the array would not catch this.
         patch(f, {kScene, node(kRig), first(kPodNodeRotationIndex)}, 13, 1);
     }},
    {"KeyIndexNegative",
     {},
     [](Bytes& f) {
         // Read as a signed number this is -4, so a check for an upper limit alone would let it
         // through.
         patch(f, {kScene, node(kRig), first(kPodNodeRotationIndex)}, 0xFFFFFFFCu);
     }},
    {"FrameCountBeyondKeys",
     {},
     [](Bytes& f) {
         // Only the count changes. The per-frame arrays keep the length they were written with, so
         // reading them by the new count would run past their ends.
         patch(f, {kScene, first(kPodNumFrames)}, 5);
     }},
    {"ShortPositionKeys",
     {},
     [](Bytes& f) {
         dropLastWord(f, {kScene, node(kRig), first(kPodNodePositionKeys)});
     }},
    {"ShortPositionIndexArray",
     {},
     [](Bytes& f) {
         dropLastWord(f, {kScene, node(kBone2), first(kPodNodePositionIndex)});
     }},
    {"ShortFieldOfViewKeys",
     {},
     [](Bytes& f) {
         dropLastWord(f, {kScene, first(kPodCamera), first(kPodCamFovKeys)});
     }},
    {"AnimatedFlagOnOneKey",
     {},
     [](Bytes& f) {
         patch(f, {kScene, node(kBody), first(kPodNodeAnimationFlags)}, POD_ANIM_POSITION);
     }},
    {"MatrixKeyIndexBeyondKeys",
     {},
     [](Bytes& f) {
         patch(f, {kScene, node(kDummy), first(kPodNodeMatrixIndex)}, 40, 2);
     }},
    // indices and strips
    {"IndexNamesMissingVertex16",
     {},
     [](Bytes& f) {
         // One 32-bit word covers two 16-bit indices: in little-endian order 0x00010006 is index 6
         // followed by index 1. The 6 is the one that names no vertex.
         patch(f, {kScene, mesh(0), first(kPodMeshFaces), first(kPodDataBytes)}, 0x00010006u);
     }},
    {"IndexNamesMissingVertex32",
     {},
     [](Bytes& f) {
         // Word 6 is the seventh and last index, which the second strip uses as its final one. The
         // check therefore has to reach the very end of the used indices.
         patch(f, {kScene, mesh(1), first(kPodMeshFaces), first(kPodDataBytes)}, 5, 6);
     }},
    {"StripLengthBeyondIndexData",
     {},
     [](Bytes& f) {
         // A strip of n triangles uses n + 2 indices. Lengths 3 and 1 need 5 + 3 = 8 indices where
         // the block holds 7.
         patch(f, {kScene, mesh(1), first(kPodMeshStripLengths)}, 3);
     }},
    {"StripLengthHuge",
     {},
     [](Bytes& f) {
         // In 32-bit arithmetic 0xFFFFFFFE + 2 wraps to 0, so the strips would seem to need only
         // the 4 indices of the first one. The sum has to be made in a wider type.
         patch(f, {kScene, mesh(1), first(kPodMeshStripLengths)}, 0xFFFFFFFEu, 1);
     }},
    {"StripCountBeyondStripLengths",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(1), first(kPodMeshNumStrips)}, 3);
     }},
    {"FaceCountBeyondIndexData",
     {},
     [](Bytes& f) {
         // Five faces as a triangle list need 15 indices.
         patch(f, {kScene, mesh(0), first(kPodMeshNumFaces)}, 5);
     }},
    // Enough bytes for 7 indices 6 bytes apart, but strips would start between two indices.
    {"IndexStrideNotOnAnIndex",
     [](PodSceneData& s) {
         // The new block is all zeros, so every index names vertex 0 and is in range. Its 42 bytes
         // exceed the 28 that 7 packed indices take, which leaves the stride of 6, not a multiple
         // of the 4-byte index, as the only thing to refuse.
         PodChannel& faces = s.meshes[1].faces;
         std::free(faces.data);
         faces.data = static_cast<unsigned char*>(std::calloc(7, 6));
         faces.stride = 6;
     },
     {}},
    {"IndexStrideBeyondIndexData",
     {},
     [](Bytes& f) {
         // With a stride of 8 the seventh index would end at byte 6 * 8 + 4 = 52, past the 28
         // bytes that 7 packed 32-bit indices fill.
         patch(f, {kScene, mesh(1), first(kPodMeshFaces), first(kPodDataStride)}, 8);
     }},
    // vertex channels
    {"VertexCountBeyondInterleavedData",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(0), first(kPodMeshNumVertices)}, 7);
     }},
    {"VertexCountBeyondChannelData",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(1), first(kPodMeshNumVertices)}, 6);
     }},
    {"OffsetOutsideVertex",
     {},
     [](Bytes& f) {
         // In a mesh with interleaved data a channel's data block holds a 4-byte offset into the
         // vertex, not values. This patch therefore moves the normals past the end of the vertex.
         patch(f, {kScene, mesh(0), first(kPodMeshNormals), first(kPodDataBytes)}, 40);
     }},
    {"OffsetHuge",
     {},
     [](Bytes& f) {
         // Adding 16 to this offset in 32 bits gives 0, so a sum of offset and size could wrap and
         // look as if it lay within the vertex.
         patch(f, {kScene, mesh(0), first(kPodMeshBoneWeights), first(kPodDataBytes)}, 0xFFFFFFF0u);
     }},
    {"StrideLargerThanVertex",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(0), first(kPodMeshUvs), first(kPodDataStride)}, 48);
     }},
    // A consistent vertex of two floats: too small for the position the renderer reads.
    {"VertexSmallerThanAPosition",
     [](PodSceneData& s) {
         // The position shrinks to 2 floats, 8 bytes, and the stride follows. The other channels
         // are switched off with n = 0, since their offsets would lie outside so small a vertex
         // and fail the read for another reason.
         PodMeshData& m = s.meshes[0];
         m.positions.n = 2;
         m.positions.stride = 8;
         m.normals.n = m.uvs[0].n = m.boneIndices.n = m.boneWeights.n = 0;
     },
     {}},
    {"ComponentCountHuge",
     {},
     [](Bytes& f) {
         // With 4-byte components the size is 0x40000000 * 4 = 2^32, which is 0 when cut to 32
         // bits and would then fit any vertex.
         patch(f, {kScene, mesh(0), first(kPodMeshNormals), first(kPodDataComponents)},
               0x40000000u);
     }},
    {"OwnStrideBeyondData",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(1), first(kPodMeshNormals), first(kPodDataStride)}, 24);
     }},
    {"OwnComponentsBeyondData",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(1), {kPodMeshUvs, 1}, first(kPodDataComponents)}, 3);
     }},
    // bone batches
    {"BatchBoneNamesMissingNode",
     {},
     [](Bytes& f) {
         // Node numbers run from 0 to kRichNodeCount - 1, so this is the first one that does not
         // exist. The earlier entries of the bone list stay valid.
         patch(f, {kScene, mesh(0), first(kPodMeshBatchBones)}, kRichNodeCount, 5);
     }},
    {"BatchBoneNegative",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(0), first(kPodMeshBatchBones)}, 0xFFFFFFFFu);
     }},
    {"BatchBonesAboveMaximum",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(0), first(kPodMeshBatchBoneCounts)}, 4, 1);
     }},
    {"BatchBoneCountNegative",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(0), first(kPodMeshBatchBoneCounts)}, 0xFFFFFFFFu);
     }},
    {"BatchOffsetBeyondFaces",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(0), first(kPodMeshBatchOffsets)}, 5, 1);
     }},
    {"BatchOffsetsFalling",
     {},
     [](Bytes& f) {
         // The first batch now starts at face 3, after the start of the second. The difference of
         // the two offsets, which gives the first batch its face count, would be negative.
         patch(f, {kScene, mesh(0), first(kPodMeshBatchOffsets)}, 3, 0);
     }},
    {"BatchCountBeyondArrays",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(0), first(kPodMeshNumBatches)}, 3);
     }},
    {"BatchCountNegative",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(0), first(kPodMeshNumBatches)}, 0xFFFFFFFFu);
     }},
    {"MaxBonesBeyondBoneList",
     {},
     [](Bytes& f) {
         // The bones of batch b start at b * maxBonesPerBatch. A maximum of 4 stretches two
         // batches over 8 entries, more than the list was written with.
         patch(f, {kScene, mesh(0), first(kPodMeshMaxBones)}, 4);
     }},
    {"BatchesWithoutIndexData",
     [](PodSceneData& s) {
         // Clearing the pointer matters as much as the free: the scene still owns the field, and a
         // stale pointer would be read by the writer and freed again.
         std::free(s.meshes[0].faces.data);
         s.meshes[0].faces.data = nullptr;
     },
     {}},
    // The strip mesh's 7 indices hold the 2 triangles of its batch, not 3.
    {"BatchesOnStripsWithoutAFullTriangleList", addStripBatches,
     [](Bytes& f) {
         patch(f, {kScene, mesh(1), first(kPodMeshNumFaces)}, 3);
     }},
    // counts
    {"CameraSectionBeyondCount",
     {},
     [](Bytes& f) {
         patch(f, {kScene, first(kPodNumCameras)}, 0);
     }},
    {"MeshCountAboveSections",
     {},
     [](Bytes& f) {
         // The opposite of the camera case: the count promises a section that never comes, which
         // would leave an entry of the mesh array unfilled.
         patch(f, {kScene, first(kPodNumMeshes)}, 3);
     }},
    {"NodeCountHuge",
     {},
     [](Bytes& f) {
         // As a signed number this is -1, whereas the mesh count below is the largest positive one
         // and passes a check for negative values.
         patch(f, {kScene, first(kPodNumNodes)}, 0xFFFFFFFFu);
     }},
    {"MeshCountHuge",
     {},
     [](Bytes& f) {
         patch(f, {kScene, first(kPodNumMeshes)}, 0x7FFFFFFFu);
     }},
    {"MaterialCountHuge",
     {},
     [](Bytes& f) {
         patch(f, {kScene, first(kPodNumMaterials)}, 0x10000000u);
     }},
    {"UvSetCountHuge",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(1), first(kPodMeshNumUvSets)}, 0xFFFFFFFFu);
     }},
    {"UvSetsMissing",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(1), first(kPodMeshNumUvSets)}, 3);
     }},
    {"UvSetsBeyondCount",
     {},
     [](Bytes& f) {
         patch(f, {kScene, mesh(1), first(kPodMeshNumUvSets)}, 1);
     }},
    // blocks and strings
    {"CountBlockOfEightBytes",
     {},
     [](Bytes& f) {
         // Only the length in the marker changes, no bytes are added. A reader that believed it
         // would swallow the first 4 bytes of the next block.
         setU32(f, findBlock(f, {kScene, first(kPodNumNodes)}).marker + 4, 8);
     }},
    {"BlockLongerThanTheFile",
     {},
     [](Bytes& f) {
         setU32(f, findBlock(f, {kScene, mesh(0), first(kPodMeshInterleaved)}).marker + 4,
                0x7FFFFFFFu);
     }},
    {"UnterminatedNodeName",
     {},
     [](Bytes& f) {
         // The last byte of a string block is its terminating zero. Overwriting it keeps the
         // block's length and framing intact, so only a check for the terminator can notice;
         // without one, strlen would run on past the string.
         const BlockRef name = findBlock(f, {kScene, node(kRig), first(kPodNodeName)});
         f[name.content + name.length - 1] = 'x';
     }},
    {"UnterminatedTextureName",
     {},
     [](Bytes& f) {
         const BlockRef name = findBlock(f, {kScene, {kPodTexture, 1}, first(kPodTexFileName)});
         f[name.content + name.length - 1] = 'x';
     }},
    {"UnterminatedEffectName",
     {},
     [](Bytes& f) {
         const BlockRef name =
             findBlock(f, {kScene, first(kPodMaterial), first(kPodMatEffectName)});
         f[name.content + name.length - 1] = 'x';
     }},
    {"WrongVersionString", {}, [](Bytes& f) { f[8 + 3] = 'Q'; }},
    {"NoVersionBlock", {}, [](Bytes& f) { setU32(f, 0, 999); }},
    {"NoSceneSection", {}, [](Bytes& f) { setU32(f, findBlock(f, {kScene}).marker, 1004); }},
};

// GoogleTest finds this overload through the type's namespace and prints the name for a failing
// case; otherwise it would dump the raw bytes of the struct.
void PrintTo(const Corruption& c, std::ostream* os) {
    *os << c.name;
}

class PodCorruptFile : public ::testing::TestWithParam<Corruption> {};

// The order is fixed: the scene hook must run before the file is written, and the bytes hook needs
// the finished file to find its blocks in. The checks after the read look for arrays or frame
// state left behind by a read that failed halfway.
TEST_P(PodCorruptFile, FailsTheReadAndLeavesTheModelEmpty) {
    OwnedScene scene;
    makeRichScene(scene.s);
    if (GetParam().scene) GetParam().scene(scene.s);
    Bytes file = writeScene(scene.s);
    if (GetParam().bytes) GetParam().bytes(file);
    PodModel model;
    EXPECT_EQ(1, readScene(model, file));
    EXPECT_EQ(model.numNodes + model.numMeshes + model.numMaterials, 0u);
    EXPECT_EQ(model.frameState(), nullptr);
}

// The prefix is left empty, so a test's name is the suite's and the test's followed by the
// corruption's, which makes a single case easy to pick with a filter.
INSTANTIATE_TEST_SUITE_P(, PodCorruptFile, ::testing::ValuesIn(kCorruptions),
                         [](const ::testing::TestParamInfo<Corruption>& info) {
                             return info.param.name;
                         });

// The fixture itself is valid, so every failure above is the corruption's.
TEST(PodCorruptFixture, UncorruptedFixturesRead) {
    OwnedScene scene;
    makeRichScene(scene.s);
    PodModel model;
    EXPECT_EQ(0, readScene(model, writeScene(scene.s)));
    // The strip mesh with batches has to be valid as well, because one table entry starts from it
    // and changes only the face count.
    addStripBatches(scene.s);
    EXPECT_EQ(0, readScene(model, writeScene(scene.s)));
}

// Only the indices the strips or faces use are checked: a block that holds more may have
// anything after them. Strip lengths 2 and 0 use 4 + 2 of the strip mesh's 7 indices; the 7th
// names a vertex the mesh does not have, in both index sizes.
TEST(PodIndexCheck, IndicesBeyondTheUsedOnesAreNotChecked) {
    for (const bool sixteenBit : {false, true}) {
        OwnedScene scene;
        makeRichScene(scene.s);
        PodMeshData& strips = scene.s.meshes[1];
        if (sixteenBit) {
            // The old buffer goes first, since assigning the whole channel drops the only pointer
            // to it. The new one holds the same 7 indices as 16-bit values plus an eighth that no
            // strip uses.
            std::free(strips.faces.data);
            strips.faces = {POD_TYPE_UNSIGNED_SHORT, 1, 2,
                            podbuild::bytesOf<uint16_t>({0, 1, 2, 3, 2, 3, 4, 0})};
        }
        Bytes file = writeScene(scene.s);
        patch(file, {kScene, mesh(1), first(kPodMeshStripLengths)}, 0, 1);
        PodModel model;
        EXPECT_EQ(0, readScene(model, file)) << "indices as they were";
        const BlockRef data =
            findBlock(file, {kScene, mesh(1), first(kPodMeshFaces), first(kPodDataBytes)});
        ASSERT_TRUE(data.found);
        // Index 6 starts at byte 6 * 2 = 12 or 6 * 4 = 24. Both 255 and 999 lie beyond the mesh's
        // vertices.
        if (sixteenBit) {
            file[data.content + 12] = 0xff;  // index 6: 0x00ff after 4
            file[data.content + 13] = 0x00;
        } else {
            setU32(file, data.content + 24, 999);
        }
        EXPECT_EQ(0, readScene(model, file)) << (sixteenBit ? "16" : "32") << "-bit";
        // The same index in use is refused.
        patch(file, {kScene, mesh(1), first(kPodMeshStripLengths)}, 1, 1);
        // Lengths 2 and 1 use 4 + 3 = 7 indices, which brings the bad seventh one into use.
        // Nothing else differs from the read that just succeeded.
        EXPECT_EQ(1, readScene(model, file)) << (sixteenBit ? "16" : "32") << "-bit";
    }
}

// The largest index wherever it lies: before, inside and after the runs the vector code takes
// at once, and in the remainder after them.
TEST(PodIndexCheck, LargestIndexIsFoundAtEveryPosition) {
    for (const uint64_t count : {1u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 64u, 65u, 100u}) {
        for (uint64_t at = 0; at < count; ++at) {
            std::vector<uint32_t> wide(count);
            std::vector<uint16_t> narrow(count);
            for (uint64_t i = 0; i < count; ++i) {
                wide[i] = uint32_t(i % 5);
                narrow[i] = uint16_t(i % 5);
            }
            // The top bit is set on purpose: compared as signed numbers, 0xfffffff0 and the 16-bit
            // 0xfff0 are both -16 and would lose to the small values around them.
            wide[at] = 0xfffffff0u;
            narrow[at] = 0xfff0u;
            const auto* w = reinterpret_cast<const unsigned char*>(wide.data());
            const auto* n = reinterpret_cast<const unsigned char*>(narrow.data());
            ASSERT_EQ(podLargestIndex<uint32_t>(w, count), 0xfffffff0u) << count << " " << at;
            ASSERT_EQ(podLargestIndex<uint16_t>(n, count), 0xfff0u) << count << " " << at;
        }
    }
    EXPECT_EQ(podLargestIndex<uint32_t>(nullptr, 0), 0u);
}

// Each prefix is copied into a buffer of exactly its own size, so the sanitizer sees a read of
// even one byte too many. One model serves all the reads, and the full file at the end shows that
// failed reads leave it fit for use.
TEST(PodTruncatedFile, EveryShorterLengthFails) {
    OwnedScene scene;
    makeRichScene(scene.s);
    const Bytes file = writeScene(scene.s);
    PodModel model;
    for (size_t length = 0; length < file.size(); ++length) {
        ASSERT_EQ(1, readScene(model, Bytes(file.begin(), file.begin() + length))) << length;
    }
    EXPECT_EQ(0, readScene(model, file));
}

// ---------------------------------------------------------------- block order and repeats

Bytes versioned(const Bytes& sceneBlocks) {
    // A section is an opening marker and a closing one with the end bit, both of length 0, with
    // its blocks in between. Nested content can thus grow without any outer length to correct.
    Bytes f = block(kPodVersion, kPodVersionString, kPodVersionLength);
    append(f, marker(kPodScene, 0));
    append(f, sceneBlocks);
    append(f, marker(kPodScene | kPodEndBit, 0));
    return f;
}

// The data may have any size, whatever type, count and stride say, which lets a test build a
// channel that contradicts itself.
Bytes channel(uint32_t tag, uint32_t type, uint32_t n, uint32_t stride, const Bytes& data) {
    Bytes c = marker(tag, 0);
    append(c, blockU32(kPodDataType, type));
    append(c, blockU32(kPodDataComponents, n));
    append(c, blockU32(kPodDataStride, stride));
    append(c, block(kPodDataBytes, data.data(), uint32_t(data.size())));
    append(c, marker(tag | kPodEndBit, 0));
    return c;
}

TEST(PodBlockOrder, InterleavedDataAfterAChannelWithItsOwnDataFails) {
    // The channel's bytes would later be taken for an offset (and freed as one).
    Bytes m = marker(kPodMesh, 0);
    append(m, blockU32(kPodMeshNumVertices, 1));
    // One vertex of 3 floats is 12 bytes, which matches both this channel and the interleaved
    // block after it. The order of the two is all that is wrong.
    append(m, channel(kPodMeshPositions, POD_TYPE_FLOAT, 3, 12, Bytes(12, 0)));
    const Bytes vertex(12, 0);
    append(m, block(kPodMeshInterleaved, vertex.data(), 12));
    append(m, marker(kPodMesh | kPodEndBit, 0));
    Bytes sceneBlocks = blockU32(kPodNumMeshes, 1);
    append(sceneBlocks, m);
    PodModel model;
    EXPECT_EQ(1, readScene(model, versioned(sceneBlocks)));
}

TEST(PodBlockOrder, InterleavedOffsetOfOtherThanFourBytesFails) {
    Bytes m = marker(kPodMesh, 0);
    append(m, blockU32(kPodMeshNumVertices, 1));
    const Bytes vertex(12, 0);
    append(m, block(kPodMeshInterleaved, vertex.data(), 12));
    // Once interleaved data has been read, this data block is taken for an offset and must be 4
    // bytes long; here it has 8.
    append(m, channel(kPodMeshPositions, POD_TYPE_FLOAT, 3, 12, Bytes(8, 0)));
    append(m, marker(kPodMesh | kPodEndBit, 0));
    Bytes sceneBlocks = blockU32(kPodNumMeshes, 1);
    append(sceneBlocks, m);
    PodModel model;
    EXPECT_EQ(1, readScene(model, versioned(sceneBlocks)));
}

TEST(PodBlockOrder, SectionBeforeItsCountFails) {
    Bytes sceneBlocks = marker(kPodTexture, 0);
    append(sceneBlocks, marker(kPodTexture | kPodEndBit, 0));
    append(sceneBlocks, blockU32(kPodNumTextures, 1));
    PodModel model;
    EXPECT_EQ(1, readScene(model, versioned(sceneBlocks)));
}

TEST(PodBlockOrder, SecondCountOfTheSameKindFails) {
    OwnedScene scene;
    makeRichScene(scene.s);
    Bytes file = writeScene(scene.s);
    const BlockRef count = findBlock(file, {kScene, first(kPodNumCameras)});
    const Bytes again = blockU32(kPodNumCameras, 1);
    // The extra count goes directly before the existing one, inside the scene section, so the
    // fixture's own count is the one that arrives second.
    file.insert(file.begin() + count.marker, again.begin(), again.end());
    PodModel model;
    EXPECT_EQ(1, readScene(model, file));
}

TEST(PodBlockOrder, SecondSceneSectionFails) {
    OwnedScene scene;
    makeRichScene(scene.s);
    Bytes file = writeScene(scene.s);
    // The added section is empty and the file before it is complete, so the repeat itself is the
    // only reason to fail.
    append(file, marker(kPodScene, 0));
    append(file, marker(kPodScene | kPodEndBit, 0));
    PodModel model;
    EXPECT_EQ(1, readScene(model, file));
}

// ---------------------------------------------------------------- kept as stored

TEST(PodHandedOnValues, AreKeptAsStoredEvenOutOfRange) {
    OwnedScene scene;
    makeRichScene(scene.s);
    // Material index 5 is kept although -2 is refused in the table above: the check has a lower
    // limit but no upper one. Users of these values must test them against the counts themselves.
    scene.s.nodes[kBody].materialIndex = 5;
    scene.s.materials[0].diffuseTexture = 99;
    scene.s.lights[0].targetIndex = 1234;
    scene.s.nodes[kLamp].index = 7;
    PodModel model;
    ASSERT_EQ(0, readScene(model, writeScene(scene.s)));
    EXPECT_EQ(model.nodes[kBody].materialIndex, 5);
    EXPECT_EQ(model.materials[0].diffuseTexture, 99);
    EXPECT_EQ(model.lights[0].targetIndex, 1234);
    EXPECT_EQ(model.nodes[kLamp].index, 7);
}

// ---------------------------------------------------------------- fuzz

// Uses an accepted scene the way the library and its wrappers do, so that anything the checks
// let through that points outside its data is read here, under the sanitizer.
void useEverything(PodModel& model) {
    // Writing to a volatile keeps the compiler from dropping the reads, which are the whole point
    // here.
    volatile unsigned char sink = 0;
    auto touch = [&](const void* p, uint64_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (uint64_t i = 0; i < n; ++i) sink = sink + b[i];
    };
    for (unsigned int i = 0; i < model.numNodes; ++i) {
        if (model.nodes[i].name != nullptr)
            touch(model.nodes[i].name, std::strlen(model.nodes[i].name));
    }
    for (unsigned int i = 0; i < model.numTextures; ++i) {
        if (model.textures[i].fileName)
            touch(model.textures[i].fileName, std::strlen(model.textures[i].fileName));
    }
    // The mesh nodes come first in the node array, so the first numMeshNodes entries index meshes.
    // Later nodes may hold numbers that are kept unchecked and must not be followed this way.
    for (unsigned int i = 0; i < model.numMeshNodes; ++i)
        touch(&model.meshes[model.nodes[i].index], 4);
    for (unsigned int i = 0; i < model.numMeshes; ++i) {
        const PodMeshData& m = model.meshes[i];
        const uint64_t indices = podIndicesUsed(m);
        if (m.stripLengths != nullptr) touch(m.stripLengths, uint64_t(m.numStrips) * 4);
        if (m.interleaved != nullptr) {
            // All channels of an interleaved mesh share one vertex size, held in the stride of the
            // positions. It is widened to 64 bits so that the products below cannot wrap.
            const uint64_t v = m.positions.stride;
            if (m.numVertices > 0) touch(m.interleaved + (m.numVertices - 1) * v, 12);
            const PodChannel* channels[] = {&m.normals, &m.tangents,    &m.binormals,
                                            &m.colors,  &m.boneIndices, &m.boneWeights};
            for (const PodChannel* c : channels) {
                // The last vertex reaches furthest into the data, so if its channel bytes are
                // inside, those of the earlier vertices are too.
                if (c->n > 0 && m.numVertices > 0) {
                    touch(m.interleaved + (m.numVertices - 1) * v + podChannelOffset(*c),
                          podDataStride(*c));
                }
            }
            if (m.faces.data != nullptr &&
                (m.faces.type == POD_TYPE_UNSIGNED_SHORT || m.faces.type == POD_TYPE_INT)) {
                const unsigned int size = podDataTypeSize(m.faces.type);
                for (uint64_t k = 0; k < indices; ++k) {
                    // Two-byte indices fill only the low half of the variable on a little-endian
                    // machine, so the rest has to be zero beforehand.
                    uint32_t index = 0;
                    std::memcpy(&index, m.faces.data + k * size, size);
                    touch(m.interleaved + uint64_t(index) * v, 12);
                }
            }
        }
        for (int b = 0; b < m.numBatches; ++b) {
            touch(&m.batchOffsets[b], 4);
            for (int k = 0; k < m.batchBoneCounts[b]; ++k) {
                // This is the step that needs both batch checks: a count above maxBonesPerBatch
                // would run into the next batch's bones or off the list, and a bad bone number
                // would leave the node array.
                const PodNodeData& bone = model.nodes[m.batchBones[b * m.maxBonesPerBatch + k]];
                if (m.numBatches > 0 && model.numMeshNodes > 0) {
                    const matrix4x4 palette = model.getBoneWorldMatrix(model.nodes[0], bone);
                    touch(&palette, sizeof palette);
                }
            }
        }
    }
    // Covers the first frame, fractions between frames, the frame count itself (one past the last
    // zero-based frame), positions beyond it, a negative one and NaN, which fails every ordered
    // comparison and so slips through simple clamping.
    const float frames[] = {
        0.0f, 0.5f, 1.75f, float(model.numFrames), float(model.numFrames) + 3.5f, -2.0f, NAN};
    for (float f : frames) {
        model.setFrame(f);
        for (unsigned int i = 0; i < model.numNodes; ++i) {
            matrix4x4 a, b;
            model.getWorldMatrix(a, model.nodes[i]);
            model.getWorldMatrixNoCache(b, model.nodes[i]);
            touch(&a, sizeof a);
            touch(&b, sizeof b);
        }
        for (unsigned int l = 0; l < model.numLights; ++l) {
            const vector4 d = model.getLightDirection(l);
            touch(&d, sizeof d);
        }
    }
}

TEST(PodFuzz, MutatedFilesReadOrFailWithoutTouchingOutsideTheirData) {
    std::vector<Bytes> seeds;
    for (int variant = 0; variant < 3; ++variant) {
        OwnedScene scene;
        makeRichScene(scene.s, variant == 1);
        PodWriteOptions options;
        options.staticNodeTags = variant == 2;
        seeds.push_back(writeScene(scene.s, options));
    }
    // The list favours small counts and the edges of integer ranges: the signed limits, -1 and -2
    // as unsigned, and the first value past 16 bits. The draw below uses the literal 15, which
    // must follow the length of this list.
    const uint32_t interesting[] = {0,           1,           2,           3,        4,
                                    7,           8,           12,          16,       0x7FFFFFFFu,
                                    0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0x10000u, 0x800007DDu};
    // The seed is fixed and the sequence of mt19937 is set by the standard, so the iteration
    // number in a failure message is enough to reproduce it. Plain remainders are used because the
    // results of the library's distributions vary between implementations.
    std::mt19937 rng(20240611u);
    int accepted = 0, rejected = 0;
    for (int iteration = 0; iteration < 4000; ++iteration) {
        Bytes file = seeds[iteration % seeds.size()];
        const int mutations = 1 + int(rng() % 4);
        for (int k = 0; k < mutations; ++k) {
            // The remainder needs a file that is not empty, which is why the loop stops as soon as
            // a truncation has cut it to nothing.
            const size_t at = rng() % file.size();
            switch (rng() % 4) {
                case 0: file[at] = static_cast<unsigned char>(rng()); break;
                case 1: file[at] ^= static_cast<unsigned char>(1u << (rng() % 8)); break;
                case 2:
                    // Rounding down to a multiple of 4 only moves the write towards the start, so
                    // this test covers the rounded position as well.
                    if (at + 4 <= file.size())
                        setU32(file, at & ~size_t(3), interesting[rng() % 15]);
                    break;
                default:
                    // Only 1 in 32 mutations truncates. A shortened seed is rejected at any
                    // length, so frequent cuts would leave few accepted files to walk.
                    if (rng() % 8 == 0) file.resize(at);
                    break;
            }
            if (file.empty()) break;
        }
        PodModel model;
        const int result = readScene(model, file);
        ASSERT_TRUE(result == 0 || result == 1) << iteration;
        if (result == 0) {
            ++accepted;
            useEverything(model);
        } else {
            ++rejected;
        }
    }
    // Both outcomes must have been exercised for the run to mean anything.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(rejected, 100);
}

// The reader's scratch arrays take 64-bit counts; one that a 32-bit process's size_t cannot
// hold is refused there, where cutting it to size_t would hand back a small array.
TEST(PodScratch, ACountPastTheAddressSpaceIsRefusedNotCut) {
    PodScratchArray<uint64_t> array;
    // This is the smallest count whose size in bytes no longer fits: with a 64-bit size_t it is
    // 2^61, and 2^61 * 8 wraps to 0.
    EXPECT_FALSE(array.allocate(uint64_t{SIZE_MAX} / sizeof(uint64_t) + 1));
    // The shift binds first, giving 2^61 + 4. Cut to 32 bits the count becomes 4, and in 64 bits
    // its size wraps to 32 bytes, so either slip would yield a small array that looks valid. The
    // same array must still accept a real count of 4 afterwards.
    EXPECT_FALSE(array.allocate(uint64_t{1} << 61 | 4));
    EXPECT_TRUE(array.allocate(4));
}

}  // namespace
