// Skinned drawing of InterleavedGeometryBuffers on real GL, with the calls recorded on their way
// to the driver (support/recorder/GlCallRecorder.h) and the bone uniforms read back from the
// program:
//  - which path draws: bone batches only for a mesh with batches and element buffers, drawn by
//    a shape with palettes; setBonesBuffer alone does not switch the bone path on;
//  - the batch draws: triangle lists from the last strip's element buffer, offsets in whole
//    triangles of the index size (16 and 32 bits);
//  - what the shader gets per batch: the influence count, the batch's palette (and the normal
//    palette when lit) read back at each batch draw, nothing for a shader without bones, a zero
//    count and no palette for a mesh without weights; the bone arrays' formats;
//  - batches of more than 8 bones;
//  - refusals: no shader state, geometry that is not live;
//  - frames: a two-bone mesh at two poses moves its pixels where the bone moves, and stays put
//    for a shader without bones or a shape without palettes.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mesh/InterleavedGeometryBuffers.h"
#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/Shape3D.h"
#include "shading/ShaderState.h"
#include "support/LogCapture.h"
#include "support/ShapeDrawing.h"
#include "support/recorder/GlCallRecorder.h"
#include "unit/geometry/GeometryTestSupport.h"
#include "unit/geometry/TestMeshLoader.h"

using geometrytest::TestMeshLoader;
using testsupport::GlCall;
using testsupport::GlCallRecording;
using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

// A skinned vertex, 48 bytes: position, colour, two bone indices (bytes), two weights.
constexpr int kStride = 48;
constexpr int kColorAt = 12;
constexpr int kIndicesAt = 28;
constexpr int kWeightsAt = 32;
constexpr int kInfluences = 2;

// Blends the position by up to u_BoneCount influences; the normal palette reaches the colour
// only by a hair, so that the driver keeps it without it showing in the pixels.
std::string skinVertexSource(int paletteEntries) {
    const std::string n = std::to_string(paletteEntries);
    return "attribute vec4 a_Position;\n"
           "attribute vec4 a_Colors;\n"
           "attribute vec2 u_inBoneIndex;\n"
           "attribute vec2 u_inBoneWeights;\n"
           "uniform mat4 u_MVPMatrix;\n"
           "uniform int u_BoneCount;\n"
           "uniform mat4 u_BoneMatrixArray[" +
           n +
           "];\n"
           "uniform mat3 u_BoneMatrixArrayIT[" +
           n +
           "];\n"
           "varying vec4 v_Color;\n"
           "void main() {\n"
           "    vec4 position = a_Position;\n"
           "    vec3 normal = vec3(0.0);\n"
           "    if (u_BoneCount > 0) {\n"
           "        position = vec4(0.0);\n"
           "        for (int i = 0; i < 2; ++i) {\n"
           "            if (i < u_BoneCount) {\n"
           "                int bone = int(u_inBoneIndex[i]);\n"
           "                position += u_inBoneWeights[i] * (u_BoneMatrixArray[bone] * "
           "a_Position);\n"
           "                normal += u_inBoneWeights[i] * (u_BoneMatrixArrayIT[bone] * vec3(0, 0, "
           "1));\n"
           "            }\n"
           "        }\n"
           "    }\n"
           "    gl_Position = u_MVPMatrix * position;\n"
           "    v_Color = vec4(a_Colors.rgb + 0.0001 * normal, a_Colors.a);\n"
           "}\n";
}
constexpr const char* kColorFragment =
    "precision mediump float;\n"
    "varying vec4 v_Color;\n"
    "void main() { gl_FragColor = v_Color; }\n";

constexpr long kSkinFlags = CUSTOM_COLORS | CUSTOM_BONES | CUSTOM_LIGHTING;

// Vertices, indices and bone batches behind a TestMeshLoader; not copyable, the loader points
// into it.
struct SkinnedMesh {
    explicit SkinnedMesh(int numVertices) : vertices(static_cast<size_t>(numVertices) * 12, 0.0f) {
        loader.vertices = vertices.data();
        loader.numVertices = numVertices;
        loader.vertexStride = kStride;
        loader.normalOffset = 0;
        loader.uvOffset = 0;
        loader.colorOffset = kColorAt;
        loader.boneIdx = kInfluences;
        loader.boneWeight = kInfluences;
        loader.boneIdxOffset = kIndicesAt;
        loader.boneWeightOffset = kWeightsAt;
        loader.boneIdxStride = kStride;
        loader.boneWeightStride = kStride;
    }
    SkinnedMesh(const SkinnedMesh&) = delete;
    SkinnedMesh& operator=(const SkinnedMesh&) = delete;

