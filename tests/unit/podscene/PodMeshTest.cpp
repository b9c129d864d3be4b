// PodMesh as the mesh source of interleaved geometry:
// - every loader answer for the showcase meshes: interleaved data used in place, own channels
//   copied, strips and 32-bit indices, bone batches;
// - layouts drawn in place or copied (own channels, fixed point, missing alpha, the position
//   not first), attributes of types the geometry cannot read left out, bone data of either kind;
// - index data of an unsupported type, indices spaced wider than their type, positions that
//   cannot be drawn at all.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "PodSceneFixture.h"
#include "pod/PodMesh.h"
#include "support/LogCapture.h"

using namespace podscenetest;
using testsupport::LogCapture;

namespace {

// Vertex attribute pointers are byte offsets into the interleaved buffer, not addresses, so the
// tests compare them as integers. An absent attribute also answers 0, the same value as an
// attribute at the start of the vertex.
uintptr_t value(void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

// One row of expected answers. Rows are filled by position and many neighbouring fields are
// integers, so adding or moving a field shifts values in each row without a compile error.
struct LoaderCase {
    const char* name;
    int mesh;
    bool copy;
    unsigned int indexType;
    int indexStride, vertices;
    std::vector<int> strips;  // getStripSize of each strip (one entry for a triangle list)
    int vertexStride, indices;
    unsigned int mode;
    // Byte offsets within a vertex. The position is at 0 in each row; for the others, 0 means that
    // the mesh has no such attribute.
    uintptr_t position, normal, tangent, binormal, uv, color;
    // The number of bone batches, then how many bone indices and weights each vertex carries.
    int batches, boneIndices, boneWeights;
    uintptr_t boneIndexPtr, boneWeightPtr;
};

class PodMeshLoaderTest : public ::testing::TestWithParam<LoaderCase> {
protected:
    void SetUp() override { scene = loadShowcase(); }
    std::unique_ptr<PodScene> scene;
};

TEST_P(PodMeshLoaderTest, AnswersFromTheMesh) {
    const LoaderCase& c = GetParam();
    PodMesh& mesh = *scene->getMesh(c.mesh);
    const PodMeshData& data = scene->getModel()->meshes[c.mesh];
    EXPECT_EQ(mesh.hasVertexCopy(), c.copy);
    // Without a copy, the mesh must hand out the model's own vertex array, so the pointers are
    // equal. With a copy, the buffer belongs to the mesh, and its contents are checked in
    // PodMeshCopy.
    if (!c.copy) {
        EXPECT_EQ(mesh.getInterleavedBuffer(), data.interleaved);
    }
    // The showcase's indices are tightly packed, so even the mesh with copied vertices uses the
    // model's index data in place.
    EXPECT_EQ(mesh.getIndexBuffer(), data.faces.data);
    EXPECT_EQ(mesh.getIndexDataType(), c.indexType);
    EXPECT_EQ(mesh.getIndexStride(), c.indexStride);
    EXPECT_EQ(mesh.getNumVertices(), c.vertices);
    // A triangle list reports no strips, yet getStripSize(0) still gives its index count, such as
    // 6 for the quad. The strip mesh reports two strips of 4 and 3 indices, which add up to its 7
    // indices.
    EXPECT_EQ(mesh.getNumStrips(), c.strips.size() > 1 ? int(c.strips.size()) : 0);
    for (size_t i = 0; i < c.strips.size(); ++i) EXPECT_EQ(mesh.getStripSize(int(i)), c.strips[i]);
    EXPECT_EQ(mesh.getVertexStride(), c.vertexStride);
    EXPECT_EQ(mesh.getNumIndices(), c.indices);
    EXPECT_EQ(mesh.getMode(), c.mode);
    EXPECT_EQ(value(mesh.getVertexPtr()), c.position);
    EXPECT_EQ(value(mesh.getNormalPtr()), c.normal);
    EXPECT_EQ(value(mesh.getTangentPtr()), c.tangent);
    EXPECT_EQ(value(mesh.getBinormalPtr()), c.binormal);
    EXPECT_EQ(value(mesh.getUVPtr()), c.uv);
    EXPECT_EQ(value(mesh.getColorPtr()), c.color);
    EXPECT_EQ(mesh.getBoneCount(), c.batches);
    EXPECT_EQ(mesh.getBoneIdx(), c.boneIndices);
    EXPECT_EQ(mesh.getBoneWeight(), c.boneWeights);
    EXPECT_EQ(value(mesh.getBoneIdxPtr()), c.boneIndexPtr);
    EXPECT_EQ(value(mesh.getBoneWeightPtr()), c.boneWeightPtr);
    EXPECT_EQ(mesh.getMeshNumFaces(), int(data.numFaces));
    // The batch tables are passed on as the model's own pointers, not copied.
    EXPECT_EQ(mesh.getBatchesPtr(), data.batchBoneCounts);
    EXPECT_EQ(mesh.getBatchTriangleArrayPtr(), data.batchOffsets);
    // Bone data lies inside the same interleaved vertex, so its stride is the vertex stride.
    if (c.batches > 0) {
        EXPECT_EQ(mesh.getBoneIdxStride(), c.vertexStride);
        EXPECT_EQ(mesh.getBoneWeightStride(), c.vertexStride);
    }
}

// The offsets follow from the attribute sizes. Quad: position 0, normal 12, uv 24, colour 32, and
// four colour floats end it at 48. Strips: the copy holds position 0, normal 12 and colour 24,
// ending at 40. Skinned: position 0, normal 12, two index bytes at 24, then two weight floats at
// 28, ending at 36; the two bytes between indices and weights keep the floats aligned to 4.
INSTANTIATE_TEST_SUITE_P(
    Showcase, PodMeshLoaderTest,
    ::testing::Values(LoaderCase{"InterleavedQuad",
                                 0,
                                 false,
                                 GL_UNSIGNED_SHORT,
                                 2,
                                 4,
                                 {6},
                                 48,
                                 6,
                                 GL_TRIANGLES,
                                 0,
                                 12,
                                 0,
                                 0,
                                 24,
                                 32,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0},
                      // Own channels: copied as position, fixed-point normal converted, colour
                      // given alpha; the normalised-short uvs are left out.
                      LoaderCase{"OwnChannelStrips",
                                 1,
                                 true,
                                 GL_UNSIGNED_INT,
                                 4,
                                 5,
                                 {4, 3},
                                 40,
                                 7,
                                 GL_TRIANGLE_STRIP,
                                 0,
                                 12,
                                 0,
                                 0,
                                 0,
                                 24,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0},
                      LoaderCase{"SkinnedBatches",
                                 2,
                                 false,
                                 GL_UNSIGNED_SHORT,
                                 2,
                                 8,
                                 {18},
                                 36,
                                 18,
                                 GL_TRIANGLES,
                                 0,
                                 12,
                                 0,
                                 0,
                                 0,
                                 0,
                                 2,
                                 2,
                                 2,
                                 24,
                                 28}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the values in the copy, where the loader test checks its layout: ten floats a vertex,
// with the position at float 0, the normal at 3 and the colour at 6.
TEST(PodMeshCopy, OwnChannelsAreConvertedToFloats) {
    std::unique_ptr<PodScene> scene = loadShowcase();
    PodMesh& mesh = *scene->getMesh(1);
    const float* vertices = static_cast<const float*>(mesh.getInterleavedBuffer());
    ASSERT_NE(vertices, nullptr);
    for (int v = 0; v < 5; ++v) {
        const float* p = vertices + 10 * v;
        // Vertex 3, for example, is position (3, 9, 0.25), normal (0, 1, 0.75) and colour (0.75,
        // 0.5, 1) with an alpha of 1 added by the copy. The normals are quarters, which fixed
        // point holds exactly, so the comparison needs no tolerance.
        const float expected[10] = {float(v), float(v * v), 0.25f, 0, 1,
                                    v / 4.0f, 0.25f * v,    0.5f,  1, 1};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(p[i], expected[i]) << "vertex " << v << " float " << i;
    }
}

// Three vertices; vertex v stands at (v, 2v, 3v).
struct MeshCase {
    const char* name;
    // Fills in the vertex channels of a mesh whose vertex count is already 3. The test adds the
    // faces, and the batch tables where there is bone data.
    void (*fill)(PodMeshData&);
    bool copy;
    int stride;
    uintptr_t position, normal, uv, color;
    int boneIndices, boneWeights;
    uintptr_t boneIndexPtr, boneWeightPtr;
};

// Stores the floats in an array made by carray and returns it as bytes, the form in which a
// channel with its own data holds its pointer.
unsigned char* bytesOf(std::vector<float> values) {
    return reinterpret_cast<unsigned char*>(carray(values));
}

// An interleaved vertex array of `size` bytes a vertex with the position at `at`.
unsigned char* interleaved(unsigned int size, unsigned int at, bool fixed = false) {
    // The zero fill matters: attributes declared in the same vertex but not written here read as
    // zeros, not as leftover memory.
    unsigned char* bytes = static_cast<unsigned char*>(std::calloc(3, size));
    for (int v = 0; v < 3; ++v) {
        for (int k = 0; k < 3; ++k) {
            const float f = float(v * (k + 1));
            // Fixed point has 16 fraction bits, so one unit is 65536. The y of vertex 1 is 2 and
            // is stored as 131072.
            const int32_t x = static_cast<int32_t>(f * 65536);
            // Both forms take 4 bytes, so one copy serves either. The cast gives the two branches
            // of the conditional a common pointer type.
            std::memcpy(bytes + v * size + at + 4 * k, fixed ? static_cast<const void*>(&x) : &f,
                        4);
        }
    }
    return bytes;
}

void interleavedFloats(PodMeshData& m) {
    // The 32 bytes are three position floats, three normal floats and two uv floats. With an
    // interleaved array present, a channel's data field holds a byte offset, which is what
    // offset() produces.
    m.interleaved = interleaved(32, 0);
    m.positions = {POD_TYPE_FLOAT, 3, 32, offset(0)};
    m.normals = {POD_TYPE_FLOAT, 3, 32, offset(12)};
    m.numUvSets = 1;
    m.uvs = carray<PodChannel>({{POD_TYPE_FLOAT, 2, 32, offset(24)}});
}

void ownChannels(PodMeshData& m) {
    // No interleaved array is set, so the data fields are real addresses of separate arrays. The
    // mesh has to weave them into one vertex of 12 + 12 = 24 bytes.
    m.positions = {POD_TYPE_FLOAT, 3, 12, bytesOf({0, 0, 0, 1, 2, 3, 2, 4, 6})};
    m.normals = {POD_TYPE_FLOAT, 3, 12, bytesOf({0, 0, 1, 0, 0, 1, 0, 0, 1})};
}

void fixedPositions(PodMeshData& m) {
    m.interleaved = interleaved(12, 0, true);
    // Fixed-point positions must be turned into floats, which forces a copy. Both types take 4
    // bytes, so the stride stays 12.
    m.positions = {POD_TYPE_FIXED, 3, 12, offset(0)};
}

void colourWithoutAlpha(PodMeshData& m) {
    m.interleaved = interleaved(24, 0);
    m.positions = {POD_TYPE_FLOAT, 3, 24, offset(0)};
    // Three colour floats end the source vertex at 24 bytes. The geometry reads four, so the copy
    // adds alpha and grows to 28, with the colour still at 12.
    m.colors = {POD_TYPE_FLOAT, 3, 24, offset(12)};
}

void positionNotFirst(PodMeshData& m) {
    m.interleaved = interleaved(20, 8);
    // Here the uvs come first and the position sits at byte 8. The copy moves the position to 0
    // and the uvs to 12; the size stays 20.
    m.positions = {POD_TYPE_FLOAT, 3, 20, offset(8)};
    m.numUvSets = 1;
    m.uvs = carray<PodChannel>({{POD_TYPE_FLOAT, 2, 20, offset(0)}});
}

void unreadableUvs(PodMeshData& m) {
    m.interleaved = interleaved(16, 0);
    m.positions = {POD_TYPE_FLOAT, 3, 16, offset(0)};
    m.numUvSets = 1;
    // Uvs stored as shorts are left out and answer offset 0. Dropping an attribute is no reason to
    // copy, so the vertex keeps its 16 bytes and is used in place.
    m.uvs = carray<PodChannel>({{POD_TYPE_SHORT, 2, 16, offset(12)}});
}

void skinnedOwnChannels(PodMeshData& m) {
    m.positions = {POD_TYPE_FLOAT, 3, 12, bytesOf({0, 0, 0, 1, 2, 3, 2, 4, 6})};
    // Two index bytes for each vertex: (0, 1), (1, 2) and (2, 0).
    m.boneIndices = {POD_TYPE_UNSIGNED_BYTE, 2, 2,
                     reinterpret_cast<unsigned char*>(carray<uint8_t>({0, 1, 1, 2, 2, 0}))};
    // Fixed-point weights, two a vertex, which add up to 65536, or one. Vertex 1 has 32768 twice,
    // which is 0.5 and 0.5; vertex 2 has 0.25 and 0.75.
    m.boneWeights = {
        POD_TYPE_FIXED, 2, 8,
        reinterpret_cast<unsigned char*>(carray<int32_t>({65536, 0, 32768, 32768, 16384, 49152}))};
}

void unusableBoneIndices(PodMeshData& m) {
    m.interleaved = interleaved(24, 0);
    m.positions = {POD_TYPE_FLOAT, 3, 24, offset(0)};
    // Indices stored as shorts cannot be used. The float weights that follow could be read, but
    // they mean nothing without indices, so the case expects both counts to be 0.
    m.boneIndices = {POD_TYPE_SHORT, 2, 24, offset(12)};
    m.boneWeights = {POD_TYPE_FLOAT, 2, 24, offset(16)};
}

class PodMeshLayoutTest : public ::testing::TestWithParam<MeshCase> {};

// Runs each layout through one triangle of three vertices. It checks the offsets the mesh reports
// and then reads a position through them, so an offset that does not fit the buffer's contents
// fails too.
TEST_P(PodMeshLayoutTest, DrawnInPlaceOrCopied) {
    const MeshCase& c = GetParam();
    OwnedScene owned;
    makeBareScene(owned.s, 0, 1, 1);
    PodMeshData& data = owned.s.meshes[0];
    data.numVertices = 3;
    data.numFaces = 1;
    data.faces = {POD_TYPE_UNSIGNED_SHORT, 1, 2,
                  reinterpret_cast<unsigned char*>(carray<uint16_t>({0, 1, 2}))};
    c.fill(data);
    // The second condition brings in the case with unusable indices: its expected count is 0, but
    // its source does have bone data and so gets a batch table like the other skinned case.
    if (c.boneIndices > 0 || data.boneIndices.n > 0) {
        data.numBatches = 1;
        data.maxBonesPerBatch = 3;
        data.batchBones = carray<int>({0, 0, 0});
        data.batchBoneCounts = carray<int>({1});
        data.batchOffsets = carray<int>({0});
    }
    // Through the writer and the reader, so that the layout is one a real file can have.
    std::unique_ptr<PodScene> scene = loadScene(writeScene(owned.s));
    ASSERT_TRUE(scene->isLoaded());
    PodMesh& mesh = *scene->getMesh(0);
    EXPECT_EQ(mesh.hasVertexCopy(), c.copy);
    EXPECT_EQ(mesh.getVertexStride(), c.stride);
    EXPECT_EQ(value(mesh.getVertexPtr()), c.position);
    EXPECT_EQ(value(mesh.getNormalPtr()), c.normal);
    EXPECT_EQ(value(mesh.getUVPtr()), c.uv);
    EXPECT_EQ(value(mesh.getColorPtr()), c.color);
    EXPECT_EQ(mesh.getBoneIdx(), c.boneIndices);
    EXPECT_EQ(mesh.getBoneWeight(), c.boneWeights);
    EXPECT_EQ(value(mesh.getBoneIdxPtr()), c.boneIndexPtr);
    EXPECT_EQ(value(mesh.getBoneWeightPtr()), c.boneWeightPtr);
    // Vertex 1 is used because its position (1, 2, 3) has three different non-zero values. Vertex
    // 0 is all zeros and would match the zero-filled parts of the buffer. The address is one
    // stride past the start plus the reported position offset.
    const unsigned char* vertex1 = static_cast<const unsigned char*>(mesh.getInterleavedBuffer()) +
                                   mesh.getVertexStride() + c.position;
    float position[3];
    // Copying the bytes avoids reading floats through a pointer to bytes.
    std::memcpy(position, vertex1, sizeof position);
    EXPECT_EQ(position[0], 1.0f);
    EXPECT_EQ(position[1], 2.0f);
    EXPECT_EQ(position[2], 3.0f);
}

// After the fill function, each row lists the copy flag, the stride, the offsets of position,
// normal, uv and colour, the counts of bone indices and weights, and last the offsets of those
// two, indices first.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PodMeshLayoutTest,
    ::testing::Values(
        MeshCase{"InterleavedFloatsInPlace", interleavedFloats, false, 32, 0, 12, 24, 0, 0, 0, 0,
                 0},
        MeshCase{"OwnChannelsCopied", ownChannels, true, 24, 0, 12, 0, 0, 0, 0, 0, 0},
        MeshCase{"FixedPointCopied", fixedPositions, true, 12, 0, 0, 0, 0, 0, 0, 0, 0},
        MeshCase{"ColourWithoutAlphaCopied", colourWithoutAlpha, true, 28, 0, 0, 0, 12, 0, 0, 0, 0},
        MeshCase{"PositionNotFirstCopied", positionNotFirst, true, 20, 0, 0, 12, 0, 0, 0, 0, 0},
        MeshCase{"UnreadableUvsLeftOut", unreadableUvs, false, 16, 0, 0, 0, 0, 0, 0, 0, 0},
        // Weights (two floats) after the position, the two index bytes in the next float.
        MeshCase{"SkinnedOwnChannelsCopied", skinnedOwnChannels, true, 24, 0, 0, 0, 0, 2, 2, 20,
                 12},
        MeshCase{"UnusableBoneIndicesLeaveNoBones", unusableBoneIndices, false, 24, 0, 0, 0, 0, 0,
                 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PodMeshCopy, CopiedBoneDataKeepsIndicesAndConvertsWeights) {
    OwnedScene owned;
    makeBareScene(owned.s, 0, 1, 1);
    PodMeshData& data = owned.s.meshes[0];
    data.numVertices = 3;
    skinnedOwnChannels(data);
    // The mesh is built straight on the data, without writing and reading a file. It is declared
    // after the scene that owns the data, so it is destroyed first.
    PodMesh mesh(&data);
    const unsigned char* vertices = static_cast<const unsigned char*>(mesh.getInterleavedBuffer());
    // The copied vertex is 24 bytes: position at 0, weights at 12, index bytes at 20 and two bytes
    // of padding.
    const unsigned char* v1 = vertices + 24;
    float weights[2];
    std::memcpy(weights, v1 + 12, 8);
    EXPECT_EQ(weights[0], 0.5f);
    EXPECT_EQ(weights[1], 0.5f);
    // Vertex 1 keeps its index bytes 1 and 2 unchanged, while its weights of 32768 become 0.5.
    EXPECT_EQ(v1[20], 1);
    EXPECT_EQ(v1[21], 2);
    // A colour copied without alpha is opaque.
    OwnedScene coloured;
    makeBareScene(coloured.s, 0, 1, 1);
    coloured.s.meshes[0].numVertices = 3;
    // The source colours are all zero, so the 1 found below can come only from the alpha the copy
    // adds.
    colourWithoutAlpha(coloured.s.meshes[0]);
    PodMesh colourMesh(&coloured.s.meshes[0]);
    const float* c = static_cast<const float*>(colourMesh.getInterleavedBuffer());
    EXPECT_EQ(c[7 + 6], 1.0f);  // vertex 1 (7 floats), colour at float 3, alpha its fourth
}

// The positions are drawable, so the mesh itself is valid and only its index type is at fault. The
// question about the type is then answered with 0 and one error line naming the type by number.
TEST(PodMeshIndices, AnUnsupportedIndexTypeAnswersZeroWithItsLine) {
    OwnedScene owned;
    makeBareScene(owned.s, 0, 1, 1);
    PodMeshData& data = owned.s.meshes[0];
    data.numVertices = 3;
    ownChannels(data);
    data.faces = {POD_TYPE_UNSIGNED_BYTE, 1, 1,
                  reinterpret_cast<unsigned char*>(carray<uint8_t>({0, 1, 2}))};
    PodMesh mesh(&data);
    // Starts after the mesh is built, so the single expected line must come from getIndexDataType
    // and not from the constructor.
    LogCapture log;
    EXPECT_EQ(mesh.getIndexDataType(), 0u);
    EXPECT_EQ(log.lines(),
              (std::vector<testsupport::LogLine>{
                  {LogCapture::kError, "POD", "Error in getIndexDataType, unsupported type: 10"}}));
}

// Three indices lie in 4-byte elements: (2, 1), (0, 1) and (1, 0), where the second number of each
// pair is filler. Reading them as a tight array would give 2, 1, 0; taking the first of each pair
// gives 2, 0, 1.
TEST(PodMeshIndices, IndicesSpacedWiderThanTheirTypeArePacked) {
    OwnedScene owned;
    makeBareScene(owned.s, 0, 1, 1);
    PodMeshData& data = owned.s.meshes[0];
    data.numVertices = 3;
    data.numFaces = 1;
    ownChannels(data);
    // 16-bit indices 2, 0, 1, each in a 4-byte element; the filler must not be read as indices.
    data.faces = {POD_TYPE_UNSIGNED_SHORT, 1, 4,
                  reinterpret_cast<unsigned char*>(carray<uint16_t>({2, 1, 0, 1, 1, 0}))};
    std::unique_ptr<PodScene> scene = loadScene(writeScene(owned.s));
    ASSERT_TRUE(scene->isLoaded());
    PodMesh& mesh = *scene->getMesh(0);
    EXPECT_EQ(mesh.getIndexStride(), 2);
    // Packing needs a buffer of the mesh's own, so the pointer must differ from the model's index
    // data, and the stride above is now 2, the size of the type.
    ASSERT_NE(mesh.getIndexBuffer(), scene->getModel()->meshes[0].faces.data);
    const uint16_t* indices = static_cast<const uint16_t*>(mesh.getIndexBuffer());
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 0);
    EXPECT_EQ(indices[2], 1);
}

// Without usable positions there is nothing to draw, so the mesh must answer as empty throughout.
// Even its valid triangle indices are withheld, since they would refer to vertices that do not
// exist.
TEST(PodMeshVertices, PositionsThatCannotBeDrawnLeaveAMeshWithoutVertices) {
    OwnedScene owned;
    makeBareScene(owned.s, 0, 1, 1);
    PodMeshData& data = owned.s.meshes[0];
    data.numVertices = 3;
    data.numFaces = 1;
    data.positions = {
        POD_TYPE_SHORT, 3, 6,
        reinterpret_cast<unsigned char*>(carray<int16_t>({0, 0, 0, 1, 2, 3, 2, 4, 6}))};
    data.faces = {POD_TYPE_UNSIGNED_SHORT, 1, 2,
                  reinterpret_cast<unsigned char*>(carray<uint16_t>({0, 1, 2}))};
    // Has to be in place before the mesh is built, because the constructor itself writes the line.
    LogCapture log;
    PodMesh mesh(&data);
    EXPECT_TRUE(
        log.contains("POD", "Mesh positions of type 11 cannot be drawn; the mesh has no vertices"));
    EXPECT_EQ(mesh.getInterleavedBuffer(), nullptr);
    EXPECT_EQ(mesh.getIndexBuffer(), nullptr);
    EXPECT_EQ(mesh.getNumVertices(), 0);
    EXPECT_EQ(mesh.getNumIndices(), 0);
    EXPECT_EQ(mesh.getNumStrips(), 0);
    EXPECT_EQ(mesh.getBoneCount(), 0);
    // The mode remains a valid GL value, so code that asks for it before looking at the counts
    // does not get an unknown one.
    EXPECT_EQ(mesh.getMode(), static_cast<unsigned int>(GL_TRIANGLES));
}

}  // namespace
