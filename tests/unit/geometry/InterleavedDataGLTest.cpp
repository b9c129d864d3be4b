// InterleavedGeometryBuffers' data on real GL (buffer sizes as GL reports them):
//  - a new object and the generated quad: layout, vertex values, packed colours, bound;
//  - managed float buffers: whole 12-float vertices only, 32-bit index strips, unknown modes;
//  - 16- and 32-bit (and other) index types, uploaded at their own sizes;
//  - mesh sources: one strip for a list, strips back to back, layout and bones taken over;
//    refusals (index type, non-indexed strips, tiny vertices) keep the previous data;
//  - the live cycle: upload on going live and on each setter while live, new element buffers
//    for a new strip count, no second set of names, names released when going not live;
//  - the bound of zero vertices.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "GeometryTestSupport.h"
#include "TestMeshLoader.h"
#include "bridge/Handle.h"
#include "mesh/InterleavedGeometryBuffers.h"
#include "support/LogCapture.h"

using geometrytest::bufferSize;
using geometrytest::GeometryGLTest;
using geometrytest::TestMeshLoader;
using testsupport::LogCapture;
using testsupport::LogLine;

// Builds the exported name by token pasting. The setLiveImpl and destroyImpl natives belong to
// Es2GeometryBuffers, a different prefix, so the tests spell those out in full.
#define NATIVE(name) \
    Java_com_veltrano_lumenx_renderer_nativees2_Es2InterleavedGeometryBuffers_##name

