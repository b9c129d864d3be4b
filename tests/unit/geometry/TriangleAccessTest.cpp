// Picking on interleaved geometry and the shared ray-triangle test (no GL: picking reads the
// client-side data only):
//  - the generated quad: hit point, texture coordinate and t, in front of and behind the origin;
//  - the first triangle in list order wins on a shared edge; edges and corners are hits;
//  - misses: outside, parallel, a determinant below the threshold; culling of back faces;
//  - triangle counts per mode and strip, line and point modes never hit;
//  - 16- and 32-bit indices read unsigned; indices past the vertex data leave their triangle out;
//  - new data rebuilds the list.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/RayTriangle.h"
#include "mesh/InterleavedGeometryBuffers.h"

namespace {

constexpr int kFloats = InterleavedGeometryBuffers::kDefaultFloatsPerVertex;

// Vertices in the default layout with only position and texture coordinate filled in.
struct Vertex {
    float x, y, z, u, v;
};

std::vector<float> interleave(const std::vector<Vertex>& vertices) {
    std::vector<float> data(vertices.size() * kFloats, 0.0f);
    for (size_t i = 0; i < vertices.size(); ++i) {
        float* f = &data[i * kFloats];
        f[0] = vertices[i].x;
        f[1] = vertices[i].y;
        f[2] = vertices[i].z;
        f[10] = vertices[i].u;
        f[11] = vertices[i].v;
    }
    return data;
}

// One strip handed over the way the managed side does: malloc'ed arrays, owned by the geometry.
template <class Index>
void setOneStrip(InterleavedGeometryBuffers& g, GLenum mode, std::vector<float>& data,
                 std::vector<Index>& indices, GLenum type) {
    void** pointers = static_cast<void**>(std::malloc(sizeof(void*)));
    int* counts = static_cast<int*>(std::malloc(sizeof(int)));
    pointers[0] = indices.data();
    counts[0] = static_cast<int>(indices.size());
    g.setInterleavedIndexedBuffer(mode, data.data(), static_cast<int>(data.size() / kFloats),
                                  pointers, 1, counts, type);
}

const vector3 kDown{0, 0, -1};

// ---------------------------------------------------------------- the quad

struct QuadRay {
    const char* name;
    vector3 origin;
    float t;
};

class QuadPick : public ::testing::TestWithParam<QuadRay> {};

TEST_P(QuadPick, ReportsPointTextureCoordinateAndT) {
    InterleavedGeometryBuffers quad;
    quad.setQuadGeom(2, 2, 0, 0, 1, 1, 0, 0, 0, 0);
    float uvt[3] = {};
    float point[3] = {};
    ASSERT_TRUE(quad.intersect(GetParam().origin, kDown, uvt, point));
    EXPECT_FLOAT_EQ(point[0], 0.5f);
    EXPECT_FLOAT_EQ(point[1], 0.5f);
    EXPECT_FLOAT_EQ(point[2], 0.0f);
    // u runs left to right over 0..1, v top to bottom: (0.5, 0.5) is 3/4 across, 1/4 down.
    EXPECT_FLOAT_EQ(uvt[0], 0.75f);
    EXPECT_FLOAT_EQ(uvt[1], 0.25f);
    EXPECT_FLOAT_EQ(uvt[2], GetParam().t);
    EXPECT_EQ(quad.getNumTriangles(), 2);
}

INSTANTIATE_TEST_SUITE_P(Rays, QuadPick,
                         ::testing::Values(QuadRay{"InFront", {0.5f, 0.5f, 5}, 5.0f},
                                           QuadRay{"BehindTheOrigin", {0.5f, 0.5f, -5}, -5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuadPick, NullOutputsAreAllowedAndMissesLeaveOutputsAlone) {
    InterleavedGeometryBuffers quad;
    quad.setQuadGeom(2, 2, 0, 0, 1, 1, 0, 0, 0, 0);
    EXPECT_TRUE(quad.intersect({0.5f, 0.5f, 5}, kDown, nullptr, nullptr));
    float uvt[3] = {7, 7, 7};
    float point[3] = {7, 7, 7};
    EXPECT_FALSE(quad.intersect({1.5f, 0.5f, 5}, kDown, uvt, point));
    EXPECT_FALSE(quad.intersect({0, 0, 5}, {1, 0, 0}, uvt, point));  // parallel to the quad
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(uvt[i], 7.0f);
        EXPECT_EQ(point[i], 7.0f);
    }
}

TEST(QuadPick, NewDataRebuildsTheList) {
    InterleavedGeometryBuffers g;
    g.setQuadGeom(2, 2, 0, 0, 1, 1, 0, 0, 0, 0);
    float uvt[3];
    ASSERT_TRUE(g.intersect({0.5f, 0.5f, 5}, kDown, uvt, nullptr));
    g.setQuadGeom(4, 4, 0, 0, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(g.getTriangles(), nullptr);
    ASSERT_TRUE(g.intersect({1.5f, 1.5f, 5}, kDown, uvt, nullptr));
    EXPECT_FLOAT_EQ(uvt[0], 0.875f);
    EXPECT_FLOAT_EQ(uvt[1], 0.125f);

    std::vector<float> line = interleave({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}});
    g.setInterleavedBuffer(GL_LINES, line.data(), 2);
    EXPECT_FALSE(g.intersect({1.5f, 1.5f, 5}, kDown, uvt, nullptr));
}

// ---------------------------------------------------------------- list order, edges

// Two triangles sharing the edge from (0, 0) to (1, 1), each with its own texture coordinates
// there, so the reported coordinate tells which one was taken.
TEST(TriangleList, FirstTriangleInListOrderWinsOnASharedEdge) {
    const std::vector<Vertex> lower = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}};
    const std::vector<Vertex> upper = {{0, 0, 0, 1, 1}, {1, 1, 0, 1, 1}, {0, 1, 0, 1, 1}};
    for (bool lowerFirst : {true, false}) {
        std::vector<Vertex> both = lowerFirst ? lower : upper;
        const std::vector<Vertex>& second = lowerFirst ? upper : lower;
        both.insert(both.end(), second.begin(), second.end());
        std::vector<float> data = interleave(both);
        InterleavedGeometryBuffers g;
        g.setInterleavedBuffer(GL_TRIANGLES, data.data(), 6);
        float uvt[3];
        float point[3];
        ASSERT_TRUE(g.intersect({0.5f, 0.5f, 1}, kDown, uvt, point)) << lowerFirst;
        EXPECT_FLOAT_EQ(uvt[0], lowerFirst ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(point[0], 0.5f);
        EXPECT_FLOAT_EQ(point[1], 0.5f);
        // A corner is a hit as well.
        EXPECT_TRUE(g.intersect({1, 0, 1}, kDown, uvt, point));
    }
}

// ---------------------------------------------------------------- the test itself

struct RayCase {
    const char* name;
    float triangle[9];
    bool cull;
    bool hit;
};

class RayTriangle : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayTriangle, HitOrMiss) {
    const RayCase& c = GetParam();
    float list[kTriangleRecordFloats] = {};
    for (int v = 0; v < 3; ++v) std::memcpy(list + v * kVertexRecordFloats, c.triangle + 3 * v, 12);
    float result[3];
    EXPECT_EQ(intersect({0.0001f, 0.0001f, 1}, kDown, list, 0, 5, 10, result, c.cull), c.hit);
}