    void vertex(int i, float x, float y, std::array<float, 4> rgba, std::array<uint8_t, 2> bones,
                std::array<float, 2> weights) {
        char* v = reinterpret_cast<char*>(vertices.data()) + i * kStride;
        const float position[3] = {x, y, 0.0f};
        std::memcpy(v, position, sizeof position);
        std::memcpy(v + kColorAt, rgba.data(), sizeof(float) * 4);
        std::memcpy(v + kIndicesAt, bones.data(), 2);
        std::memcpy(v + kWeightsAt, weights.data(), sizeof(float) * 2);
    }
    // All strips back to back in the given index type; one strip makes a triangle list.
    void indices(const std::vector<uint32_t>& all, GLenum type, std::vector<int> strips) {
        shorts.assign(all.begin(), all.end());
        ints = all;
        loader.indexType = type;
        loader.indexStride = type == GL_UNSIGNED_INT ? 4 : 2;
        loader.indices = type == GL_UNSIGNED_INT ? static_cast<void*>(ints.data())
                                                 : static_cast<void*>(shorts.data());
        loader.mode = strips.size() > 1 ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
        loader.numStrips = strips.size() > 1 ? static_cast<int>(strips.size()) : 0;
        loader.stripSizes = std::move(strips);
    }
    void batches(std::vector<int> boneCounts, std::vector<int> firsts, int faces) {
        batchBoneCounts = std::move(boneCounts);
        firstTriangles = std::move(firsts);
        loader.boneCount = static_cast<int>(firstTriangles.size());
        loader.batches = batchBoneCounts.data();
        loader.batchTriangles = firstTriangles.data();
        loader.meshNumFaces = faces;
    }

    std::vector<float> vertices;
    std::vector<uint16_t> shorts;
    std::vector<uint32_t> ints;
    std::vector<int> batchBoneCounts;
    std::vector<int> firstTriangles;
    TestMeshLoader loader;
};

// 8 vertices and 100 triangles indexing them, in 2 batches at triangles 0 and 40.
void hundredFaces(SkinnedMesh& mesh, GLenum type) {
    std::vector<uint32_t> all(300);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint32_t>(i % 8);
    for (int v = 0; v < 8; ++v) mesh.vertex(v, 0.1f * v, 0.0f, {1, 1, 1, 1}, {0, 1}, {1, 0});
    mesh.indices(all, type, {300});
    mesh.batches({3, 2}, {0, 40}, 100);
}

// Per-batch palettes as the model-import shapes keep them: one block of entries per batch,
// batch after batch, identities until set.
struct Palettes {
    Palettes(int batches, int entries)
        : entries(entries),
          matrices(static_cast<size_t>(batches) * entries * 16),
          normals(static_cast<size_t>(batches) * entries * 9) {
        for (int b = 0; b < batches; ++b) {
            batch.push_back(matrices.data() + b * entries * 16);
            normalBatch.push_back(normals.data() + b * entries * 9);
            for (int k = 0; k < entries; ++k) {
                set(b, k, matrix4x4::Identity());
                float* n = normal(b, k);
                for (int i = 0; i < 9; ++i) n[i] = i % 4 == 0 ? 1.0f : 0.0f;
            }
        }
    }
    float* matrix(int b, int k) { return batch[b] + k * 16; }
    float* normal(int b, int k) { return normalBatch[b] + k * 9; }
    void set(int b, int k, const matrix4x4& m) { std::memcpy(matrix(b, k), m.m, sizeof m.m); }
    // Values no other entry has: 100 b + 10 k + element (+ 0.5 in the normal palette).
    void distinct(int b, int k) {
        for (int i = 0; i < 16; ++i) matrix(b, k)[i] = 100.0f * b + 10.0f * k + i;
        for (int i = 0; i < 9; ++i) normal(b, k)[i] = 100.0f * b + 10.0f * k + i + 0.5f;
    }
    void install(Shape3D& shape) { shape.setBoneTransforms(batch.data(), normalBatch.data()); }

    int entries;
    std::vector<float> matrices;
    std::vector<float> normals;
    std::vector<float*> batch;
    std::vector<float*> normalBatch;
};

// What the program holds at one batch draw, read back with glGetUniform*.
struct ProgramBones {
    GLint count = -1;
    std::vector<std::array<float, 16>> matrices;
    std::vector<std::array<float, 9>> normals;
};