namespace {

// The default layout is 12 floats, hence the 48 bytes per vertex in the buffer sizes expected
// below.
constexpr int kFloats = InterleavedGeometryBuffers::kDefaultFloatsPerVertex;

// The cast is unchecked, so it holds only while the object's bound really is a Sphere.
Sphere& sphere(InterleavedGeometryBuffers& g) {
    return *static_cast<Sphere*>(g.getBound());
}

// Hands malloc'ed per-strip arrays over, as the managed side and the loader intake do.
void setStrips(InterleavedGeometryBuffers& g, GLenum mode, float* data, int vertices,
               const std::vector<void*>& strips, const std::vector<int>& sizes, GLenum type) {
    // The two malloc'ed arrays change hands, but the index memory that the entries point to does
    // not: the tests pass arrays from their own stack. An empty strip list still allocates one
    // element, because malloc(0) may return null.
    const size_t n = strips.size();
    void** pointers = static_cast<void**>(std::malloc(sizeof(void*) * (n ? n : 1)));
    int* counts = static_cast<int*>(std::malloc(sizeof(int) * (n ? n : 1)));
    for (size_t i = 0; i < n; ++i) {
        pointers[i] = strips[i];
        counts[i] = sizes[i];
    }
    g.setInterleavedIndexedBuffer(mode, data, vertices, pointers, static_cast<int>(n), counts,
                                  type);
}

// ---------------------------------------------------------------- new object, quad

TEST(InterleavedData, NewObjectHasTheDefaultLayoutAndNoData) {
    // The offsets are in bytes: three position floats put the normal at 12, three normal floats
    // put the colour at 24, and four colour floats put the UV at 40. That leaves two UV floats up
    // to the end of the 48-byte vertex.
    InterleavedGeometryBuffers g;
    EXPECT_TRUE(g.hasVertexColor());
    EXPECT_EQ(g.getFloatsPerVertex(), 12);
    EXPECT_EQ(g.getPositionOffset(), 0);
    EXPECT_EQ(g.getNormalOffset(), 12);
    EXPECT_EQ(g.getColorOffset(), 24);
    EXPECT_EQ(g.getUvOffset(), 40);
    EXPECT_EQ(g.getBinormalOffset(), 0);
    EXPECT_EQ(g.getTangentOffset(), 0);
    EXPECT_EQ(g.getNumStrips(), 0);
    EXPECT_FALSE(g.isLive());
    EXPECT_EQ(sphere(g).getRadius(), 0.0f);
    // In a 4x4 matrix stored as 16 floats the diagonal lies at 0, 5, 10 and 15, the multiples of
    // 5, so this expects the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g.getMvpMatrix().m[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST(InterleavedData, QuadVerticesAreInStripOrderWithColoursCounterClockwise) {
    InterleavedGeometryBuffers g;
    // All sixteen bytes differ, so a swapped channel or a swapped corner changes the expected
    // values.
    const int c0 = 0x01020304, c1 = 0x05060708, c2 = 0x090A0B0C, c3 = 0x0D0E0F10;
    g.setQuadGeom(2, 1, 0, 0, 1, 1, c0, c1, c2, c3);
    ASSERT_EQ(g.getNumVertices(), 4);
    EXPECT_EQ(g.getMode(), static_cast<unsigned>(GL_TRIANGLE_STRIP));
    // Expected per vertex: x, y, u, v, the ARGB colour it carries.
    const struct {
        // The strip runs in a zigzag, bottom left, bottom right, top left, top right, while the
        // colours go round the outline. The third vertex therefore carries c3 and the fourth c2.
        // Width 2 and height 1 give x of -1 or 1 and y of -0.5 or 0.5, and v is 1 along the bottom
        // edge.
        float x, y, u, v;
        int argb;
    } expected[4] = {
        {-1, -0.5f, 0, 1, c0}, {1, -0.5f, 1, 1, c1}, {-1, 0.5f, 0, 0, c3}, {1, 0.5f, 1, 0, c2}};
    for (int i = 0; i < 4; ++i) {
        const float* v = g.getData() + i * kFloats;
        const unsigned argb = static_cast<unsigned>(expected[i].argb);
        // Order within a vertex: position, normal (0, 0, 1), RGBA, UV. For c0 = 0x01020304 the
        // colour is red 2/255, green 3/255, blue 4/255 and alpha 1/255. The division is done in
        // double and then narrowed, because the comparison below is exact and a float division
        // could round differently.
        const float want[12] = {expected[i].x,
                                expected[i].y,
                                0,
                                0,
                                0,
                                1,
                                static_cast<float>(((argb >> 16) & 0xff) / 255.0),
                                static_cast<float>(((argb >> 8) & 0xff) / 255.0),
                                static_cast<float>((argb & 0xff) / 255.0),
                                static_cast<float>((argb >> 24) / 255.0),
                                expected[i].u,
                                expected[i].v};
        for (int f = 0; f < 12; ++f) EXPECT_EQ(v[f], want[f]) << "vertex " << i << " float " << f;
    }
    // The radius is half the diagonal: the corner (1, 0.5) lies sqrt(1.25) = sqrt(5)/2, about
    // 1.118, from the centre.
    EXPECT_FLOAT_EQ(sphere(g).getRadius(), std::sqrt(5.0f) / 2.0f);
    EXPECT_EQ(sphere(g).getPosition().x, 0.0f);
    EXPECT_EQ(sphere(g).getPosition().y, 0.0f);
    EXPECT_EQ(sphere(g).getPosition().z, 0.0f);
}

struct ColorCase {
    const char* name;
    unsigned argb;
    float rgba[4];
};

class PackedColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(PackedColor, UnpacksToRgbaInZeroToOne) {
    InterleavedGeometryBuffers g;
    // 0x80FF0000 becomes a negative int here, so an unpacking that let the sign spread into alpha
    // would miss the expected 128/255.
    const int c = static_cast<int>(GetParam().argb);
    g.setQuadGeom(1, 1, 0, 0, 1, 1, c, c, c, c);
    // Float 6 is the first colour float, after three for the position and three for the normal.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.getData()[6 + i], GetParam().rgba[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Colors, PackedColor,
                         ::testing::Values(ColorCase{"HalfAlphaRed",
                                                     0x80FF0000u,
                                                     {1, 0, 0, static_cast<float>(128 / 255.0)}},
                                           ColorCase{"OpaqueBlack", 0xFF000000u, {0, 0, 0, 1}},
                                           ColorCase{"TransparentBlue", 0x000000FFu, {0, 0, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InterleavedData, ZeroVerticesLeaveAnUnboundedSphere) {
    InterleavedGeometryBuffers g;
    // One real float keeps the pointer valid, so the result depends on the count of zero and not
    // on a null pointer.
    float none[1] = {0};
    g.setInterleavedBuffer(GL_TRIANGLES, none, 0);
    EXPECT_EQ(sphere(g).getPosition().x, 0.0f);
    EXPECT_EQ(sphere(g).getPosition().y, 0.0f);
    EXPECT_EQ(sphere(g).getPosition().z, 0.0f);
    // Infinite, unlike the radius of 0 that a new object has before any data is set.
    EXPECT_TRUE(std::isinf(sphere(g).getRadius()));
}

// ---------------------------------------------------------------- managed buffers

struct CapacityCase {
    const char* name;
    int floats;
    int vertices;
};

// GeometryGLTest supplies the GL context and the JVM, WithParamInterface the parameter;
// TestWithParam would bring in a second ::testing::Test base.
class ManagedCapacity : public GeometryGLTest,
                        public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(ManagedCapacity, TakesWholeTwelveFloatVertices) {
    std::vector<float> memory(GetParam().floats, 0.0f);
    // The last whole vertex sits at x = 4; trailing floats hold a far larger value that a
    // bound reading past the whole vertices would pick up.
    for (int f = 0; f < GetParam().floats; ++f) memory[f] = 1000.0f;
    for (int v = 0; v < GetParam().vertices; ++v) {
        // Spreads the vertices evenly from x = 0 to x = 4: three land at 0, 2 and 4, two at 0 and
        // 4. Any such row has its centre at 2 and radius 2, the value checked below. The inner
        // condition avoids dividing by zero for a single vertex.
        memory[v * kFloats] = 4.0f * v / (GetParam().vertices > 1 ? GetParam().vertices - 1 : 1);
        memory[v * kFloats + 1] = 0;
        memory[v * kFloats + 2] = 0;
    }
    const jlong handle = NATIVE(initNative)(env, nullptr);
    auto* g = fromHandle<InterleavedGeometryBuffers>(handle);
    jobject buffer = floatBuffer(memory.data(), GetParam().floats);
    // Managed mode code 0 is GL_TRIANGLES. The object is not live yet, so the upload happens in
    // the setLiveImpl call that follows.
    NATIVE(setInterleavedBufferImpl)(env, nullptr, handle, 0, buffer);
    Java_com_veltrano_lumenx_renderer_nativees2_Es2GeometryBuffers_setLiveImpl(env, nullptr, handle,
                                                                               JNI_TRUE);
    EXPECT_EQ(g->getNumVertices(), GetParam().vertices);
    // The object points straight at the buffer's memory and makes no copy, so that memory must
    // outlive its use by the object.
    EXPECT_EQ(g->getData(), memory.data());
    // Only whole vertices reach GL: 30 floats give 2 vertices and 96 bytes, and the last six
    // floats stay behind. With 11 floats the size is 0 and not -1, so a buffer name exists even
    // though it is empty.
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, g->getVbo()), GetParam().vertices * 48);
    // A single vertex has no extent, and zero vertices give an infinite radius, so the value 2
    // applies from two vertices on.
    if (GetParam().vertices > 1) {
        EXPECT_FLOAT_EQ(NATIVE(getBoundingSphereRadiusImpl)(env, nullptr, handle), 2.0f);
    }
    Java_com_veltrano_lumenx_renderer_nativees2_Es2GeometryBuffers_setLiveImpl(env, nullptr, handle,
                                                                               JNI_FALSE);
    Java_com_veltrano_lumenx_renderer_nativees2_Es2GeometryBuffers_destroyImpl(env, nullptr,
                                                                               handle);
    env->DeleteLocalRef(buffer);
}

// The vertex count is the capacity divided by 12, rounded down: 36 gives 3, 30 gives 2 with 6
// floats over, 11 gives 0, and 18 gives 1 with 6 over.
INSTANTIATE_TEST_SUITE_P(Capacities, ManagedCapacity,
                         ::testing::Values(CapacityCase{"Exact", 36, 3},
                                           CapacityCase{"ThirtyFloats", 30, 2},
                                           CapacityCase{"ElevenFloats", 11, 0},
                                           CapacityCase{"OneVertexAndAHalf", 18, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

using ManagedBuffers = GeometryGLTest;

TEST_F(ManagedBuffers, IndexStripsAreThirtyTwoBitWithTheirCapacities) {
    std::vector<float> vertices(4 * kFloats, 0.0f);
    int first[3] = {0, 1, 2};
    // A different length from the first strip, so using one strip's capacity for both would show.
    int second[5] = {0, 1, 2, 3, 3};
    jclass intBufferClass = env->FindClass("java/nio/IntBuffer");
    jobjectArray strips = env->NewObjectArray(2, intBufferClass, nullptr);
    env->SetObjectArrayElement(strips, 0, intBuffer(first, 3));
    env->SetObjectArrayElement(strips, 1, intBuffer(second, 5));
    InterleavedGeometryBuffers g;
    // Live before any data arrives, so the setter itself has to generate the names and upload.
    g.setLive(true);
    // toHandle only lends the stack object to the native call, so destroyImpl must not be used on
    // this handle. Mode code 1 is GL_TRIANGLE_STRIP.
    NATIVE(setInterleavedIndexedBufferImpl)
    (env, nullptr, toHandle(&g), 1, floatBuffer(vertices.data(), 4 * kFloats), strips);
    ASSERT_EQ(g.getNumStrips(), 2);
    EXPECT_EQ(g.getMode(), static_cast<unsigned>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(g.getIndexType(), static_cast<unsigned>(GL_UNSIGNED_INT));
    EXPECT_EQ(g.getIndexData(0), first);
    EXPECT_EQ(g.getIndexData(1), second);
    EXPECT_EQ(g.getIndexCount(0), 3);
    EXPECT_EQ(g.getIndexCount(1), 5);
    // Three 4-byte indices make 12 bytes, and the five of the second strip make 20.
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, g.getIndexBufferName(0)), 12);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, g.getIndexBufferName(1)), 20);
    g.setLive(false);
}

TEST_F(ManagedBuffers, NonDirectBuffersReadAsEmpty) {
    jfloatArray array = env->NewFloatArray(24);
    jclass floatBufferClass = env->FindClass("java/nio/FloatBuffer");
    jmethodID wrap = env->GetStaticMethodID(floatBufferClass, "wrap", "([F)Ljava/nio/FloatBuffer;");
    // FloatBuffer.wrap gives a buffer on the Java heap. For such a buffer JNI reports a null
    // address and a capacity of -1, and that -1 must not turn into a vertex count.
    jobject heap = env->CallStaticObjectMethod(floatBufferClass, wrap, array);
    // The one element is left null, so this also covers a strip entry that holds no buffer at all.
    jobjectArray strips = env->NewObjectArray(1, env->FindClass("java/nio/IntBuffer"), nullptr);
    InterleavedGeometryBuffers g;
    g.setLive(true);
    NATIVE(setInterleavedIndexedBufferImpl)(env, nullptr, toHandle(&g), 0, heap, strips);
    EXPECT_EQ(g.getData(), nullptr);
    EXPECT_EQ(g.getNumVertices(), 0);
    ASSERT_EQ(g.getNumStrips(), 1);
    EXPECT_EQ(g.getIndexCount(0), 0);
    // 0 rather than -1: the strip still gets its own element buffer, with no bytes in it.
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, g.getIndexBufferName(0)), 0);
    g.setLive(false);
}