// Legs of 0.0005 give a determinant of 2.5e-7 for a unit ray: below 1e-6, so never hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayTriangle,
    ::testing::Values(
        RayCase{"FrontFace", {0, 0, 0, 1, 0, 0, 0, 1, 0}, false, true},
        RayCase{"FrontFaceCulled", {0, 0, 0, 1, 0, 0, 0, 1, 0}, true, true},
        RayCase{"BackFace", {0, 0, 0, 0, 1, 0, 1, 0, 0}, false, true},
        RayCase{"BackFaceCulled", {0, 0, 0, 0, 1, 0, 1, 0, 0}, true, false},
        RayCase{"TinyDeterminant", {0, 0, 0, 0.0005f, 0, 0, 0, 0.0005f, 0}, false, false},
        RayCase{"TinyDeterminantCulled", {0, 0, 0, 0.0005f, 0, 0, 0, 0.0005f, 0}, true, false},
        RayCase{"EdgeOnToTheRay", {0, 0, 0, 0, 0, -1, 1, 0, -1}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RayTriangle, CulledAndUnculledAgreeOnAFrontFace) {
    const float list[kTriangleRecordFloats] = {-1, -1, 0, 0, 0, 3, -1, 0, 0, 0, -1, 3, 0, 0, 0};
    float culled[3];
    float plain[3];
    ASSERT_TRUE(intersect({0, 0, 2}, kDown, list, 0, 5, 10, culled, true));
    ASSERT_TRUE(intersect({0, 0, 2}, kDown, list, 0, 5, 10, plain, false));
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(culled[i], plain[i]);
    EXPECT_FLOAT_EQ(plain[0], 0.25f);
    EXPECT_FLOAT_EQ(plain[1], 0.25f);
    EXPECT_FLOAT_EQ(plain[2], 2.0f);
}

// ---------------------------------------------------------------- counts per mode

struct CountCase {
    const char* name;
    GLenum mode;
    int vertices;
    int triangles;
};

class TriangleCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(TriangleCount, NonIndexed) {
    const CountCase& c = GetParam();
    // A ladder in z = 0: vertex i at x = -1 or 1, y = i / 2 - 1. Its first triangle, the same
    // for both modes, lies under the ray.
    std::vector<Vertex> vertices;
    for (int i = 0; i < c.vertices; ++i) {
        vertices.push_back({i % 2 == 0 ? -1.0f : 1.0f, static_cast<float>(i / 2) - 1.0f, 0, 0, 0});
    }
    std::vector<float> data = interleave(vertices);
    InterleavedGeometryBuffers g;
    g.setInterleavedBuffer(c.mode, data.data(), c.vertices);
    const bool hit = g.intersect({-0.5f, -0.75f, 1}, kDown, nullptr, nullptr);
    EXPECT_EQ(g.getNumTriangles(), c.triangles);
    EXPECT_EQ(hit, c.triangles > 0);
    if (c.triangles == 0) {
        EXPECT_EQ(g.getTriangles(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TriangleCount,
                         ::testing::Values(CountCase{"StripOf5", GL_TRIANGLE_STRIP, 5, 3},
                                           CountCase{"StripOf2", GL_TRIANGLE_STRIP, 2, 0},
                                           CountCase{"ListOf12", GL_TRIANGLES, 12, 4},
                                           CountCase{"ListOf13", GL_TRIANGLES, 13, 4},
                                           CountCase{"Lines", GL_LINES, 12, 0},
                                           CountCase{"LineStrip", GL_LINE_STRIP, 12, 0},
                                           CountCase{"Points", GL_POINTS, 12, 0},
                                           CountCase{"UnknownMode", 0xFFFFFFFFu, 12, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TriangleCount, StripsAddUpAndAreListedInOrder) {
    // Strip 0 is a unit square at x 0..1, strip 1 the same square moved to x 2..3.
    std::vector<float> data = interleave({{0, 0, 0, 0, 0},
                                          {1, 0, 0, 0, 0},
                                          {0, 1, 0, 0, 0},
                                          {1, 1, 0, 0, 0},
                                          {2, 0, 0, 1, 1},
                                          {3, 0, 0, 1, 1},
                                          {2, 1, 0, 1, 1},
                                          {3, 1, 0, 1, 1}});
    std::vector<uint16_t> first = {0, 1, 2, 3};
    std::vector<uint16_t> second = {4, 5, 6, 7, 7};
    void** pointers = static_cast<void**>(std::malloc(2 * sizeof(void*)));
    int* counts = static_cast<int*>(std::malloc(2 * sizeof(int)));
    pointers[0] = first.data();
    pointers[1] = second.data();
    counts[0] = 4;
    counts[1] = 5;
    InterleavedGeometryBuffers g;
    g.setInterleavedIndexedBuffer(GL_TRIANGLE_STRIP, data.data(), 8, pointers, 2, counts,
                                  GL_UNSIGNED_SHORT);
    float uvt[3];
    ASSERT_TRUE(g.intersect({2.5f, 0.5f, 1}, kDown, uvt, nullptr));
    EXPECT_EQ(g.getNumTriangles(), 2 + 3);
    EXPECT_FLOAT_EQ(uvt[0], 1.0f);
    // The second record is strip 0's odd triangle, its first two vertices swapped as GL
    // does: vertices 2, 1, 3, at y = 1, 0, 1.
    const float* odd = g.getTriangles() + kTriangleRecordFloats;
    EXPECT_FLOAT_EQ(odd[1], 1.0f);
    EXPECT_FLOAT_EQ(odd[kVertexRecordFloats + 1], 0.0f);
    EXPECT_FLOAT_EQ(odd[2 * kVertexRecordFloats], 1.0f);
    // The third record is strip 1's first triangle: vertices 4, 5, 6.
    EXPECT_FLOAT_EQ(g.getTriangles()[2 * kTriangleRecordFloats], 2.0f);
    EXPECT_FLOAT_EQ(g.getTriangles()[2 * kTriangleRecordFloats + kVertexRecordFloats], 3.0f);
}

// ---------------------------------------------------------------- index values

// Vertices 40000..40002 form the only triangle under the ray; an index read as signed would
// point before the data.
template <class Index>
void expectsHighIndicesUnsigned(GLenum type) {
    std::vector<Vertex> vertices(40003, Vertex{5, 5, 5, 0, 0});
    vertices[40000] = {-1, -1, 0, 0.25f, 0.5f};
    vertices[40001] = {1, -1, 0, 0.25f, 0.5f};
    vertices[40002] = {0, 1, 0, 0.25f, 0.5f};
    std::vector<float> data = interleave(vertices);
    std::vector<Index> indices = {40000, 40001, 40002};
    InterleavedGeometryBuffers g;
    setOneStrip(g, GL_TRIANGLES, data, indices, type);
    EXPECT_EQ(g.getIndex(0, 0), 40000 * kFloats);
    float uvt[3];
    ASSERT_TRUE(g.intersect({0, 0, 1}, kDown, uvt, nullptr));
    EXPECT_FLOAT_EQ(uvt[0], 0.25f);
    EXPECT_FLOAT_EQ(uvt[1], 0.5f);
}

TEST(IndexValues, SixteenBitIndicesAreUnsigned) {
    expectsHighIndicesUnsigned<uint16_t>(GL_UNSIGNED_SHORT);
}

TEST(IndexValues, ThirtyTwoBitIndicesAreUnsigned) {
    expectsHighIndicesUnsigned<uint32_t>(GL_UNSIGNED_INT);
}

TEST(IndexValues, TrianglesNamingVerticesPastTheDataAreLeftOut) {
    std::vector<float> data = interleave({{-1, -1, 0, 0, 0}, {1, -1, 0, 0, 0}, {0, 1, 0, 0, 0}});
    // The first triangle reaches vertex 3 of 3, the second vertex 2^32 - 1; the third is sound.
    std::vector<uint32_t> indices = {0, 1, 3, 0, 0xFFFFFFFFu, 2, 0, 1, 2};
    InterleavedGeometryBuffers g;
    setOneStrip(g, GL_TRIANGLES, data, indices, GL_UNSIGNED_INT);
    EXPECT_EQ(g.getIndex(0, 2), -1);
    EXPECT_TRUE(g.intersect({0, 0, 1}, kDown, nullptr, nullptr));
    EXPECT_EQ(g.getNumTriangles(), 1);
}

TEST(IndexValues, OtherIndexTypesReadVertexZero) {
    std::vector<float> data = interleave({{-1, -1, 0, 0, 0}, {1, -1, 0, 0, 0}, {0, 1, 0, 0, 0}});
    std::vector<uint8_t> indices = {0, 1, 2};
    InterleavedGeometryBuffers g;
    setOneStrip(g, GL_TRIANGLES, data, indices, GL_UNSIGNED_BYTE);
    EXPECT_EQ(g.getIndex(0, 2), 0);
    // All three corners are vertex 0: a degenerate triangle nothing hits.
    EXPECT_FALSE(g.intersect({0, 0, 1}, kDown, nullptr, nullptr));
    EXPECT_EQ(g.getNumTriangles(), 1);
}

TEST(IndexValues, NoVertexDataNeverHits) {
    InterleavedGeometryBuffers g;
    EXPECT_FALSE(g.intersect({0, 0, 1}, kDown, nullptr, nullptr));
    g.setInterleavedBuffer(GL_TRIANGLES, nullptr, 3);
    EXPECT_FALSE(g.intersect({0, 0, 1}, kDown, nullptr, nullptr));
    EXPECT_EQ(g.getNumTriangles(), 0);
}

}  // namespace
