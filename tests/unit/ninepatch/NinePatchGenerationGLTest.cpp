// The nine-patch grid and its life on real GL:
//  - all 16 vertices of an asymmetric panel (positions, normals, colours, the three texture
//    sets) and the 24-entry strip;
//  - setSize: sets 1 and 2 follow the new border, set 0 keeps the construction-time one;
//    sizes that are not positive become 128;
//  - the managed argument order of initNative and setSizeImpl (uLeft, vTop, uRight, vBottom);
//  - going live uploads 1024 bytes and sets the bound, a second setLive(true) keeps the name,
//    setSize while live re-uploads, while not live it leaves the bound alone; going not live
//    and destroying a live panel delete the buffer;
//  - colours: dropped while not live, taken while live and kept by setSize; a managed array
//    shorter than 64 floats or null changes nothing and leaves the exception pending.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "bridge/Handle.h"
#include "geometry/spatial/Sphere.h"
#include "mesh/NinePatch.h"
#include "unit/geometry/GeometryTestSupport.h"

extern "C" {
// These natives are declared by hand so the tests can call them without Java. C linkage leaves
// parameter types out of the symbol, so a changed signature would still link; keep the
// declarations in step with the definitions. The eight floats are border width and height, panel
// width and height, then uLeft, vTop, uRight, vBottom.
JNIEXPORT jlong JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2NinePatchGeometryBuffers_initNative(
    JNIEnv*, jobject, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat);
JNIEXPORT void JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2NinePatchGeometryBuffers_setSizeImpl(
    JNIEnv*, jobject, jlong, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat);
JNIEXPORT void JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2NinePatchGeometryBuffers_setColorArrayImpl(
    JNIEnv*, jobject, jlong, jfloatArray);
}

namespace {

// Near 1 this allows several float rounding steps. Near 80 neighbouring floats lie about 7.6e-6
// apart, so there it amounts to asking for the nearest float.
constexpr float kEps = 1e-6f;

void expectPair(const float* actual, float u, float v, const std::string& what) {
    EXPECT_NEAR(actual[0], u, kEps) << what;
    EXPECT_NEAR(actual[1], v, kEps) << what;
}

// ---------------------------------------------------------------- the grid

TEST(NinePatchGrid, EveryVertexOfAnAsymmetricPanel) {
    // 8 x 12 with a 2 x 1.5 border: fractions 0.25 across and 0.125 down. The texture rectangle
    // is 0.5 wide and 0.5 high, so the border is 0.125 of u and 0.0625 of v inside it.
    NinePatch patch(2, 1.5f, 8, 12, 0.25f, 0.75f, 0.5f, 1.0f);
    // Columns run left to right and rows top to bottom, with the origin at the centre: x starts at
    // -8 / 2 and moves in by the border of 2, y starts at 12 / 2 and moves down by 1.5.
    const float x[4] = {-4, -2, 2, 4};
    const float y[4] = {6, 4.5f, -4.5f, -6};
    const float fractionU[4] = {0, 0.25f, 0.75f, 1};
    const float fractionV[4] = {0, 0.125f, 0.875f, 1};
    // Set 1 scales the border fraction by the rectangle's extent: u is 0.25 + 0.5 * 0.25 = 0.375
    // at column 1, and v is 0.5 + 0.5 * 0.125 = 0.5625 at row 1.
    const float rectU[4] = {0.25f, 0.375f, 0.625f, 0.75f};
    const float rectV[4] = {0.5f, 0.5625f, 0.9375f, 1};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const std::string at = "row " + std::to_string(row) + " col " + std::to_string(col);
            const float* v = patch.getVertex(row, col);
            // Vertices are stored row by row with 16 floats apiece, so row 2, column 1 is vertex 9
            // and starts at float 144.
            EXPECT_EQ(v, patch.getVertices() + (row * 4 + col) * 16) << at;
            EXPECT_NEAR(v[0], x[col], kEps) << at;
            EXPECT_NEAR(v[1], y[row], kEps) << at;
            EXPECT_EQ(v[2], 0.0f) << at;
            // Floats 3 to 5 are the normal, pointing along +z, and 6 to 9 the colour, which is
            // opaque white as long as no colours have been taken.
            EXPECT_EQ(std::vector<float>(v + 3, v + 10), (std::vector<float>{0, 0, 1, 1, 1, 1, 1}))
                << at;
            // Sets 0 and 2 agree here because the panel still has its construction size; they part
            // after a setSize that changes the border fraction.
            expectPair(v + 10, fractionU[col], fractionV[row], at + " set 0");
            expectPair(v + 12, rectU[col], rectV[row], at + " set 1");
            expectPair(v + 14, fractionU[col], fractionV[row], at + " set 2");
        }
    }
    // Eight entries zigzag between two vertex rows and draw three cells. No index is repeated
    // between rows, so the strip also forms the triangles 3, 7, 4 and 7, 4, 8, which run back
    // across the panel from the end of one row to the start of the next.
    EXPECT_EQ(std::vector<uint16_t>(patch.getIndices(), patch.getIndices() + 24),
              (std::vector<uint16_t>{0, 4,  1, 5,  2, 6,  3, 7,  4,  8,  5,  9,
                                     6, 10, 7, 11, 8, 12, 9, 13, 10, 14, 11, 15}));
    EXPECT_EQ(patch.getMode(), static_cast<GLenum>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(patch.getNumVertices(), 16);
    EXPECT_EQ(patch.getNumStrips(), 1);
    EXPECT_TRUE(patch.hasVertexColor());
    EXPECT_FALSE(patch.isLive());
    // Nothing is uploaded before the panel goes live, and the bound waits for the upload.
    EXPECT_EQ(patch.getVbo(), 0u);
    // The cast is unchecked and relies on the panel's bound being a Sphere.
    EXPECT_EQ(static_cast<Sphere*>(patch.getBound())->getRadius(), 0.0f);
}