TEST_F(ManagedBuffers, UnknownModeIsLoggedAndTheDataStillStored) {
    std::vector<float> vertices(3 * kFloats, 0.0f);
    InterleavedGeometryBuffers g;
    LogCapture log;
    // Code 5 is the first one past the known range of 0 to 4.
    NATIVE(setInterleavedBufferImpl)
    (env, nullptr, toHandle(&g), 5, floatBuffer(vertices.data(), 3 * kFloats));
    // Comparing the full list also checks that nothing else was logged.
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{
                  {LogCapture::kError, "Es2InterleavedGeometryBuffer", "Unknown Mode"}}));
    // The value returned for an unknown code is stored as the mode, while the vertex count and
    // pointer are set as usual.
    EXPECT_EQ(g.getMode(), 0xFFFFFFFFu);
    EXPECT_EQ(g.getNumVertices(), 3);
    EXPECT_EQ(g.getData(), vertices.data());
}

TEST(GlModes, ManagedCodesMapToGlModes) {
    EXPECT_EQ(getGlMode(0), static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_EQ(getGlMode(1), static_cast<GLenum>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(getGlMode(2), static_cast<GLenum>(GL_LINES));
    EXPECT_EQ(getGlMode(3), static_cast<GLenum>(GL_LINE_STRIP));
    EXPECT_EQ(getGlMode(4), static_cast<GLenum>(GL_POINTS));
    LogCapture log;
    // Checks below the range; ManagedBuffers checks above it with code 5.
    EXPECT_EQ(getGlMode(-1), 0xFFFFFFFFu);
    EXPECT_TRUE(log.contains("Es2InterleavedGeometryBuffer", "Unknown Mode"));
}

// ---------------------------------------------------------------- index types

struct IndexTypeCase {
    const char* name;
    GLenum type;
    int bytesPerIndex;
};

class IndexTypes : public GeometryGLTest, public ::testing::WithParamInterface<IndexTypeCase> {};

TEST_P(IndexTypes, EachStripIsUploadedAtTheTypesSize) {
    std::vector<float> vertices(4 * kFloats, 0.0f);
    // Declared as 32-bit so that the memory is large enough for the widest type. The narrower
    // types read only its first bytes, which does no harm because the test compares sizes and not
    // index values.
    uint32_t indices[7] = {0, 1, 2, 3, 0, 1, 2};
    InterleavedGeometryBuffers g;
    // The second strip starts at element 4 and has 3 indices, so the two expected sizes differ for
    // each type: 8 and 6 bytes for shorts, 16 and 12 for ints, 4 and 3 for bytes.
    setStrips(g, GL_TRIANGLE_STRIP, vertices.data(), 4, {indices, indices + 4}, {4, 3},
              GetParam().type);
    g.setLive(true);
    EXPECT_EQ(g.getIndexType(), GetParam().type);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, g.getIndexBufferName(0)),
              4 * GetParam().bytesPerIndex);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, g.getIndexBufferName(1)),
              3 * GetParam().bytesPerIndex);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, g.getVbo()), 4 * 48);
    g.setLive(false);
}