ProgramBones readBones(GLuint program, int entries) {
    ProgramBones bones;
    glGetUniformiv(program, glGetUniformLocation(program, "u_BoneCount"), &bones.count);
    for (int k = 0; k < entries; ++k) {
        const std::string at = "[" + std::to_string(k) + "]";
        std::array<float, 16> m{};
        std::array<float, 9> n{};
        glGetUniformfv(program, glGetUniformLocation(program, ("u_BoneMatrixArray" + at).c_str()),
                       m.data());
        glGetUniformfv(program, glGetUniformLocation(program, ("u_BoneMatrixArrayIT" + at).c_str()),
                       n.data());
        bones.matrices.push_back(m);
        bones.normals.push_back(n);
    }
    return bones;
}

template <size_t N>
void expectEntry(const std::array<float, N>& got, const float* want, const std::string& what) {
    for (size_t i = 0; i < N; ++i) EXPECT_EQ(got[i], want[i]) << what << " element " << i;
}

class SkinnedGLTest : public geometrytest::GeometryGLTest, public testsupport::ShapeDrawing {
protected:
    void SetUp() override {
        GeometryGLTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(setUpDrawing("skinning", renderManager.get()));
        shape.setGeometryBuffer(&geometry);
        // With a 90 degree field of view the window spans 4 units at this distance: one unit is
        // 16 pixels and the origin lands on pixel (32, 32).
        matrix4x4 world;
        MatrixTranslationF(world, 0, 0, -2);
        shape.setWorldTransform(world);
        shape.setLive(true, renderManager.get());
    }
    void TearDown() override {
        tearDownDrawing();
        geometry.setLive(false);
        GeometryGLTest::TearDown();
    }

    ShaderState& skinShader(long flags, int paletteEntries = 8) {
        ShaderState& shader = liveShader(std::make_unique<ShaderState>(
            skinVertexSource(paletteEntries).c_str(), kColorFragment, flags, cachePath().c_str()));
        EXPECT_NE(shader.getProgram(), 0u) << shader.getLastCompileError();
        return shader;
    }

    InterleavedGeometryBuffers geometry;
};

struct Draw {
    const char* name;
    GLenum mode;
    GLsizei count;
    uintptr_t offset;  // bytes into the element buffer, or the first vertex of glDrawArrays
};

void expectDraws(const std::vector<GlCall>& got, const std::vector<Draw>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name) << i;
        EXPECT_EQ(got[i].mode, want[i].mode) << i;
        EXPECT_EQ(got[i].count, want[i].count) << i;
        const uintptr_t at =
            got[i].name == "glDrawArrays" ? static_cast<uintptr_t>(got[i].first) : got[i].offset;
        EXPECT_EQ(at, want[i].offset) << i;
    }
}

// ---------------------------------------------------------------- which path draws

struct PathCase {
    const char* name;
    // Gives the geometry its data and the shape its palettes (or none).
    void (*setUp)(InterleavedGeometryBuffers& g, SkinnedMesh& mesh, Palettes& p, Shape3D& s);
    bool bonePath;
    std::vector<Draw> draws;
};

class Paths : public SkinnedGLTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(Paths, BoneBatchesOnlyForAMeshWithBatchesAndAShapeWithPalettes) {
    SkinnedMesh mesh(8);
    hundredFaces(mesh, GL_UNSIGNED_SHORT);
    // One palette for each batch of the largest case.
    Palettes palettes(3, 8);
    GetParam().setUp(geometry, mesh, palettes, shape);
    geometry.setLive(true);
    ShaderState& shader = skinShader(kSkinFlags);
    GlCallRecording recording;
    drawWith(&shader);
    expectDraws(recording.draws(), GetParam().draws);
    // Bone inputs belong to the bone path only: one count uniform per batch.
    const bool bonePath = GetParam().bonePath;
    EXPECT_EQ(recording.uniforms("glUniform1i", shader.locations.boneCountLoc).size(),
              bonePath ? GetParam().draws.size() : 0u);
    EXPECT_EQ(recording.attribute(static_cast<GLuint>(shader.locations.boneIndexLoc)).empty(),
              !bonePath);
}

// setBonesBuffer's strips: the mesh's 300 indices again, in arrays the geometry takes over.
void explicitBones(InterleavedGeometryBuffers& g, SkinnedMesh& mesh, int* boneCounts, int* firsts,
                   int batches, int faces) {
    void** pointers = static_cast<void**>(std::malloc(sizeof(void*)));
    int* counts = static_cast<int*>(std::malloc(sizeof(int)));
    pointers[0] = mesh.shorts.data();
    counts[0] = 300;
    g.setBonesBuffer(GL_TRIANGLES, mesh.vertices.data(), 8, pointers, 1, counts, GL_UNSIGNED_SHORT,
                     batches, kInfluences, kInfluences, boneCounts, faces, firsts,
                     reinterpret_cast<void*>(kWeightsAt), kStride, kStride,
                     reinterpret_cast<void*>(kIndicesAt));
}

