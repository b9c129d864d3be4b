// The POD reader against files written by PodWriter and a few made block by block:
// - round trip of every block, field by field: float scene, fixed-point scene, older static
//   node tags (plain and fixed point);
// - the file grammar: version block, byte order, unknown tags, early end marker, export
//   options and history buffers, data type codes outside 1..16;
// - the data model helpers: type sizes, strides, index counts, material defaults.
#include <gtest/gtest.h>

#include <string>

#include "PodTestSupport.h"
#include "pod/PodTags.h"
#include "support/LogCapture.h"

using namespace podtest;

namespace {

Bytes versionBlock() {
    return block(kPodVersion, kPodVersionString, kPodVersionLength);
}

// version + scene section around the given scene blocks.
Bytes fileWith(const Bytes& sceneBlocks) {
    // The section has no length of its own: its marker says 0 and it ends at the marker with the
    // end bit. Callers pass only the blocks that matter to their test, or nothing for an empty
    // scene.
    Bytes f = versionBlock();
    append(f, marker(kPodScene, 0));
    append(f, sceneBlocks);
    append(f, marker(kPodScene | kPodEndBit, 0));
    return f;
}

// Copies the values so that a plain array can be compared and printed as a whole. The caller must
// know that n floats are there.
std::vector<float> keys(const float* p, size_t n) {
    return std::vector<float>(p, p + n);
}

// ---------------------------------------------------------------- round trip

TEST(PodRoundTrip, EveryBlockReadsBackFieldByField) {
    OwnedScene scene;
    makeRichScene(scene.s);
    PodModel model;
    ASSERT_EQ(0, readScene(model, writeScene(scene.s)));
    expectScenesEqual(scene.s, model);
    ASSERT_NE(model.frameState(), nullptr);
}

TEST(PodRoundTrip, FixedPointSceneIsStoredAsIntegersAndReadAsFloats) {
    OwnedScene scene;
    makeRichScene(scene.s, /*fixedPoint=*/true);
    const Bytes file = writeScene(scene.s);
    // 0.25 as 16.16 fixed point.
    const BlockRef background = findBlock(file, {{kPodScene, 0}, {kPodBackgroundColor, 0}});
    ASSERT_TRUE(background.found);
    EXPECT_EQ(getU32(file, background.content), 16384u);

    PodModel model;
    ASSERT_EQ(0, readScene(model, file));
    // The flag must be gone after the read, as the values are floats by then; left set, it would
    // invite a second conversion.
    EXPECT_EQ(model.flags & kPodSceneFixedPoint, 0u);
    // Every real value lies on the 1/64 grid, so the conversion is exact; vertex and index
    // data, texture indices and blend values are compared bit for bit.
    scene.s.flags &= ~kPodSceneFixedPoint;
    expectScenesEqual(scene.s, model);
}

TEST(PodRoundTrip, FixedPointBackgroundFromRawIntegers) {
    OwnedScene scene;
    makeRichScene(scene.s, true);
    Bytes file = writeScene(scene.s);
    const BlockRef background = findBlock(file, {{kPodScene, 0}, {kPodBackgroundColor, 0}});
    // The three channels lie 4 bytes apart. The stored integers are divided by 65536, so 65536
    // gives 1, 32768 gives 0.5 and 0 gives 0.
    setU32(file, background.content, 65536);
    setU32(file, background.content + 4, 32768);
    setU32(file, background.content + 8, 0);
    PodModel model;
    ASSERT_EQ(0, readScene(model, file));
    EXPECT_EQ(model.backgroundColor[0], 1.0f);
    EXPECT_EQ(model.backgroundColor[1], 0.5f);
    EXPECT_EQ(model.backgroundColor[2], 0.0f);
    EXPECT_EQ(model.flags, 0u);
}

class PodStaticTags : public ::testing::TestWithParam<bool> {};

// The same scene is written twice, once with the static tags and once with keys, and both files
// must lead to equal flags and matrices.
TEST_P(PodStaticTags, EvaluateLikeTheKeyForm) {
    const bool fixedPoint = GetParam();
    OwnedScene scene;
    makeRichScene(scene.s, fixedPoint);
    PodWriteOptions staticForm;
    staticForm.staticNodeTags = true;
    const Bytes oldFile = writeScene(scene.s, staticForm);
    // The rig's flags are derived from its keys, so the older form carries no flags block.
    EXPECT_FALSE(
        findBlock(oldFile, {{kPodScene, 0}, {kPodNode, kRig}, {kPodNodeAnimationFlags, 0}}).found);
    EXPECT_TRUE(
        findBlock(oldFile, {{kPodScene, 0}, {kPodNode, kRig}, {kPodNodeStaticScale, 0}}).found);

    PodModel oldModel, newModel;
    ASSERT_EQ(0, readScene(oldModel, oldFile));
    ASSERT_EQ(0, readScene(newModel, writeScene(scene.s)));
    for (unsigned int i = 0; i < kRichNodeCount; ++i) {
        // The older file has no flags for the rig, so equality with the source scene shows that
        // the reader worked them out from the keys.
        EXPECT_EQ(oldModel.nodes[i].animationFlags, scene.s.nodes[i].animationFlags) << i;
    }
    // Frame 1.5 lies between two stored frames, so blending is compared as well as the keys
    // themselves.
    for (float frame : {0.0f, 1.0f, 1.5f, 3.0f}) {
        oldModel.setFrame(frame);
        newModel.setFrame(frame);
        for (unsigned int i = 0; i < kRichNodeCount; ++i) {
            matrix4x4 a, b;
            // The matrices are worked out afresh for each node, so the comparison does not depend
            // on what either model has cached. They must match exactly, with no tolerance.
            oldModel.getWorldMatrixNoCache(a, oldModel.nodes[i]);
            newModel.getWorldMatrixNoCache(b, newModel.nodes[i]);
            for (int e = 0; e < 16; ++e)
                EXPECT_EQ(a.m[e], b.m[e]) << "node " << i << " frame " << frame;
        }
    }
    // The lamp gives only a rotation: its position and scale are the reader's defaults, which
    // are real values already and stay so in a fixed-point scene.
    const PodNodeData& lamp = oldModel.nodes[kLamp];
    // This rotation is not of unit length (0.25 + 0.765625 is above 1), so the test also shows
    // that the reader keeps it as stored and does not normalize it.
    EXPECT_EQ(keys(lamp.rotation, 4), (std::vector<float>{0.5f, 0.0f, 0.0f, 0.875f}));
    EXPECT_EQ(keys(lamp.position, 3), (std::vector<float>{0, 0, 0}));
    // A scale key has seven floats: three factors, which default to 1, and four more, which
    // default to 0.
    EXPECT_EQ(keys(lamp.scale, 7), (std::vector<float>{1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(lamp.animationFlags, 0u);
}

INSTANTIATE_TEST_SUITE_P(, PodStaticTags, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FixedPoint" : "Float";
                         });

TEST(PodStaticNode, OnlyPositionGivesDefaultRotationAndScale) {
    Bytes node = marker(kPodNode, 0);
    // All bits set is -1 as a signed number, which marks a node without a parent.
    append(node, blockU32(kPodNodeParent, 0xFFFFFFFFu));
    const float position[3] = {1, 2, 3};
    append(node, block(kPodNodeStaticPosition, position, 12));
    append(node, marker(kPodNode | kPodEndBit, 0));
    Bytes sceneBlocks = blockU32(kPodNumNodes, 1);
    append(sceneBlocks, node);

    PodModel model;
    ASSERT_EQ(0, readScene(model, fileWith(sceneBlocks)));
    const PodNodeData& n = model.nodes[0];
    EXPECT_EQ(keys(n.position, 3), (std::vector<float>{1, 2, 3}));
    // The identity rotation, with w stored last.
    EXPECT_EQ(keys(n.rotation, 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(keys(n.scale, 7), (std::vector<float>{1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(n.animationFlags, 0u);
}

// ---------------------------------------------------------------- grammar

TEST(PodReader, EmptySceneReadsWithAllCountsZero) {
    PodModel model;
    ASSERT_EQ(0, readScene(model, fileWith({})));
    EXPECT_EQ(model.numCameras + model.numLights + model.numMeshes + model.numNodes +
                  model.numMeshNodes + model.numTextures + model.numMaterials + model.numFrames,
              0u);
    EXPECT_EQ(model.nodes, nullptr);
    // An empty scene is still a successful read. The frame state tells it apart from a failed one,
    // which leaves the same zero counts.
    ASSERT_NE(model.frameState(), nullptr);
}

TEST(PodReader, VersionBlockOfTenBytesFails) {
    // The bytes that remain still match the version text, so a comparison over the stored length
    // alone would accept them. The length must match too.
    Bytes f = block(kPodVersion, kPodVersionString, kPodVersionLength - 1);
    append(f, marker(kPodScene, 0));
    append(f, marker(kPodScene | kPodEndBit, 0));
    PodModel model;
    EXPECT_EQ(1, readScene(model, f));
}

TEST(PodReader, FileOfTheOtherByteOrderIsReported) {
    Bytes f = fileWith({});
    // Reverses the two 32-bit words of the first marker, tag and length. The rest can stay as it
    // is, because the reader should recognize the swapped tag before it needs anything else.
    for (int i = 0; i < 8; i += 4) std::swap(f[i], f[i + 3]), std::swap(f[i + 1], f[i + 2]);
    ASSERT_EQ((Bytes{f[0], f[1], f[2], f[3]}), (Bytes{0x00, 0x00, 0x03, 0xE8}));
    // The capture has to exist before the read, or the message would be missed. The comparison
    // covers the whole list, so an extra log line fails the test too.
    testsupport::LogCapture log;
    PodModel model;
    EXPECT_EQ(1, readScene(model, f));
    EXPECT_EQ(log.lines(),
              (std::vector<testsupport::LogLine>{
                  {testsupport::LogCapture::kError, "PodModel",
                   "Error: Endianness mismatch between the .pod file and the platform.\n"}}));
}

TEST(PodReader, UnknownTagsAreSkippedAtEveryLevel) {
    OwnedScene scene;
    makeRichScene(scene.s);
    Bytes file = writeScene(scene.s);
    // The first word is -1 or a huge count, depending on how it is read, so junk taken for a known
    // value would be likely to show.
    const unsigned char junk[12] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
    // Inserted back to front so that the offsets found first stay valid.
    const size_t nodeContent = findBlock(file, {{kPodScene, 0}, {kPodNode, kRig}}).content;
    const size_t meshContent = findBlock(file, {{kPodScene, 0}, {kPodMesh, 1}}).content;
    const size_t sceneContent = findBlock(file, {{kPodScene, 0}}).content;
    for (size_t at : {nodeContent, meshContent, sceneContent}) {
        // 5010 is a tag of the node section's number range that is not read.
        for (uint32_t tag : {5010u, 4242u}) {
            const Bytes b = block(tag, junk, sizeof junk);
            // Both blocks go in at the same offset, so the second ends up in front of the first.
            // No length elsewhere needs a change, as sections end at their markers.
            file.insert(file.begin() + at, b.begin(), b.end());
        }
    }
    const Bytes top = block(77, junk, sizeof junk);
    // This puts an unknown block even before the version block, so the version need not be the
    // very first block of a file.
    file.insert(file.begin(), top.begin(), top.end());
    PodModel model;
    ASSERT_EQ(0, readScene(model, file));
    expectScenesEqual(scene.s, model);
}

TEST(PodReader, InterleavedChannelsHoldTheirOffsets) {
    OwnedScene scene;
    makeRichScene(scene.s);
    PodModel model;
    ASSERT_EQ(0, readScene(model, writeScene(scene.s)));
    EXPECT_EQ(podChannelOffset(model.meshes[0].positions), 0u);
    EXPECT_EQ(podChannelOffset(model.meshes[0].normals), 12u);
    EXPECT_EQ(podChannelOffset(model.meshes[0].boneWeights), 36u);
}

TEST(PodReader, EndMarkerAtTopLevelEndsTheRead) {
    OwnedScene scene;
    makeRichScene(scene.s, true);
    Bytes file = writeScene(scene.s);
    // No section is open at this point, so the marker closes nothing. If reading went on, the
    // bytes after it would give a block length far beyond the end of the file and fail the read.
    append(file, marker(kPodScene | kPodEndBit, 0));
    append(file, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});  // never read
    PodModel model;
    ASSERT_EQ(0, readScene(model, file));
    // Converted all the same: integers must not be handed on as floats.
    EXPECT_EQ(model.backgroundColor[0], 0.25f);
    EXPECT_EQ(model.flags, 0u);
}

TEST(PodReader, ExportOptionsAndHistoryFillTheirBuffersUpToTheirSize) {
    OwnedScene scene;
    makeRichScene(scene.s);
    PodWriteOptions options;
    const std::string exportText = "exporter options";
    const std::string historyText = "history";
    options.exportOptions = exportText.c_str();
    options.exportOptionsSize = unsigned(exportText.size());
    options.history = historyText.c_str();
    options.historySize = unsigned(historyText.size());
    const Bytes file = writeScene(scene.s, options);

    char big[32] = {};
    char small[6];
    // The fill shows which bytes the reader leaves alone. The buffer has 6 bytes but is passed as
    // 4, so "history" is cut to "hist", with no terminating zero, and the last two bytes keep
    // their mark.
    std::memset(small, '#', sizeof small);
    PodModel model;
    ASSERT_EQ(0, readScene(model, file, big, sizeof big, small, 4));
    // The stored text has no terminating zero, since its size is given without one. The string
    // ends only because the buffer was cleared and is longer than the 16 characters.
    EXPECT_EQ(std::string(big), exportText);
    EXPECT_EQ(std::string(small, 6), "hist##");
    ASSERT_EQ(0, readScene(model, file));
    expectScenesEqual(scene.s, model);
}

TEST(PodReader, DataTypeOutsideTheTableLeavesTheChannelAbsent) {
    OwnedScene scene;
    makeRichScene(scene.s);
    Bytes file = writeScene(scene.s);
    const BlockRef normals =
        findBlock(file, {{kPodScene, 0}, {kPodMesh, 1}, {kPodMeshNormals, 0}, {kPodDataType, 0}});
    const BlockRef tangents =
        findBlock(file, {{kPodScene, 0}, {kPodMesh, 1}, {kPodMeshTangents, 0}, {kPodDataType, 0}});
    ASSERT_TRUE(normals.found && tangents.found);
    // 17 and 0 are the nearest codes on either side of the valid range. An unknown type drops the
    // channel but does not fail the read.
    setU32(file, normals.content, 17);
    setU32(file, tangents.content, 0);
    PodModel model;
    ASSERT_EQ(0, readScene(model, file));
    const PodMeshData& mesh = model.meshes[1];
    EXPECT_EQ(mesh.normals.n, 0u);
    EXPECT_EQ(mesh.normals.data, nullptr);
    EXPECT_EQ(mesh.tangents.n, 0u);
    EXPECT_EQ(mesh.tangents.data, nullptr);
    // The next channel must arrive whole, so dropping the two did not upset the reader's place in
    // the file. The 60 bytes are 5 vertices of three floats.
    EXPECT_EQ(0, std::memcmp(mesh.binormals.data, scene.s.meshes[1].binormals.data, 60));
}

TEST(PodReader, ReadingAgainReplacesTheSceneAndAFailedReadEmptiesIt) {
    OwnedScene scene;
    makeRichScene(scene.s);
    const Bytes file = writeScene(scene.s);
    PodModel model;
    ASSERT_EQ(0, readScene(model, file));
    ASSERT_EQ(0, readScene(model, file));
    expectScenesEqual(scene.s, model);
    // A failed read does not bring the earlier scene back: the model is left empty, not half
    // filled and not as it was before.
    ASSERT_EQ(1, readScene(model, Bytes(file.begin(), file.begin() + file.size() / 2)));
    EXPECT_EQ(model.numNodes, 0u);
    EXPECT_EQ(model.nodes, nullptr);
    EXPECT_EQ(model.frameState(), nullptr);
}

// ---------------------------------------------------------------- data model

struct TypeCase {
    const char* name;
    unsigned int type;
    unsigned int size;
    unsigned int components;
};

class PodDataTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(PodDataTypes, SizeAndComponents) {
    EXPECT_EQ(podDataTypeSize(GetParam().type), GetParam().size);
    EXPECT_EQ(podDataTypeComponentCount(GetParam().type), GetParam().components);
}

// The size is that of one stored value, not of one component: a packed type has 4 bytes in all for
// its 3 or 4 components. Codes on both sides of the table, and a huge one, must give 0 for both.
INSTANTIATE_TEST_SUITE_P(
    , PodDataTypes,
    ::testing::Values(TypeCase{"Code0", 0, 0, 0}, TypeCase{"Float", 1, 4, 1},
                      TypeCase{"Int", 2, 4, 1}, TypeCase{"UnsignedShort", 3, 2, 1},
                      TypeCase{"Packed4First", 4, 4, 4}, TypeCase{"Packed4Last", 7, 4, 4},
                      TypeCase{"Packed3", 8, 4, 3}, TypeCase{"Code9", 9, 4, 1},
                      TypeCase{"UnsignedByte", 10, 1, 1}, TypeCase{"Code11", 11, 2, 1},
                      TypeCase{"Code12", 12, 2, 1}, TypeCase{"Code13", 13, 1, 1},
                      TypeCase{"Code15", 15, 1, 1}, TypeCase{"Code16", 16, 2, 1},
                      TypeCase{"Code17", 17, 0, 0}, TypeCase{"Huge", 0xFFFFFFFFu, 0, 0}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

TEST(PodDataModel, StrideIsTypeSizeTimesComponents) {
    // A packed value counts once, so the stride is 4 * 1 and not 4 bytes for each of its
    // components.
    EXPECT_EQ(podDataStride(PodChannel{POD_TYPE_PACKED_4_A, 1, 0, nullptr}), 4u);
    EXPECT_EQ(podDataStride(PodChannel{POD_TYPE_FLOAT, 3, 0, nullptr}), 12u);
    EXPECT_EQ(podDataStride(PodChannel{17, 3, 0, nullptr}), 0u);
}

TEST(PodDataModel, IndexCountWithAndWithoutStrips) {
    PodMeshData mesh;
    podInitMesh(mesh);
    unsigned int strips[3] = {2, 1, 4};
    mesh.numFaces = 7;
    mesh.numStrips = 3;
    mesh.stripLengths = strips;
    // With strips the count is each length plus 2: 4 + 3 + 6 = 13. Taking numFaces as a list would
    // give 21.
    EXPECT_EQ(podCountIndices(mesh), 13u);
    mesh.numStrips = 0;
    mesh.stripLengths = nullptr;
    mesh.numFaces = 10;
    EXPECT_EQ(podCountIndices(mesh), 30u);
}

TEST(PodDataModel, MaterialWithOnlyANameKeepsItsDefaults) {
    Bytes material = marker(kPodMaterial, 0);
    // The length of 2 includes the terminating zero, which a name must have to be accepted.
    append(material, block(kPodMatName, "m", 2));
    append(material, marker(kPodMaterial | kPodEndBit, 0));
    Bytes sceneBlocks = blockU32(kPodNumMaterials, 1);
    append(sceneBlocks, material);
    PodModel model;
    ASSERT_EQ(0, readScene(model, fileWith(sceneBlocks)));
    const PodMaterialData& m = model.materials[0];
    EXPECT_STREQ(m.name, "m");
    const int textures[10] = {m.diffuseTexture,       m.ambientTexture, m.specularColorTexture,
                              m.specularLevelTexture, m.bumpTexture,    m.emissiveTexture,
                              m.glossinessTexture,    m.opacityTexture, m.reflectionTexture,
                              m.refractionTexture};
    // The default has to be -1, since 0 would name the first texture.
    for (int t : textures) EXPECT_EQ(t, -1);
    EXPECT_EQ(m.blendSrcRgb, 1u);
    EXPECT_EQ(m.blendSrcAlpha, 1u);
    EXPECT_EQ(m.blendDstRgb, 0u);
    EXPECT_EQ(m.blendDstAlpha, 0u);
    EXPECT_EQ(m.blendOpRgb, 0x8006u);
    EXPECT_EQ(m.blendOpAlpha, 0x8006u);
    EXPECT_EQ(m.flags, 0u);
    EXPECT_EQ(m.effectFile, nullptr);
}

TEST(PodDataModel, MeshWithoutUnpackMatrixHasTheIdentity) {
    Bytes mesh = marker(kPodMesh, 0);
    append(mesh, marker(kPodMesh | kPodEndBit, 0));
    Bytes sceneBlocks = blockU32(kPodNumMeshes, 1);
    append(sceneBlocks, mesh);
    PodModel model;
    ASSERT_EQ(0, readScene(model, fileWith(sceneBlocks)));
    // Elements 0, 5, 10 and 15 form the diagonal of a 4 by 4 matrix, and these are the numbers
    // divisible by 5.
    for (int e = 0; e < 16; ++e)
        EXPECT_EQ(model.meshes[0].unpackMatrix[e], e % 5 == 0 ? 1.0f : 0.0f);
}

}  // namespace