INSTANTIATE_TEST_SUITE_P(Types, IndexTypes,
                         ::testing::Values(IndexTypeCase{"UnsignedShort", GL_UNSIGNED_SHORT, 2},
                                           IndexTypeCase{"UnsignedInt", GL_UNSIGNED_INT, 4},
                                           IndexTypeCase{"UnsignedByte", GL_UNSIGNED_BYTE, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- mesh sources

class MeshSources : public GeometryGLTest {
protected:
    // 6 vertices of 16 floats, 64 bytes: position at byte 16, no colour.
    TestMeshLoader indexedLoader(unsigned mode) {
        TestMeshLoader l;
        l.vertices = vertices.data();
        l.indices = indices;
        l.numVertices = 6;
        l.vertexStride = 64;
        l.mode = mode;
        // The attributes do not overlap: binormal at bytes 4 to 15, position 16 to 27, normal 28
        // to 39, tangent 40 to 51 and UV 56 to 63. No offset here equals its default, except that
        // colour is 0, which for a mesh source means that it has none.
        l.positionOffset = 16;
        l.normalOffset = 28;
        l.colorOffset = 0;
        l.uvOffset = 56;
        l.tangentOffset = 40;
        l.binormalOffset = 4;
        return l;
    }
    // The loader holds plain pointers into these two members, so they belong to the fixture and
    // outlive each test's loader and geometry.
    std::vector<float> vertices = std::vector<float>(6 * 16, 0.0f);
    uint16_t indices[12] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5};
};

TEST_F(MeshSources, TriangleListIsOneStripOfTheFirstStripSize) {
    TestMeshLoader l = indexedLoader(GL_TRIANGLES);
    l.numStrips = 0;
    // Fewer than the 12 indices in memory, so the count of 9 can only come from the first strip
    // size.
    l.stripSizes = {9};
    InterleavedGeometryBuffers g;
    g.setLive(true);
    g.setInterleavedBuffer(&l);
    ASSERT_EQ(g.getNumStrips(), 1);
    EXPECT_EQ(g.getIndexCount(0), 9);
    EXPECT_EQ(g.getIndexData(0), indices);
    EXPECT_EQ(g.getIndexType(), static_cast<unsigned>(GL_UNSIGNED_SHORT));
    EXPECT_EQ(g.getMode(), static_cast<unsigned>(GL_TRIANGLES));
    EXPECT_EQ(g.getData(), vertices.data());
    // 64 bytes of stride divided by 4 bytes per float.
    EXPECT_EQ(g.getFloatsPerVertex(), 16);
    EXPECT_EQ(g.getStrideBytes(), 64);
    EXPECT_EQ(g.getPositionOffset(), 16);
    EXPECT_EQ(g.getNormalOffset(), 28);
    EXPECT_EQ(g.getBinormalOffset(), 4);
    EXPECT_EQ(g.getTangentOffset(), 40);
    EXPECT_EQ(g.getUvOffset(), 56);
    EXPECT_FALSE(g.hasVertexColor());
    EXPECT_FALSE(g.hasBones());
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, g.getVbo()), 6 * 64);
    // Nine 16-bit indices make 18 bytes, and six 64-byte vertices make 384.
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, g.getIndexBufferName(0)), 18);
    g.setLive(false);
}