int sThreeBatchBones[3] = {1, 1, 1};
int sThreeBatchFirsts[3] = {0, 10, 60};

INSTANTIATE_TEST_SUITE_P(
    Dispatch, Paths,
    ::testing::Values(
        PathCase{
            "SkinnedMeshAndPalettes",
            [](InterleavedGeometryBuffers& g, SkinnedMesh& m, Palettes& p, Shape3D& s) {
                g.setInterleavedBuffer(&m.loader);
                p.install(s);
            },
            true,
            {{"glDrawElements", GL_TRIANGLES, 120, 0}, {"glDrawElements", GL_TRIANGLES, 180, 240}}},
        PathCase{"ShapeWithoutPalettes",
                 [](InterleavedGeometryBuffers& g, SkinnedMesh& m, Palettes&, Shape3D&) {
                     g.setInterleavedBuffer(&m.loader);
                 },
                 false,
                 {{"glDrawElements", GL_TRIANGLES, 300, 0}}},
        PathCase{"MeshWithoutBatches",
                 [](InterleavedGeometryBuffers& g, SkinnedMesh& m, Palettes& p, Shape3D& s) {
                     m.loader.boneCount = 0;
                     g.setInterleavedBuffer(&m.loader);
                     p.install(s);
                 },
                 false,
                 {{"glDrawElements", GL_TRIANGLES, 300, 0}}},
        PathCase{"SkinnedMeshReplacedByAQuad",
                 [](InterleavedGeometryBuffers& g, SkinnedMesh& m, Palettes& p, Shape3D& s) {
                     g.setInterleavedBuffer(&m.loader);
                     g.setQuadGeom(1, 1, 0, 0, 1, 1, -1, -1, -1, -1);
                     p.install(s);
                 },
                 false,
                 {{"glDrawArrays", GL_TRIANGLE_STRIP, 4, 0}}},
        PathCase{"ExplicitBonesAloneKeepTheOrdinaryPath",
                 [](InterleavedGeometryBuffers& g, SkinnedMesh& m, Palettes& p, Shape3D& s) {
                     explicitBones(g, m, m.batchBoneCounts.data(), m.firstTriangles.data(), 2, 100);
                     p.install(s);
                 },
                 false,
                 {{"glDrawElements", GL_TRIANGLES, 300, 0}}},
        PathCase{"ExplicitBonesAfterASkinnedLoaderReplaceItsBatches",
                 [](InterleavedGeometryBuffers& g, SkinnedMesh& m, Palettes& p, Shape3D& s) {
                     g.setInterleavedBuffer(&m.loader);
                     explicitBones(g, m, sThreeBatchBones, sThreeBatchFirsts, 3, 100);
                     p.install(s);
                 },
                 true,
                 {{"glDrawElements", GL_TRIANGLES, 30, 0},
                  {"glDrawElements", GL_TRIANGLES, 150, 60},
                  {"glDrawElements", GL_TRIANGLES, 120, 360}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- batch draws

struct BatchCase {
    const char* name;
    GLenum indexType;
    std::vector<int> strips;
    std::vector<int> firstTriangles;
    int faces;
    std::vector<Draw> draws;
};

class BatchDraws : public SkinnedGLTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchDraws, TriangleListsFromTheLastStripAtWholeTriangleOffsets) {
    const BatchCase& c = GetParam();
    SkinnedMesh mesh(8);
    hundredFaces(mesh, c.indexType);
    mesh.indices(mesh.ints, c.indexType, c.strips);
    mesh.batches(std::vector<int>(c.firstTriangles.size(), 1), c.firstTriangles, c.faces);
    geometry.setInterleavedBuffer(&mesh.loader);
    geometry.setLive(true);
    Palettes palettes(static_cast<int>(c.firstTriangles.size()), 8);
    palettes.install(shape);
    ShaderState& shader = skinShader(kSkinFlags);
    GlCallRecording recording;
    drawWith(&shader);
    const std::vector<GlCall> draws = recording.draws();
    expectDraws(draws, c.draws);
    const GLint lastStrip =
        static_cast<GLint>(geometry.getIndexBufferName(geometry.getNumStrips() - 1));
    for (const GlCall& d : draws) {
        EXPECT_EQ(d.type, c.indexType);
        EXPECT_EQ(d.elementBuffer, lastStrip);
    }
    GLint arrayBinding = -1;
    GLint elementBinding = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBinding);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBinding);
    EXPECT_EQ(arrayBinding, 0);
    EXPECT_EQ(elementBinding, 0);
}

INSTANTIATE_TEST_SUITE_P(Batches, BatchDraws,
                         ::testing::Values(BatchCase{"SixteenBitTwoBatches",
                                                     GL_UNSIGNED_SHORT,
                                                     {300},
                                                     {0, 40},
                                                     100,
                                                     {{"glDrawElements", GL_TRIANGLES, 120, 0},
                                                      {"glDrawElements", GL_TRIANGLES, 180, 240}}},
                                           BatchCase{"ThirtyTwoBitTwoBatches",
                                                     GL_UNSIGNED_INT,
                                                     {300},
                                                     {0, 40},
                                                     100,
                                                     {{"glDrawElements", GL_TRIANGLES, 120, 0},
                                                      {"glDrawElements", GL_TRIANGLES, 180, 480}}},
                                           BatchCase{"OneBatchCoversTheMesh",
                                                     GL_UNSIGNED_SHORT,
                                                     {300},
                                                     {0},
                                                     100,
                                                     {{"glDrawElements", GL_TRIANGLES, 300, 0}}},
                                           BatchCase{"AnEmptyBatchDrawsNothingAndMovesNoOffset",
                                                     GL_UNSIGNED_INT,
                                                     {300},
                                                     {0, 40, 40},
                                                     100,
                                                     {{"glDrawElements", GL_TRIANGLES, 120, 0},
                                                      {"glDrawElements", GL_TRIANGLES, 0, 480},
                                                      {"glDrawElements", GL_TRIANGLES, 180, 480}}},
                                           BatchCase{"StripsAreDrawnAsListsFromTheLastStrip",
                                                     GL_UNSIGNED_SHORT,
                                                     {150, 150},
                                                     {0, 10},
                                                     50,
                                                     {{"glDrawElements", GL_TRIANGLES, 30, 0},
                                                      {"glDrawElements", GL_TRIANGLES, 120, 60}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- what the shader gets

struct InputCase {
    const char* name;
    long flags;
    bool weights;                         // the mesh carries bone weights
    std::vector<GLint> boneCounts;        // glUniform1i(u_BoneCount) per batch
    std::vector<GLsizei> paletteUploads;  // counts of the u_BoneMatrixArray uploads
    std::vector<GLsizei> normalUploads;   // counts of the u_BoneMatrixArrayIT uploads
    bool boneArrays;
};

class BoneInputs : public SkinnedGLTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(BoneInputs, PerBatchUniformsAndTheBoneArrays) {
    const InputCase& c = GetParam();
    SkinnedMesh mesh(8);
    hundredFaces(mesh, GL_UNSIGNED_SHORT);
    if (!c.weights) {
        mesh.loader.boneWeight = 0;
        mesh.loader.boneWeightOffset = 0;
    }
    geometry.setInterleavedBuffer(&mesh.loader);
    geometry.setLive(true);
    Palettes palettes(2, 8);
    palettes.install(shape);
    ShaderState& shader = skinShader(c.flags);
    ASSERT_GE(shader.locations.positionLoc, 0);
    GlCallRecording recording;
    drawWith(&shader);

    EXPECT_EQ(recording.draws().size(), 2u);
    // A shader without bones has -1 here: a call to it would still be recorded.
    std::vector<GLint> counts;
    for (const GlCall& u : recording.uniforms("glUniform1i", shader.locations.boneCountLoc)) {
        counts.push_back(u.value);
    }
    EXPECT_EQ(counts, c.boneCounts);
    std::vector<GLsizei> uploads;
    std::vector<GLsizei> normalUploads;
    for (const GlCall& u : recording.named("glUniformMatrix4fv")) {
        if (u.location != shader.locations.mvpMatrixLoc) uploads.push_back(u.count);
    }
    for (const GlCall& u : recording.named("glUniformMatrix3fv")) normalUploads.push_back(u.count);
    EXPECT_EQ(uploads, c.paletteUploads);
    EXPECT_EQ(normalUploads, c.normalUploads);

    // Everything but the position (and the colour array) is a bone array.
    std::vector<GlCall> bonePointers;
    for (const GlCall& p : recording.named("glVertexAttribPointer")) {
        if (p.index != static_cast<GLuint>(shader.locations.positionLoc) &&
            p.index != static_cast<GLuint>(shader.locations.colorLoc)) {
            bonePointers.push_back(p);
        }
    }
    if (!c.boneArrays) {
        EXPECT_TRUE(bonePointers.empty());
        return;
    }
    ASSERT_EQ(bonePointers.size(), 2u);
    const GlCall& index = bonePointers[0];
    const GlCall& weight = bonePointers[1];
    EXPECT_EQ(index.index, static_cast<GLuint>(shader.locations.boneIndexLoc));
    EXPECT_EQ(index.size, kInfluences);
    EXPECT_EQ(index.type, static_cast<GLenum>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(index.normalized, GL_FALSE);
    EXPECT_EQ(index.stride, kStride);
    EXPECT_EQ(index.offset, static_cast<uintptr_t>(kIndicesAt));
    EXPECT_EQ(weight.index, static_cast<GLuint>(shader.locations.boneWeightsLoc));
    EXPECT_EQ(weight.size, kInfluences);
    EXPECT_EQ(weight.type, static_cast<GLenum>(GL_FLOAT));
    EXPECT_EQ(weight.normalized, GL_FALSE);
    EXPECT_EQ(weight.stride, kStride);
    EXPECT_EQ(weight.offset, static_cast<uintptr_t>(kWeightsAt));
    // Switched off again once the batches are drawn.
    for (GLint loc : {shader.locations.boneIndexLoc, shader.locations.boneWeightsLoc}) {
        const std::vector<GlCall> calls = recording.attribute(static_cast<GLuint>(loc));
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().name, "glDisableVertexAttribArray") << loc;
        EXPECT_EQ(attribEnabled(loc), GL_FALSE) << loc;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BoneInputs,
    ::testing::Values(
        // The count uniform is the influences per vertex (2), not the palette size (3, 2).
        InputCase{"LitBonesShader", kSkinFlags, true, {2, 2}, {3, 2}, {3, 2}, true},
        InputCase{"UnlitBonesShaderGetsNoNormalPalette",
                  CUSTOM_COLORS | CUSTOM_BONES,
                  true,
                  {2, 2},
                  {3, 2},
                  {},
                  true},
        InputCase{"MeshWithoutWeights", kSkinFlags, false, {0, 0}, {}, {}, false},
        InputCase{"ShaderWithoutBones", CUSTOM_COLORS, true, {}, {}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- palettes in the program

using ProgramPalettes = SkinnedGLTest;

TEST_F(ProgramPalettes, EachBatchDrawsWithItsOwnPalette) {
    SkinnedMesh mesh(8);
    hundredFaces(mesh, GL_UNSIGNED_SHORT);  // batches of 3 and 2 bones
    geometry.setInterleavedBuffer(&mesh.loader);
    geometry.setLive(true);
    Palettes palettes(2, 8);
    for (int b = 0; b < 2; ++b) {
        for (int k = 0; k < 8; ++k) palettes.distinct(b, k);
    }
    palettes.install(shape);
    ShaderState& shader = skinShader(kSkinFlags);
    std::vector<ProgramBones> atDraw;
    GlCallRecording recording;
    recording.beforeDrawElements = [&] { atDraw.push_back(readBones(shader.getProgram(), 8)); };
    drawWith(&shader);

    ASSERT_EQ(atDraw.size(), 2u);
    for (const ProgramBones& bones : atDraw) EXPECT_EQ(bones.count, kInfluences);
    for (int k = 0; k < 3; ++k) {
        expectEntry(atDraw[0].matrices[k], palettes.matrix(0, k),
                    "batch 0 bone " + std::to_string(k));
        expectEntry(atDraw[0].normals[k], palettes.normal(0, k),
                    "batch 0 normal " + std::to_string(k));
    }
    // Beyond the batch's bones nothing was sent: the program's initial zeros.
    const float zeros[16] = {};
    for (int k = 3; k < 8; ++k)
        expectEntry(atDraw[0].matrices[k], zeros, "unused " + std::to_string(k));
    for (int k = 0; k < 2; ++k) {
        expectEntry(atDraw[1].matrices[k], palettes.matrix(1, k),
                    "batch 1 bone " + std::to_string(k));
        expectEntry(atDraw[1].normals[k], palettes.normal(1, k),
                    "batch 1 normal " + std::to_string(k));
    }
    // Two bones went up for the second batch: its third entry is still the first batch's.
    expectEntry(atDraw[1].matrices[2], palettes.matrix(0, 2), "left over");
    expectEntry(atDraw[1].normals[2], palettes.normal(0, 2), "left over normal");
}

TEST_F(ProgramPalettes, BatchesOfMoreThanEightBonesSendEveryBoneOfTheirPalette) {
    // Palettes sized by the model's largest batch, 12 bones, for batches of 12 and 9.
    SkinnedMesh mesh(8);
    hundredFaces(mesh, GL_UNSIGNED_SHORT);
    mesh.batches({12, 9}, {0, 40}, 100);
    geometry.setInterleavedBuffer(&mesh.loader);
    geometry.setLive(true);
    Palettes palettes(2, 12);
    for (int b = 0; b < 2; ++b) {
        for (int k = 0; k < 12; ++k) palettes.distinct(b, k);
    }
    palettes.install(shape);
    ShaderState& shader = skinShader(kSkinFlags, 12);
    std::vector<ProgramBones> atDraw;
    GlCallRecording recording;
    recording.beforeDrawElements = [&] { atDraw.push_back(readBones(shader.getProgram(), 12)); };
    drawWith(&shader);

    ASSERT_EQ(atDraw.size(), 2u);
    for (int k = 0; k < 12; ++k) {
        expectEntry(atDraw[0].matrices[k], palettes.matrix(0, k),
                    "batch 0 bone " + std::to_string(k));
        expectEntry(atDraw[0].normals[k], palettes.normal(0, k),
                    "batch 0 normal " + std::to_string(k));
    }
    for (int k = 0; k < 9; ++k) {
        expectEntry(atDraw[1].matrices[k], palettes.matrix(1, k),
                    "batch 1 bone " + std::to_string(k));
    }
    // Nothing of the second palette past its 9 bones was read.
    for (int k = 9; k < 12; ++k) {
        expectEntry(atDraw[1].matrices[k], palettes.matrix(0, k),
                    "batch 0 left " + std::to_string(k));
    }
}

TEST_F(ProgramPalettes, AShaderOfEightBonesTakesTheFirstEightOfALargerBatch) {
    SkinnedMesh mesh(8);
    hundredFaces(mesh, GL_UNSIGNED_SHORT);
    mesh.batches({12, 9}, {0, 40}, 100);
    geometry.setInterleavedBuffer(&mesh.loader);
    geometry.setLive(true);
    Palettes palettes(2, 12);
    for (int k = 0; k < 12; ++k) palettes.distinct(0, k);
    palettes.install(shape);
    ShaderState& shader = skinShader(kSkinFlags, 8);
    EXPECT_EQ(shader.locations.boneMatrixArraySize, 8);
    std::vector<ProgramBones> atDraw;
    GlCallRecording recording;
    recording.beforeDrawElements = [&] { atDraw.push_back(readBones(shader.getProgram(), 8)); };
    LogCapture log;
    drawWith(&shader);

    ASSERT_EQ(atDraw.size(), 2u);
    for (int k = 0; k < 8; ++k) {
        expectEntry(atDraw[0].matrices[k], palettes.matrix(0, k), "bone " + std::to_string(k));
    }
    // The fixture's TearDown checks that GL raised no error for the longer upload. What the
    // vertices bound to bones 8 and up read is undefined: said once for the shape, not again
    // for its second batch nor its next draw.
    drawWith(&shader);
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{LogCapture::kWarn, "BonesGeometryBuffers",
                                     "a bone batch of 12 bones is drawn by a shader state whose "
                                     "palette holds 8: its vertices bound to the bones past that "
                                     "are misplaced"}}));
}

// ---------------------------------------------------------------- refusals

using Refusals = SkinnedGLTest;

TEST_F(Refusals, NoShaderStateIsLoggedUnderTheBonesTagAndNothingDrawn) {
    SkinnedMesh mesh(8);
    hundredFaces(mesh, GL_UNSIGNED_SHORT);
    geometry.setInterleavedBuffer(&mesh.loader);
    geometry.setLive(true);
    Palettes palettes(2, 8);
    palettes.install(shape);
    LogCapture log;
    GlCallRecording recording;
    geometry.draw(&shape, &camera, 0);
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "BonesGeometryBuffers",
                                                  "Shader state = NULL"}}));
    EXPECT_TRUE(recording.calls().empty());
}

TEST_F(Refusals, GeometryThatIsNotLiveDrawsNoBatch) {
    SkinnedMesh mesh(8);
    hundredFaces(mesh, GL_UNSIGNED_SHORT);
    geometry.setInterleavedBuffer(&mesh.loader);
    Palettes palettes(2, 8);
    palettes.install(shape);
    ShaderState& shader = skinShader(kSkinFlags);
    LogCapture log;
    GlCallRecording recording;
    drawWith(&shader);
    EXPECT_TRUE(log.contains("BonesGeometryBuffers", "Geometry is not live"));
    EXPECT_TRUE(recording.draws().empty());
    EXPECT_TRUE(recording.named("glEnableVertexAttribArray").empty());
}

// ---------------------------------------------------------------- frames

// Two unit squares side by side, red on the left (x -1..0), green on the right (x 0..1), both
// y -0.5..0.5. Batch 0 is the left square with a palette of bone A; batch 1 the right square
// with a palette of bones A and B, its vertices bound wholly to B (palette index 1).
void twoSquares(SkinnedMesh& mesh, GLenum type) {
    const std::array<float, 4> red = {1, 0, 0, 1};
    const std::array<float, 4> green = {0, 1, 0, 1};
    const float corners[4][2] = {{0, -0.5f}, {1, -0.5f}, {1, 0.5f}, {0, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        mesh.vertex(i, corners[i][0] - 1, corners[i][1], red, {0, 1}, {1, 0});
        mesh.vertex(4 + i, corners[i][0], corners[i][1], green, {0, 1}, {0, 1});
    }
    mesh.indices({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, type, {12});
    mesh.batches({1, 2}, {0, 2}, 4);
}

struct FrameCase {
    const char* name;
    GLenum indexType;
    long flags;
    bool palettes;
    bool follows;  // the green square follows bone B
};

class Frames : public SkinnedGLTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    using Pixel = std::array<unsigned char, 4>;
    struct Pixels {
        std::vector<Pixel> left, rightHome, rightRaised;
    };
    Pixels renderPose(ShaderState& shader) {
        camera.preDraw(nullptr);
        drawWith(&shader);
        camera.postDraw(nullptr);
        // Pixel = 16 x unit + 32: the left square spans x 16..31, the right one x 32..47, and
        // both y 24..39; raised by one unit the right one spans y 40..55. One probe inside each
        // triangle of a square, so that a batch drawn from the wrong indices shows.
        auto read = [](std::initializer_list<std::pair<int, int>> probes) {
            std::vector<Pixel> out;
            for (const auto& at : probes) {
                Pixel pixel{};
                glReadPixels(at.first, at.second, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
                out.push_back(pixel);
            }
            return out;
        };
        return {read({{28, 28}, {20, 36}}), read({{44, 28}, {36, 36}}), read({{44, 44}, {36, 52}})};
    }
};

// The shader's colour is the vertex colour (the normal palette adds at most 0.0003).
const std::vector<std::array<unsigned char, 4>> kRed(2, {255, 0, 0, 255});
const std::vector<std::array<unsigned char, 4>> kGreen(2, {0, 255, 0, 255});
const std::vector<std::array<unsigned char, 4>> kClear(2, {0, 0, 0, 255});

TEST_P(Frames, TheMeshFollowsItsBonesBetweenTwoPoses) {
    const FrameCase& c = GetParam();
    SkinnedMesh mesh(8);
    twoSquares(mesh, c.indexType);
    geometry.setInterleavedBuffer(&mesh.loader);
    geometry.setLive(true);
    Palettes palettes(2, 8);
    if (c.palettes) palettes.install(shape);
    ShaderState& shader = skinShader(c.flags);
    target.setClearColor(0, 0, 0, 1);

    // Pose 0: both bones at rest.
    const Pixels rest = renderPose(shader);
    EXPECT_EQ(rest.left, kRed);
    EXPECT_EQ(rest.rightHome, kGreen);
    EXPECT_EQ(rest.rightRaised, kClear);

    // Pose 1: bone B one unit up; only batch 1's palette holds it.
    matrix4x4 up;
    MatrixTranslationF(up, 0, 1, 0);
    palettes.set(1, 1, up);
    const Pixels raised = renderPose(shader);
    EXPECT_EQ(raised.left, kRed);
    EXPECT_EQ(raised.rightHome, c.follows ? kClear : kGreen);
    EXPECT_EQ(raised.rightRaised, c.follows ? kGreen : kClear);
}

INSTANTIATE_TEST_SUITE_P(
    Poses, Frames,
    ::testing::Values(FrameCase{"SixteenBit", GL_UNSIGNED_SHORT, kSkinFlags, true, true},
                      FrameCase{"ThirtyTwoBit", GL_UNSIGNED_INT, kSkinFlags, true, true},
                      FrameCase{"ShaderWithoutBonesDrawsUnskinned", GL_UNSIGNED_SHORT,
                                CUSTOM_COLORS | CUSTOM_LIGHTING, true, false},
                      FrameCase{"ShapeWithoutPalettesDrawsUnskinned", GL_UNSIGNED_SHORT, kSkinFlags,
                                false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
