/*
 * Builds a scene in memory, reads written bytes back and compares two scenes, for the POD tests. A
 * test fills a scene with makeRichScene, has it written, reads the bytes with readScene and gives
 * both scenes to expectScenesEqual. The marker and block helpers make single pieces of a file that
 * a test can join with append. The comparison checks the counts first and then goes down through
 * cameras, lights, meshes, nodes, textures and materials with the expect helpers, which report
 * differences as test failures instead of returning a result.
 */
#include "PodTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "pod/PodLayout.h"
#include "pod/PodTags.h"
#include "podbuild/PodBuilders.h"

namespace podtest {

// The memset drops whatever pointers s held without freeing them, so s must not own arrays when it
// is passed in. All arrays set here are new allocations that belong to s afterwards.
void makeRichScene(PodSceneData& s, bool fixedPoint) {
    std::memset(&s, 0, sizeof s);
    s.flags = fixedPoint ? kPodSceneFixedPoint : 0;
    s.numFrames = kRichFrames;
    podbuild::setSceneColors(s);

    s.numCameras = 1;
    // The four field-of-view keys match kRichFrames: expectScenesEqual reads numFrames of them, so
    // raising the frame count means adding keys here too.
    s.cameras = carray<PodCameraData>(
        {{kRig, 0.75f, 500.0f, 0.5f, carray<float>({0.75f, 0.8125f, 0.875f, 0.9375f})}});
    s.numLights = 1;
    // The -1 means the light has no target node. The smallest value, 0.015625, is exactly 1/64,
    // the finest step that the fixed-point copy must hold.
    s.lights =
        carray<PodLightData>({{-1, {1.0f, 0.5f, 0.25f}, 2, 1.0f, 0.125f, 0.015625f, 0.75f, 2.0f}});

    s.numMeshes = 2;
    // calloc leaves what the builders do not set at zero or null, which the comparison then
    // expects to come back as null.
    s.meshes = static_cast<PodMeshData*>(std::calloc(2, sizeof(PodMeshData)));
    podbuild::makeSkinnedMesh(s.meshes[0], kBone0, kBone1, kBone2);
    podbuild::makeStripMesh(s.meshes[1]);

    // Node order matters: mesh nodes come first, then light nodes, then camera nodes, then the
    // rest. With two mesh nodes, one light and one camera, nodes 0 to 3 are taken and kRig is the
    // first plain node.
    s.numNodes = kRichNodeCount;
    s.numMeshNodes = 2;
    s.nodes = static_cast<PodNodeData*>(std::calloc(kRichNodeCount, sizeof(PodNodeData)));
    // Fills the fields that every node needs. The key arrays, index arrays and animation flags
    // stay zero from calloc, so a node is static until the code below sets a flag.
    auto node = [&](unsigned int i, int index, const char* name, int material, int parent) {
        PodNodeData& n = s.nodes[i];
        n.index = index;
        n.name = cstring(name);
        n.materialIndex = material;
        n.parentIndex = parent;
        return &n;
    };
    PodNodeData* n = node(kBody, 0, "body", 0, kRig);
    n->position = carray<float>({0.0f, 0.0f, 1.0f});
    node(kPlate, 1, "plate", 1, kRig);
    n = node(kLamp, 0, "lamp", -1, -1);
    n->rotation = carray<float>({0.5f, 0.0f, 0.0f, 0.875f});
    n = node(kEye, 0, "eye", -1, -1);
    n->position = carray<float>({0.0f, 0.0f, 10.0f});

    n = node(kRig, -1, "rig", -1, -1);
    n->animationFlags = POD_ANIM_POSITION | POD_ANIM_ROTATION;
    n->position = carray<float>({0, 0, 0, 1, 0.5f, 0, 2, 1, 0, 3, 1.5f, 0});
    // Keys stored back to front; the index array puts them in frame order.
    n->rotation = carray<float>(
        {0, 0, 0.5f, 0.875f, 0, 0, 0.375f, 0.9375f, 0, 0, 0.25f, 0.96875f, 0, 0, 0, 1});
    // The entries are offsets in floats, not key numbers. Frame 0 reads at 12 and gets (0, 0, 0,
    // 1), no rotation; frame 3 reads at 0 and gets (0, 0, 0.5, 0.875).
    n->rotationIndex = carray<int>({12, 8, 4, 0});
    // POD_ANIM_SCALE is not among the rig's flags, so these seven floats are one key that holds
    // for all frames.
    n->scale = carray<float>({2, 2, 2, 0, 0, 0, 0});

    n = node(kDummy, -1, "dummy", -1, kRig);
    n->animationFlags = POD_ANIM_MATRIX;
    std::vector<float> matrices = podbuild::matrixKeys();
    matrices[16 + 14] = 3.0f;  // the second key moves by (1, 2, 3)
    n->matrix = carray<float>(matrices);
    // Frames 1 and 3 share the key at float 16, so three stored keys serve four frames. The last
    // key covers floats 32 to 47, so matrices needs at least 48 values.
    n->matrixIndex = carray<int>({0, 16, 32, 16});

    n = node(kBone0, -1, "bone0", -1, -1);
    n->animationFlags = POD_ANIM_ROTATION;
    n->rotation = carray<float>(
        {0, 0, 0, 1, 0.25f, 0, 0, 0.96875f, 0.375f, 0, 0, 0.9375f, 0.5f, 0, 0, 0.875f});
    n = node(kBone1, -1, "bone1", -1, kBone0);
    n->position = carray<float>({0.0f, 1.0f, 0.0f});
    n = node(kBone2, -1, "bone2", -1, kBone1);
    n->animationFlags = POD_ANIM_POSITION;
    n->position = carray<float>({0, 0, 0, 1, 0, 0, 2, 0, 0});
    // Frames 1 and 2 both read the key at float 3, (1, 0, 0), and frame 3 reads (2, 0, 0). The
    // array therefore holds nine floats, not the twelve that four separate keys would take.
    n->positionIndex = carray<int>({0, 3, 3, 6});

    s.numTextures = 2;
    s.textures = carray<PodTextureData>({{cstring("skin.png")}, {cstring("plate.pvr")}});

    s.numMaterials = 2;
    s.materials = static_cast<PodMaterialData*>(std::calloc(2, sizeof(PodMaterialData)));
    PodMaterialData& m = s.materials[0];
    podbuild::makeSkinMaterial(m);
    // Three colours in a row, three floats or 12 bytes each: ambient starts at 0, diffuse at 3 and
    // specular at 6. They differ from one another, so swapped colours show up in the comparison.
    const float colors[9] = {0.25f, 0.25f, 0.25f, 0.75f, 0.5f, 0.25f, 1.0f, 1.0f, 1.0f};
    std::memcpy(m.ambient, colors, 12);
    std::memcpy(m.diffuse, colors + 3, 12);
    std::memcpy(m.specular, colors + 6, 12);
    podInitMaterial(s.materials[1]);
    s.materials[1].name = cstring("plain");
}

// The copy is freed on return. A model that kept pointers into the input would therefore fail
// under the sanitizer as soon as a test used it, not just one that read too far.
int readScene(PodModel& model, const Bytes& bytes, char* options, unsigned int optionsSize,
              char* history, unsigned int historySize) {
    std::unique_ptr<char[]> exact = testsupport::exactCopy(bytes);
    return model.readFromMemory(exact.get(), static_cast<unsigned int>(bytes.size()), options,
                                optionsSize, history, historySize);
}

// Writes the eight header bytes alone, tag at 0 and length at 4. The length is not tied to any
// content, so a test can state one that does not match what follows.
Bytes marker(uint32_t tag, uint32_t length) {
    Bytes b(8);
    setU32(b, 0, tag);
    setU32(b, 4, length);
    return b;
}

// content must have length readable bytes. The result is 8 + length bytes with no padding, and a
// length of 0 gives the same bytes as marker.
Bytes block(uint32_t tag, const void* content, uint32_t length) {
    Bytes b = marker(tag, length);
    const unsigned char* p = static_cast<const unsigned char*>(content);
    b.insert(b.end(), p, p + length);
    return b;
}

// The shifts put the low byte first whatever the machine's own byte order: 0x01020304 becomes 04
// 03 02 01.
Bytes blockU32(uint32_t tag, uint32_t value) {
    unsigned char v[4];
    for (int i = 0; i < 4; ++i) v[i] = static_cast<unsigned char>(value >> (8 * i));
    return block(tag, v, 4);
}

// The two vectors must be different objects, because inserting a vector's own range into itself is
// undefined.
void append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// ---------------------------------------------------------------- comparison

namespace {

// With tol 0 the values must compare equal, so a NaN fails even against a NaN, while 0 and -0
// match. Neither pointer is checked here; callers rule out null first.
void expectReals(const float* want, const float* got, uint64_t n, float tol, const char* what) {
    for (uint64_t i = 0; i < n; ++i) {
        if (tol > 0.0f) {
            EXPECT_NEAR(want[i], got[i], tol) << what << "[" << i << "]";
        } else {
            EXPECT_EQ(want[i], got[i]) << what << "[" << i << "]";
        }
    }
}

// A null string and an empty one count as different. The ASSERT leaves just this helper, so the
// caller goes on to its next field.
void expectString(const char* want, const char* got, const char* what) {
    if (want == nullptr) {
        EXPECT_EQ(got, nullptr) << what;
    } else {
        ASSERT_NE(got, nullptr) << what;
        EXPECT_STREQ(want, got) << what;
    }
}

// A null want demands a null got whatever n is, so passing n as 0 still checks that an absent
// array stayed absent. Otherwise both arrays must hold n elements.
template <class T>
void expectArray(const T* want, const T* got, uint64_t n, const char* what) {
    if (want == nullptr) {
        EXPECT_EQ(got, nullptr) << what;
        return;
    }
    ASSERT_NE(got, nullptr) << what;
    for (uint64_t i = 0; i < n; ++i) EXPECT_EQ(want[i], got[i]) << what << "[" << i << "]";
}

void expectChannel(const PodChannel& want, const PodChannel& got, bool interleaved,
                   uint64_t elements, const char* what) {
    EXPECT_EQ(want.type, got.type) << what;
    EXPECT_EQ(want.n, got.n) << what;
    EXPECT_EQ(want.stride, got.stride) << what;
    if (interleaved) {
        // In an interleaved mesh a channel is an offset into the shared vertex block, so its data
        // is no pointer to follow. expectMesh compares the bytes of that block once for all
        // channels.
        EXPECT_EQ(podChannelOffset(want), podChannelOffset(got)) << what;
    } else if (want.data != nullptr && want.n > 0) {
        ASSERT_NE(got.data, nullptr) << what;
        const uint64_t n = podChannelBytes(want, elements);
        EXPECT_EQ(0, std::memcmp(want.data, got.data, n)) << what;
    } else {
        EXPECT_EQ(got.data, nullptr) << what;
    }
}

void expectMesh(const PodMeshData& w, const PodMeshData& g, float tol) {
    EXPECT_EQ(w.numVertices, g.numVertices);
    EXPECT_EQ(w.numFaces, g.numFaces);
    EXPECT_EQ(w.numUvSets, g.numUvSets);
    EXPECT_EQ(w.numStrips, g.numStrips);
    expectArray(w.stripLengths, g.stripLengths, w.numStrips, "stripLengths");
    EXPECT_EQ(w.interleaved == nullptr, g.interleaved == nullptr);
    const bool interleaved = w.interleaved != nullptr;
    // One stride serves the whole interleaved block and is taken from the positions: 10 vertices
    // with a stride of 32 compare 320 bytes.
    if (interleaved && g.interleaved != nullptr) {
        EXPECT_EQ(0, std::memcmp(w.interleaved, g.interleaved,
                                 size_t(w.numVertices) * w.positions.stride));
    }
    EXPECT_EQ(w.faces.type, g.faces.type);
    EXPECT_EQ(w.faces.n, g.faces.n);
    EXPECT_EQ(w.faces.stride, g.faces.stride);
    if (w.faces.data != nullptr) {
        ASSERT_NE(g.faces.data, nullptr);
        EXPECT_EQ(
            0, std::memcmp(w.faces.data, g.faces.data, podIndicesUsed(w) * podIndexUnit(w.faces)));
    }
    const uint64_t v = w.numVertices;
    expectChannel(w.positions, g.positions, interleaved, v, "positions");
    expectChannel(w.normals, g.normals, interleaved, v, "normals");
    expectChannel(w.tangents, g.tangents, interleaved, v, "tangents");
    expectChannel(w.binormals, g.binormals, interleaved, v, "binormals");
    expectChannel(w.colors, g.colors, interleaved, v, "colors");
    expectChannel(w.boneIndices, g.boneIndices, interleaved, v, "boneIndices");
    expectChannel(w.boneWeights, g.boneWeights, interleaved, v, "boneWeights");
    // Stops at the smaller count, so that a mismatch already reported above does not lead to
    // reading a set that one side lacks.
    for (unsigned int i = 0; i < w.numUvSets && i < g.numUvSets; ++i) {
        expectChannel(w.uvs[i], g.uvs[i], interleaved, v, "uvs");
    }
    EXPECT_EQ(w.numBatches, g.numBatches);
    EXPECT_EQ(w.maxBonesPerBatch, g.maxBonesPerBatch);
    if (w.numBatches > 0) {
        // The table has maxBonesPerBatch slots for each batch, used or not. Two batches of at most
        // three bones compare six entries, so unused slots must survive the round trip as well.
        expectArray(w.batchBones, g.batchBones, uint64_t(w.numBatches) * w.maxBonesPerBatch,
                    "batchBones");
        expectArray(w.batchBoneCounts, g.batchBoneCounts, w.numBatches, "batchBoneCounts");
        expectArray(w.batchOffsets, g.batchOffsets, w.numBatches, "batchOffsets");
    }
    // Compared with 0 and not with the wanted mesh: whatever w holds there, the reader must
    // deliver zero.
    EXPECT_EQ(0u, g.reserved);
    expectReals(w.unpackMatrix, g.unpackMatrix, 16, tol, "unpackMatrix");
}

void expectNode(const PodNodeData& w, const PodNodeData& g, unsigned int frames, float tol) {
    EXPECT_EQ(w.index, g.index);
    expectString(w.name, g.name, "name");
    EXPECT_EQ(w.materialIndex, g.materialIndex);
    EXPECT_EQ(w.parentIndex, g.parentIndex);
    EXPECT_EQ(w.animationFlags, g.animationFlags);
    // Pairs the wanted keys and index array (wk, wi) with the ones read back (gk, gi), so one loop
    // can check all four kinds of key.
    struct Ch {
        const float* wk;
        const int* wi;
        const float* gk;
        const int* gi;
        unsigned int size;
        unsigned int flag;
        const char* what;
    } channels[] = {
        {w.position, w.positionIndex, g.position, g.positionIndex, kPodPositionKeySize,
         POD_ANIM_POSITION, "position"},
        {w.rotation, w.rotationIndex, g.rotation, g.rotationIndex, kPodRotationKeySize,
         POD_ANIM_ROTATION, "rotation"},
        {w.scale, w.scaleIndex, g.scale, g.scaleIndex, kPodScaleKeySize, POD_ANIM_SCALE, "scale"},
        {w.matrix, w.matrixIndex, g.matrix, g.matrixIndex, kPodMatrixKeySize, POD_ANIM_MATRIX,
         "matrix"},
    };
    for (const Ch& c : channels) {
        const uint64_t keys = podKeysUsed((w.animationFlags & c.flag) != 0, frames);
        expectArray(c.wi, c.gi, c.wi != nullptr ? keys : 0, c.what);
        if (c.wk == nullptr) {
            EXPECT_EQ(c.gk, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(c.gk, nullptr) << c.what;
        // The float count has to take the index array into account. kBone2 has four frames but
        // nine position floats, so frames times key size, 12, would run past the end of its array.
        expectReals(c.wk, c.gk, podKeyFloatsUsed(c.wi, c.size, keys), tol, c.what);
    }
}

void expectMaterial(const PodMaterialData& w, const PodMaterialData& g, float tol) {
    expectString(w.name, g.name, "material name");
    const int wt[10] = {w.diffuseTexture,       w.ambientTexture, w.specularColorTexture,
                        w.specularLevelTexture, w.bumpTexture,    w.emissiveTexture,
                        w.glossinessTexture,    w.opacityTexture, w.reflectionTexture,
                        w.refractionTexture};
    const int gt[10] = {g.diffuseTexture,       g.ambientTexture, g.specularColorTexture,
                        g.specularLevelTexture, g.bumpTexture,    g.emissiveTexture,
                        g.glossinessTexture,    g.opacityTexture, g.reflectionTexture,
                        g.refractionTexture};
    // The separate fields are gathered into arrays so that one call checks them. A failure names
    // the position in the list: index 4 is the bump texture.
    expectArray(wt, gt, 10, "texture indices");
    expectReals(&w.opacity, &g.opacity, 1, tol, "opacity");
    expectReals(w.ambient, g.ambient, 3, tol, "ambient");
    expectReals(w.diffuse, g.diffuse, 3, tol, "diffuse");
    expectReals(w.specular, g.specular, 3, tol, "specular");
    expectReals(&w.shininess, &g.shininess, 1, tol, "shininess");
    expectString(w.effectFile, g.effectFile, "effectFile");
    expectString(w.effectName, g.effectName, "effectName");
    const unsigned int wb[6] = {w.blendSrcRgb,   w.blendSrcAlpha, w.blendDstRgb,
                                w.blendDstAlpha, w.blendOpRgb,    w.blendOpAlpha};
    const unsigned int gb[6] = {g.blendSrcRgb,   g.blendSrcAlpha, g.blendDstRgb,
                                g.blendDstAlpha, g.blendOpRgb,    g.blendOpAlpha};
    expectArray(wb, gb, 6, "blend");
    // The blend values take no tolerance, since they must come back identical even when tol allows
    // for fixed-point rounding.
    expectReals(w.blendColor, g.blendColor, 4, 0.0f, "blendColor");
    expectReals(w.blendFactor, g.blendFactor, 4, 0.0f, "blendFactor");
    EXPECT_EQ(w.flags, g.flags);
}

}  // namespace

// The counts that bound the loops are checked with ASSERT, because the loops index both scenes by
// the wanted count. A mismatch ends the comparison here, but the calling test continues. The
// scenes' flags are not compared.
void expectScenesEqual(const PodSceneData& w, const PodSceneData& g, float tol) {
    expectReals(w.backgroundColor, g.backgroundColor, 3, tol, "backgroundColor");
    expectReals(w.ambientColor, g.ambientColor, 3, tol, "ambientColor");
    ASSERT_EQ(w.numCameras, g.numCameras);
    ASSERT_EQ(w.numLights, g.numLights);
    ASSERT_EQ(w.numMeshes, g.numMeshes);
    ASSERT_EQ(w.numNodes, g.numNodes);
    ASSERT_EQ(w.numTextures, g.numTextures);
    ASSERT_EQ(w.numMaterials, g.numMaterials);
    EXPECT_EQ(w.numMeshNodes, g.numMeshNodes);
    EXPECT_EQ(w.numFrames, g.numFrames);
    for (unsigned int i = 0; i < w.numCameras; ++i) {
        SCOPED_TRACE("camera " + std::to_string(i));
        const PodCameraData &a = w.cameras[i], &b = g.cameras[i];
        EXPECT_EQ(a.targetIndex, b.targetIndex);
        expectReals(&a.fov, &b.fov, 1, tol, "fov");
        expectReals(&a.farPlane, &b.farPlane, 1, tol, "far");
        expectReals(&a.nearPlane, &b.nearPlane, 1, tol, "near");
        if (a.fovKeys != nullptr) {
            ASSERT_NE(b.fovKeys, nullptr);
            expectReals(a.fovKeys, b.fovKeys, w.numFrames, tol, "fovKeys");
        }
    }
    for (unsigned int i = 0; i < w.numLights; ++i) {
        SCOPED_TRACE("light " + std::to_string(i));
        const PodLightData &a = w.lights[i], &b = g.lights[i];
        EXPECT_EQ(a.targetIndex, b.targetIndex);
        EXPECT_EQ(a.type, b.type);
        expectReals(a.color, b.color, 3, tol, "color");
        const float wa[5] = {a.constantAttenuation, a.linearAttenuation, a.quadraticAttenuation,
                             a.falloffAngle, a.falloffExponent};
        const float ga[5] = {b.constantAttenuation, b.linearAttenuation, b.quadraticAttenuation,
                             b.falloffAngle, b.falloffExponent};
        expectReals(wa, ga, 5, tol, "attenuation, falloff");
    }
    for (unsigned int i = 0; i < w.numMeshes; ++i) {
        SCOPED_TRACE("mesh " + std::to_string(i));
        expectMesh(w.meshes[i], g.meshes[i], tol);
    }
    for (unsigned int i = 0; i < w.numNodes; ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        expectNode(w.nodes[i], g.nodes[i], w.numFrames, tol);
    }
    for (unsigned int i = 0; i < w.numTextures; ++i) {
        expectString(w.textures[i].fileName, g.textures[i].fileName, "texture");
    }
    for (unsigned int i = 0; i < w.numMaterials; ++i) {
        SCOPED_TRACE("material " + std::to_string(i));
        expectMaterial(w.materials[i], g.materials[i], tol);
    }
}

}  // namespace podtest