TEST_F(MeshSources, StripsLieBackToBackInTheIndexMemory) {
    TestMeshLoader l = indexedLoader(GL_TRIANGLE_STRIP);
    l.numStrips = 3;
    // Each strip starts where the one before it ends: at 0, then 3, then 3 + 4 = 7. Together they
    // use all 12 indices.
    l.stripSizes = {3, 4, 5};
    l.boneCount = 2;
    int batches[2] = {7, 9};
    int firstTriangles[2] = {0, 1};
    l.batches = batches;
    l.batchTriangles = firstTriangles;
    InterleavedGeometryBuffers g;
    g.setInterleavedBuffer(&l);
    ASSERT_EQ(g.getNumStrips(), 3);
    EXPECT_EQ(g.getIndexData(0), indices);
    EXPECT_EQ(g.getIndexData(1), indices + 3);
    EXPECT_EQ(g.getIndexData(2), indices + 7);
    EXPECT_EQ(g.getIndexCount(2), 5);
    EXPECT_TRUE(g.hasBones());
    EXPECT_EQ(g.getBoneBatchCount(), 2);
    // Going live afterwards generates one element buffer per strip.
    g.setLive(true);
    for (int s = 0; s < 3; ++s) {
        // Two bytes per index, so the sizes are 6, 8 and 10.
        EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, g.getIndexBufferName(s)),
                  2 * l.stripSizes[s]);
    }
    g.setLive(false);
}