TEST(NinePatchGrid, SetSizeMovesSetsOneAndTwoButNotSetZero) {
    NinePatch patch(10, 20, 100, 200, 0, 1, 0, 1);
    // This pointer is read again after setSize, so the test also requires the vertices to be
    // rewritten in place rather than moved to new storage.
    const float* v5 = patch.getVertex(1, 1);
    // Vertex 5 is the inner top-left corner: -100 / 2 + 10 = -40 and 200 / 2 - 20 = 80.
    EXPECT_NEAR(v5[0], -40, kEps);
    EXPECT_NEAR(v5[1], 80, kEps);
    expectPair(v5 + 10, 0.1f, 0.1f, "set 0");
    expectPair(v5 + 12, 0.1f, 0.1f, "set 1");
    expectPair(v5 + 14, 0.1f, 0.1f, "set 2");

    // Only the width changes, so x becomes -25 + 10 = -15 and the border fraction across 10 / 50 =
    // 0.2, while the values down the panel stay put.
    patch.setSize(10, 20, 50, 200, 0, 1, 0, 1);
    EXPECT_NEAR(v5[0], -15, kEps);
    EXPECT_NEAR(v5[1], 80, kEps);
    expectPair(v5 + 10, 0.1f, 0.1f, "set 0 keeps the construction border");
    expectPair(v5 + 12, 0.2f, 0.1f, "set 1");
    expectPair(v5 + 14, 0.2f, 0.1f, "set 2");
    // The getter ending in X0 gives the fraction fixed at construction, which set 0 uses; the
    // other follows the current size.
    EXPECT_NEAR(patch.getBorderFracX0(), 0.1f, kEps);
    EXPECT_NEAR(patch.getBorderFracX(), 0.2f, kEps);
}