// The vertices are the loader's: stepping through them in any other layout reads past them
// (PodUnindexedMeshGLTest shows it on real files).
TEST_F(MeshSources, NonIndexedSingleStripTakesTheLoadersLayout) {
    TestMeshLoader l = indexedLoader(GL_TRIANGLE_STRIP);
    l.indices = nullptr;
    l.numStrips = 1;
    // Set on purpose: with a bone count of 0 the hasBones check at the end would pass without
    // testing anything.
    l.boneCount = 1;
    InterleavedGeometryBuffers g;
    g.setInterleavedBuffer(&l);
    // The loader's one strip does not become an index strip; a strip count of 0 goes with data
    // that is drawn straight from the vertices.
    EXPECT_EQ(g.getNumStrips(), 0);
    EXPECT_EQ(g.getNumVertices(), 6);
    EXPECT_EQ(g.getData(), vertices.data());
    EXPECT_EQ(g.getFloatsPerVertex(), 16);
    EXPECT_EQ(g.getStrideBytes(), 64);
    EXPECT_EQ(g.getPositionOffset(), 16);
    EXPECT_EQ(g.getNormalOffset(), 28);
    EXPECT_EQ(g.getTangentOffset(), 40);
    EXPECT_EQ(g.getBinormalOffset(), 4);
    EXPECT_EQ(g.getUvOffset(), 56);
    EXPECT_FALSE(g.hasVertexColor());
    // Bone batches are drawn from index data, which this mesh has not.
    EXPECT_FALSE(g.hasBones());
}

struct RefusalCase {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*configure)(TestMeshLoader&);
    const char* message;
};

class RefusedMeshSources : public MeshSources, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedMeshSources, AreLoggedAndThePreviousDataStays) {
    InterleavedGeometryBuffers g;
    // The quad is uploaded first, so the test can check that a refusal leaves both the object's
    // fields and the GL buffer as they were.
    g.setQuadGeom(2, 2, 0, 0, 1, 1, -1, -1, -1, -1);
    g.setLive(true);
    const float* quad = g.getData();
    TestMeshLoader l = indexedLoader(GL_TRIANGLE_STRIP);
    // Two strips of 6 cover the 12 indices, and configure then spoils one property. The bone
    // count, mesh stride and strip count all differ from the quad's values, so a source that was
    // partly taken over before the refusal would show below.
    l.numStrips = 2;
    l.stripSizes = {6, 6};
    l.boneCount = 3;
    GetParam().configure(l);
    LogCapture log;
    g.setInterleavedBuffer(&l);
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "InterleavedGeometryBuffers",
                                                  GetParam().message}}));
    EXPECT_EQ(g.getData(), quad);
    EXPECT_EQ(g.getNumVertices(), 4);
    EXPECT_EQ(g.getNumStrips(), 0);
    EXPECT_EQ(g.getMode(), static_cast<unsigned>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(g.getFloatsPerVertex(), 12);
    EXPECT_FALSE(g.hasBones());
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, g.getVbo()), 4 * 48);
    // The 2 by 2 quad's corner (1, 1) lies sqrt(2) from the centre, so the bound has not been
    // recomputed from the mesh.
    EXPECT_FLOAT_EQ(sphere(g).getRadius(), std::sqrt(2.0f));
    g.setLive(false);
}

// 5121 is GL_UNSIGNED_BYTE in decimal. Byte indices are refused from a mesh source only;
// IndexTypes shows the direct setter taking them. The non-indexed case relies on the two strips
// set in the test, since a single one is accepted. A stride of 8 holds two floats, and a position
// needs 12 bytes.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedMeshSources,
    ::testing::Values(
        RefusalCase{"ByteIndices", [](TestMeshLoader& l) { l.indexType = GL_UNSIGNED_BYTE; },
                    "Unsupported index data type: 5121"},
        RefusalCase{"NoIndexType", [](TestMeshLoader& l) { l.indexType = 0; },
                    "Unsupported index data type: 0"},
        RefusalCase{"NonIndexedStrips", [](TestMeshLoader& l) { l.indices = nullptr; },
                    "Non-indexed triangle strips with more than 1 strip are not currently "
                    "supported."},
        RefusalCase{"VertexSmallerThanAPosition", [](TestMeshLoader& l) { l.vertexStride = 8; },
                    "Unsupported vertex stride: 8"}),
    [](const auto& info) { return std::string(info.param.name); });

// A layout wider than 12 floats must not make a managed buffer or the quad read past its end.
TEST_F(MeshSources, DataAfterAWideLayoutStaysInsideItsMemory) {
    TestMeshLoader l = indexedLoader(GL_TRIANGLES);
    l.stripSizes = {6};
    InterleavedGeometryBuffers g;
    // Leaves the object with the loader's 16-float layout, which the managed setter below keeps
    // using.
    g.setInterleavedBuffer(&l);
    std::vector<float> managed(48, 0.0f);  // four 12-float vertices, three 16-float ones
    NATIVE(setInterleavedBufferImpl)
    (env, nullptr, toHandle(&g), 0, floatBuffer(managed.data(), 48));
    // 48 / 16 = 3. Counting by 12 floats would give 4 vertices, and stepping through them 16
    // floats at a time would need 64 floats, 16 more than the buffer has.
    EXPECT_EQ(g.getNumVertices(), 3);
    EXPECT_EQ(g.vertexCountForCapacity(48), 3);

    // The generated quad brings its own layout back.
    g.setQuadGeom(2, 2, 0, 0, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(g.getFloatsPerVertex(), 12);
    EXPECT_EQ(g.getPositionOffset(), 0);
    // The mesh had switched vertex colour off; the quad writes colours into its vertices, so it
    // has to be on again.
    EXPECT_TRUE(g.hasVertexColor());
    g.setLive(true);
    EXPECT_EQ(g.getStrideBytes(), 48);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, g.getVbo()), 4 * 48);
    EXPECT_FLOAT_EQ(sphere(g).getRadius(), std::sqrt(2.0f));
    g.setLive(false);
}

// ---------------------------------------------------------------- the live cycle

using LiveCycle = GeometryGLTest;