struct SizeCase {
    const char* name;
    float width, height;
    float expectedWidth, expectedHeight;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SizeCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class NinePatchSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(NinePatchSizes, ASizeThatIsNotPositiveBecomes128) {
    const SizeCase& c = GetParam();
    // The panel starts with a valid size other than 128, so the replacement seen below must come
    // from setSize and not from the constructor.
    NinePatch patch(8, 16, 64, 64, 0, 1, 0, 1);
    patch.setSize(8, 16, c.width, c.height, 0, 1, 0, 1);
    EXPECT_EQ(patch.getWidth(), c.expectedWidth);
    EXPECT_EQ(patch.getHeight(), c.expectedHeight);
    // The fraction uses the replaced size: a zero width gives 8 / 128 = 0.0625. It is not limited
    // to 1 either; the width of 0.5 gives 16.
    EXPECT_NEAR(patch.getBorderFracX(), 8 / c.expectedWidth, kEps);
    EXPECT_NEAR(patch.getBorderFracY(), 16 / c.expectedHeight, kEps);
    // The corners follow the size used, with no division by zero reaching the vertices.
    EXPECT_NEAR(patch.getVertex(3, 3)[0], c.expectedWidth / 2, kEps);
    EXPECT_NEAR(patch.getVertex(3, 3)[1], -c.expectedHeight / 2, kEps);
    EXPECT_NEAR(patch.getVertex(1, 1)[0], -c.expectedWidth / 2 + 8, kEps);
    EXPECT_NEAR(patch.getVertex(1, 1)[1], c.expectedHeight / 2 - 16, kEps);
}

// NaN fails every ordered comparison, so a test for size <= 0 would let it through; the size has
// to be accepted only when it is greater than 0. The names become test name suffixes and must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Sizes, NinePatchSizes,
                         ::testing::Values(SizeCase{"ZeroWidth", 0, 40, 128, 40},
                                           SizeCase{"NegativeHeight", 40, -3, 40, 128},
                                           SizeCase{"BothZero", 0, 0, 128, 128},
                                           SizeCase{"NotANumber", std::nanf(""), 40, 128, 40},
                                           SizeCase{"PositiveSizesStay", 0.5f, 300, 0.5f, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NinePatchGrid, TheConstructorAlsoReplacesASizeThatIsNotPositive) {
    NinePatch patch(8, 16, 0, -1, 0, 1, 0, 1);
    EXPECT_EQ(patch.getWidth(), 128.0f);
    EXPECT_EQ(patch.getHeight(), 128.0f);
    EXPECT_NEAR(patch.getBorderFracX0(), 8.0f / 128, kEps);
    // The second vertex of the top row lies one border in from the left edge: -128 / 2 + 8 = -56.
    EXPECT_NEAR(patch.getVertex(0, 1)[0], -56, kEps);
}

// ---------------------------------------------------------------- the natives

using NinePatchNatives = geometrytest::GeometryGLTest;

// The C++ constructor takes both u values before both v values, whereas the native takes corner by
// corner, so the native must swap the middle two. Passed straight through, vertex 0 would get v =
// 0.75 instead of 0.5.
TEST_F(NinePatchNatives, TheManagedSideGivesTheTextureRectangleAsLeftTopRightBottom) {
    const jlong handle =
        Java_com_veltrano_lumenx_renderer_nativees2_Es2NinePatchGeometryBuffers_initNative(
            env, nullptr, 10, 20, 100, 200, 0.25f, 0.5f, 0.75f, 1.0f);
    NinePatch* patch = fromHandle<NinePatch>(handle);
    expectPair(patch->getVertex(0, 0) + 12, 0.25f, 0.5f, "vertex 0");
    expectPair(patch->getVertex(3, 3) + 12, 0.75f, 1.0f, "vertex 15");
    EXPECT_EQ(patch->getWidth(), 100.0f);
    EXPECT_EQ(patch->getHeight(), 200.0f);
    EXPECT_NEAR(patch->getBorderFracX(), 0.1f, kEps);

    // Border and size differ on both axes but give the same fraction, 5 / 50 and 40 / 400, so the
    // size getters are what tells width from height here.
    Java_com_veltrano_lumenx_renderer_nativees2_Es2NinePatchGeometryBuffers_setSizeImpl(
        env, nullptr, handle, 5, 40, 50, 400, 0.1f, 0.2f, 0.3f, 0.4f);
    expectPair(patch->getVertex(0, 0) + 12, 0.1f, 0.2f, "vertex 0 after setSize");
    expectPair(patch->getVertex(3, 3) + 12, 0.3f, 0.4f, "vertex 15 after setSize");
    EXPECT_EQ(patch->getWidth(), 50.0f);
    EXPECT_EQ(patch->getHeight(), 400.0f);
    EXPECT_NEAR(patch->getBorderFracX(), 0.1f, kEps);
    EXPECT_NEAR(patch->getBorderFracY(), 0.1f, kEps);
    // The handle owns the panel, and this shared native releases it; the patch pointer must not be
    // used afterwards.
    Java_com_veltrano_lumenx_renderer_nativees2_Es2GeometryBuffers_destroyImpl(env, nullptr,
                                                                               handle);
}

// ---------------------------------------------------------------- live

using NinePatchLive = geometrytest::GeometryGLTest;

TEST_F(NinePatchLive, GoingLiveUploadsTheVerticesAndSetsTheBound) {
    NinePatch patch(10, 20, 100, 200, 0, 1, 0, 1);
    patch.setLive(true);
    const GLuint vbo = patch.getVbo();
    ASSERT_NE(vbo, 0u);
    // 16 vertices of 16 four-byte floats make 1024 bytes.
    EXPECT_EQ(geometrytest::bufferSize(GL_ARRAY_BUFFER, vbo), 16 * 64);
    EXPECT_EQ(patch.getStrideBytes(), 64);
    GLint binding = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &binding);
    // The upload must unbind its buffer: with one left bound, GL would read a later client-memory
    // vertex pointer as an offset into it.
    EXPECT_EQ(binding, 0);
    // The reference is held across later uploads, so the checks below need the same Sphere to be
    // updated in place.
    const Sphere& bound = *static_cast<Sphere*>(patch.getBound());
    EXPECT_EQ(bound.getPosition().x, 0.0f);
    EXPECT_EQ(bound.getPosition().y, 0.0f);
    EXPECT_EQ(bound.getPosition().z, 0.0f);
    // The radius is half the diagonal, which encloses the corners of the panel.
    EXPECT_NEAR(bound.getRadius(), 0.5 * std::sqrt(50000.0), 1e-3);  // about 111.8

    // Already live: the same buffer name, no second one.
    patch.setLive(true);
    EXPECT_EQ(patch.getVbo(), vbo);

    patch.setSize(10, 20, 30, 40, 0, 1, 0, 1);
    EXPECT_EQ(patch.getVbo(), vbo);
    // A 30 x 40 panel has a diagonal of 50, hence 25; the new radius shows that setSize uploaded
    // again while live.
    EXPECT_NEAR(bound.getRadius(), 25.0f, 1e-5);

    patch.setLive(false);
    EXPECT_EQ(patch.getVbo(), 0u);
    // The old name comes from the local copy, because the panel has already reset its own to 0.
    EXPECT_FALSE(glIsBuffer(vbo));
    // Not live: the client-side grid follows, the bound keeps the size of the last upload.
    patch.setSize(10, 20, 300, 400, 0, 1, 0, 1);
    EXPECT_NEAR(patch.getVertex(3, 3)[0], 150, kEps);
    EXPECT_NEAR(bound.getRadius(), 25.0f, 1e-5);
    patch.setLive(true);
    // Going live uploads the grid as it is now, 300 x 400, so the bound catches up with the size
    // set in between.
    EXPECT_NEAR(bound.getRadius(), 250.0f, 1e-4);
}

TEST_F(NinePatchLive, DestroyingALivePanelDeletesItsBuffer) {
    // The panel is created through its handle because destroyImpl frees it, which a panel on the
    // stack would not survive.
    const jlong handle =
        Java_com_veltrano_lumenx_renderer_nativees2_Es2NinePatchGeometryBuffers_initNative(
            env, nullptr, 1, 1, 4, 4, 0, 0, 1, 1);
    Java_com_veltrano_lumenx_renderer_nativees2_Es2GeometryBuffers_setLiveImpl(env, nullptr, handle,
                                                                               JNI_TRUE);
    const GLuint vbo = fromHandle<NinePatch>(handle)->getVbo();
    // glIsBuffer is true only for a name that has been bound and not deleted. Checking it first
    // keeps the final check from passing for a buffer that did not exist.
    ASSERT_TRUE(glIsBuffer(vbo));
    Java_com_veltrano_lumenx_renderer_nativees2_Es2GeometryBuffers_destroyImpl(env, nullptr,
                                                                               handle);
    EXPECT_FALSE(glIsBuffer(vbo));
}

// ---------------------------------------------------------------- colours

class NinePatchColors : public geometrytest::GeometryGLTest {
protected:
    // Vertex i gets (i / 16, 1 - i / 16, i / 32, 1 - i / 64).
    static std::vector<float> distinctColors() {
        // The denominators are powers of two, so these values are exact floats and can be compared
        // with EXPECT_EQ. Vertex 9, for example, gets (0.5625, 0.4375, 0.28125, 0.859375).
        std::vector<float> c(64);
        for (int i = 0; i < 16; ++i) {
            c[4 * i] = i / 16.0f;
            c[4 * i + 1] = 1 - i / 16.0f;
            c[4 * i + 2] = i / 32.0f;
            c[4 * i + 3] = 1 - i / 64.0f;
        }
        return c;
    }
    static std::vector<float> vertexColor(const NinePatch& patch, int vertex) {
        // This reads the client-side vertices, not the GL buffer, so it does not show whether an
        // upload took place.
        const float* v = patch.getVertices() + 16 * vertex + 6;
        return std::vector<float>(v, v + 4);
    }
    static std::vector<float> expected(const std::vector<float>& colors, int vertex) {
        return std::vector<float>(colors.begin() + 4 * vertex, colors.begin() + 4 * vertex + 4);
    }
    jfloatArray managedArray(const std::vector<float>& values) {
        jfloatArray array = env->NewFloatArray(static_cast<jsize>(values.size()));
        // The values are copied into the Java array, so a temporary vector may be passed in.
        env->SetFloatArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
        return array;
    }
    void setColorsFromJava(NinePatch& patch, jfloatArray array) {
        // The handle is just the address of a panel that the test still owns, so it must not go to
        // destroyImpl. An exception thrown by the native stays pending for the caller to take.
        Java_com_veltrano_lumenx_renderer_nativees2_Es2NinePatchGeometryBuffers_setColorArrayImpl(
            env, nullptr, toHandle(&patch), array);
    }
    const std::vector<float> white = {1, 1, 1, 1};
};

TEST_F(NinePatchColors, ColoursSetBeforeGoingLiveAreDropped) {
    NinePatch patch(1, 1, 4, 4, 0, 1, 0, 1);
    const std::vector<float> colors = distinctColors();
    patch.setColorArray(colors.data());
    EXPECT_FALSE(patch.hasColors());
    patch.setLive(true);
    // Resizing rebuilds the vertices while live, so colours that had been stored earlier instead
    // of dropped would show up here.
    patch.setSize(1, 1, 5, 5, 0, 1, 0, 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(vertexColor(patch, i), white) << i;
    patch.setLive(false);
}

TEST_F(NinePatchColors, ColoursSetWhileLiveReachTheVerticesAndSurviveSetSize) {
    NinePatch patch(1, 1, 4, 4, 0, 1, 0, 1);
    patch.setLive(true);
    const std::vector<float> colors = distinctColors();
    setColorsFromJava(patch, managedArray(colors));
    EXPECT_TRUE(patch.hasColors());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(vertexColor(patch, i), expected(colors, i)) << i;
    // The rebuild writes the colours again, so the panel has to keep them beyond the call that set
    // them.
    patch.setSize(2, 2, 10, 10, 0, 1, 0, 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(vertexColor(patch, i), expected(colors, i)) << i;
    // Going not live keeps them for the next upload.
    patch.setLive(false);
    patch.setSize(2, 2, 12, 12, 0, 1, 0, 1);
    EXPECT_EQ(vertexColor(patch, 9), expected(colors, 9));
}

TEST_F(NinePatchColors, AShortOrMissingManagedArrayChangesNothingAndThrows) {
    NinePatch patch(1, 1, 4, 4, 0, 1, 0, 1);
    patch.setLive(true);
    const std::vector<float> colors = distinctColors();
    // Distinct colours are in place first; against the default white, a reset to white could not
    // be told from no change.
    patch.setColorArray(colors.data());

    // 63 floats, all of them 0.5: a partial copy would show as 0.5 in the first vertices.
    setColorsFromJava(patch, managedArray(std::vector<float>(63, 0.5f)));
    // The exception has to be taken before the test goes on, since most JNI functions must not be
    // called while one is pending.
    EXPECT_NE(testsupport::takePendingException(env).find("IllegalArgumentException"),
              std::string::npos);
    setColorsFromJava(patch, nullptr);
    EXPECT_NE(testsupport::takePendingException(env).find("NullPointerException"),
              std::string::npos);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(vertexColor(patch, i), expected(colors, i)) << i;

    // Longer arrays are fine: the first 64 floats count.
    std::vector<float> longer = distinctColors();
    // Vertex 0 had red 0 before, so reading 0.75 proves that the 65-float array was accepted.
    longer[0] = 0.75f;
    longer.push_back(9);
    setColorsFromJava(patch, managedArray(longer));
    EXPECT_EQ(testsupport::takePendingException(env), "");
    EXPECT_EQ(vertexColor(patch, 0)[0], 0.75f);
    patch.setLive(false);
}

}  // namespace