TEST_F(LiveCycle, UploadsOnGoingLiveAndOnEverySetterWhileLive) {
    std::vector<float> three(3 * kFloats, 0.0f);
    std::vector<float> five(5 * kFloats, 0.0f);
    InterleavedGeometryBuffers g;
    g.setInterleavedBuffer(GL_TRIANGLES, three.data(), 3);
    // Setting data while not live makes no GL buffer; the name stays 0 until setLive(true).
    EXPECT_EQ(g.getVbo(), 0u);
    g.setLive(true);
    ASSERT_NE(g.getVbo(), 0u);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, g.getVbo()), 3 * 48);
    // The vertex count goes up and then down again, from 3 to 5 to the quad's 4, so the size must
    // be set anew by each setter and not just grow.
    g.setInterleavedBuffer(GL_TRIANGLES, five.data(), 5);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, g.getVbo()), 5 * 48);
    g.setQuadGeom(1, 1, 0, 0, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, g.getVbo()), 4 * 48);

    // A second setLive(true) keeps the names it has.
    const GLuint vbo = g.getVbo();
    g.setLive(true);
    EXPECT_EQ(g.getVbo(), vbo);
    // Starts at -1 so that the 0 expected below must have been written by GL. It shows that the
    // upload leaves no array buffer bound for later code to trip over.
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    g.setLive(false);
    // The stored name goes back to 0 as well as being deleted, because GL may hand the old number
    // out again for another buffer.
    EXPECT_EQ(g.getVbo(), 0u);
    EXPECT_FALSE(glIsBuffer(vbo));
}

TEST_F(LiveCycle, ANewStripCountWhileLiveGetsItsOwnElementBuffers) {
    std::vector<float> vertices(4 * kFloats, 0.0f);
    uint16_t indices[9] = {0, 1, 2, 3, 2, 1, 0, 1, 2};
    InterleavedGeometryBuffers g;
    // Strips of 4 and 3 indices, so the three strips of 3 set later differ from these in number
    // and, for the first, in size.
    setStrips(g, GL_TRIANGLE_STRIP, vertices.data(), 4, {indices, indices + 4}, {4, 3},
              GL_UNSIGNED_SHORT);
    g.setLive(true);
    const GLuint firstNames[2] = {g.getIndexBufferName(0), g.getIndexBufferName(1)};
    ASSERT_NE(firstNames[0], 0u);
    ASSERT_NE(firstNames[1], 0u);

    setStrips(g, GL_TRIANGLE_STRIP, vertices.data(), 4, {indices, indices + 3, indices + 6},
              {3, 3, 3}, GL_UNSIGNED_SHORT);
    for (int s = 0; s < 3; ++s) {
        // Each of the new strips has three 16-bit indices, 6 bytes, including strip 0, which held
        // 8 bytes before.
        EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, g.getIndexBufferName(s)), 6) << s;
    }
    // An index past the last strip reads as name 0 instead of running off the end of the names.
    EXPECT_EQ(g.getIndexBufferName(3), 0u);

    // Non-indexed data while live releases the element buffers.
    const GLuint three[3] = {g.getIndexBufferName(0), g.getIndexBufferName(1),
                             g.getIndexBufferName(2)};
    // The names are copied out first, because after this call the object reports 0 and they could
    // no longer be checked.
    g.setInterleavedBuffer(GL_TRIANGLE_STRIP, vertices.data(), 4);
    for (GLuint name : three) EXPECT_FALSE(glIsBuffer(name)) << name;
    EXPECT_EQ(g.getIndexBufferName(0), 0u);
    g.setLive(false);
}

TEST_F(LiveCycle, GoingNotLiveReleasesEveryName) {
    std::vector<float> vertices(4 * kFloats, 0.0f);
    uint16_t indices[4] = {0, 1, 2, 3};
    InterleavedGeometryBuffers g;
    // Both strips point at the same index memory, yet each has an element buffer of its own that
    // must be released.
    setStrips(g, GL_TRIANGLE_STRIP, vertices.data(), 4, {indices, indices}, {4, 4},
              GL_UNSIGNED_SHORT);
    g.setLive(true);
    const GLuint names[3] = {g.getVbo(), g.getIndexBufferName(0), g.getIndexBufferName(1)};
    g.setLive(false);
    EXPECT_FALSE(g.isLive());
    for (GLuint name : names) EXPECT_FALSE(glIsBuffer(name)) << name;
    // Not live, populateBuffer has nothing to fill and raises nothing.
    g.populateBuffer();
    // Going not live twice is allowed: the second call finds no names left to delete, and the
    // fixture's TearDown then checks that GL holds no error.
    g.setLive(false);
}

}  // namespace
