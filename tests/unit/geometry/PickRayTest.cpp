// Picking as an app does it: a ray through a window pixel, then the nearest triangle in front.
//  - Camera::rayThroughPixel: hand-computed directions on a square and a wide target, the
//    inverse of project, and no ray without a target;
//  - Shape3D::pickNearest on a hand-made concave mesh of three triangles that one ray crosses
//    (behind the eye, far, near, in that list order) under a scaled and moved world matrix:
//    the nearest at t >= 0 wins, t is the eye-space distance, misses leave the outputs alone;
//    hitTest (first in list order, hits behind counted) stays as it is.
// No GL: the projection and the triangle list are client-side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "math/Matrix4x4.h"
#include "mesh/InterleavedGeometryBuffers.h"
#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/Shape3D.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;

// ---------------------------------------------------------------- rayThroughPixel

struct PixelRay {
    const char* name;
    int width, height;
    float x, y;
    vector3 towards;  // the direction before normalising, worked out by hand
};

// 90 degrees across the longer side, near 1: on a 64 x 64 target the plane z = -1 spans -1..1
// both ways; on a 128 x 64 one it spans -1..1 across and -0.5..0.5 down.
const PixelRay kPixelRays[] = {
    {"Centre", 64, 64, 32, 32, {0, 0, -1}},
    {"UpperRightQuarter", 64, 64, 48, 16, {0.5f, 0.5f, -1}},
    {"LowerLeftCorner", 64, 64, 0, 64, {-1, -1, -1}},
    {"WideRightEdge", 128, 64, 128, 32, {1, 0, -1}},
    {"WideTopEdge", 128, 64, 64, 0, {0, 0.5f, -1}},
};

class RayThroughPixel : public ::testing::TestWithParam<PixelRay> {
protected:
    void SetUp() override {
        camera.setFrustum(1.0f, 100.0f, kQuarterTurn);
        camera.setRenderTarget(&target);
        target.setSize(GetParam().width, GetParam().height);
        camera.setWorldTransform(matrix4x4::Identity());
    }
    Es2ActivityNativeRenderTarget target;
    Camera camera;
};

TEST_P(RayThroughPixel, IsTheUnitRayFromTheEyeThatProjectsBackOntoThePixel) {
    const PixelRay& c = GetParam();
    vector4 origin{9, 9, 9, 9};
    vector3 direction{9, 9, 9};
    ASSERT_TRUE(camera.rayThroughPixel(c.x, c.y, origin, direction));
    EXPECT_EQ(origin.x, 0.0f);
    EXPECT_EQ(origin.y, 0.0f);
    EXPECT_EQ(origin.z, 0.0f);
    EXPECT_EQ(origin.w, 1.0f);
    const float length = std::sqrt(c.towards.x * c.towards.x + c.towards.y * c.towards.y +
                                   c.towards.z * c.towards.z);
    EXPECT_NEAR(direction.x, c.towards.x / length, 1e-6f);
    EXPECT_NEAR(direction.y, c.towards.y / length, 1e-6f);
    EXPECT_NEAR(direction.z, c.towards.z / length, 1e-6f);
    // The view is the identity, so eye space is world space for project.
    vector3 window;
    ASSERT_TRUE(camera.project(vector3{7 * direction.x, 7 * direction.y, 7 * direction.z}, window,
                               nullptr));
    EXPECT_NEAR(window.x, c.x, 1e-3f);
    EXPECT_NEAR(window.y, c.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Pixels, RayThroughPixel, ::testing::ValuesIn(kPixelRays),
                         [](const ::testing::TestParamInfo<PixelRay>& info) {
                             return std::string(info.param.name);
                         });

TEST(RayThroughPixelWithoutTarget, GivesNoRayAndWritesNothing) {
    Camera camera;
    vector4 origin{9, 9, 9, 9};
    vector3 direction{9, 9, 9};
    EXPECT_FALSE(camera.rayThroughPixel(1, 1, origin, direction));
    EXPECT_EQ(origin.w, 9.0f);
    EXPECT_EQ(direction.z, 9.0f);
}

// ---------------------------------------------------------------- pickNearest

constexpr int kFloats = InterleavedGeometryBuffers::kDefaultFloatsPerVertex;

// Object z of the three triangles, in list order. The world matrix scales by 2 and moves by
// (1, 0, -5): world z = 2 z - 5, so they stand at world z = +4 (behind the eye at the origin),
// -8 (far) and -3 (near). Each is the triangle (-1.5, -1), (0.5, -1), (-0.5, 1) of object x, y,
// which world x = 0 (object x = -0.5) crosses at object y = 0, where u = 0.25, v = 0.5 of the
// edges and the texture coordinate (0, 0) + u (1, 0) + v (0.5, 1) = (0.5, 0.5).
constexpr float kBehindZ = 4.5f, kFarZ = -1.5f, kNearZ = 1.0f;

class PickNearest : public ::testing::Test {
protected:
    void SetUp() override {
        camera.setFrustum(1.0f, 100.0f, kQuarterTurn);
        camera.setRenderTarget(&target);
        target.setSize(64, 64);
        camera.setWorldTransform(matrix4x4::Identity());

        data.assign(9 * kFloats, 0.0f);
        const float xy[3][2] = {{-1.5f, -1}, {0.5f, -1}, {-0.5f, 1}};
        const float uv[3][2] = {{0, 0}, {1, 0}, {0.5f, 1}};
        const float z[3] = {kBehindZ, kFarZ, kNearZ};
        for (int t = 0; t < 3; ++t) {
            for (int k = 0; k < 3; ++k) {
                float* f = &data[(3 * t + k) * kFloats];
                f[0] = xy[k][0];
                f[1] = xy[k][1];
                f[2] = z[t];
                f[10] = uv[k][0];
                f[11] = uv[k][1];
            }
        }
        for (unsigned short i = 0; i < 9; ++i) indices.push_back(i);
        void** pointers = static_cast<void**>(std::malloc(sizeof(void*)));
        int* counts = static_cast<int*>(std::malloc(sizeof(int)));
        pointers[0] = indices.data();
        counts[0] = 9;
        mesh.setInterleavedIndexedBuffer(GL_TRIANGLES, data.data(), 9, pointers, 1, counts,
                                         GL_UNSIGNED_SHORT);
        shape.setGeometryBuffer(&mesh);
        matrix4x4 world = matrix4x4::Identity();
        world.m[0] = world.m[5] = world.m[10] = 2.0f;
        world.m[12] = 1.0f;
        world.m[14] = -5.0f;
        shape.setWorldTransform(world);
    }

    Es2ActivityNativeRenderTarget target;
    Camera camera;
    std::vector<float> data;
    std::vector<unsigned short> indices;
    InterleavedGeometryBuffers mesh;
    Shape3D shape;
};

struct PickCase {
    const char* name;
    vector4 origin;  // eye space (= world space: the view is the identity)
    vector3 direction;
    bool hit;
    float objectZ;  // of the triangle picked
    float t;
};

const PickCase kPicks[] = {
    {"FromTheEyeTheNearestOfThree", {0, 0, 0, 1}, {0, 0, -1}, true, kNearZ, 3},
    {"FromBetweenTheFarOne", {0, 0, -5, 1}, {0, 0, -1}, true, kFarZ, 3},
    {"TurnedRoundTheOneBehind", {0, 0, 0, 1}, {0, 0, 1}, true, kBehindZ, 4},
    {"TAlongALongerDirectionIsInItsUnits", {0, 0, 0, 1}, {0, 0, -2}, true, kNearZ, 1.5f},
    {"AllBehindIsAMiss", {0, 0, -9, 1}, {0, 0, -1}, false, 0, 0},
    {"BesideIsAMiss", {5, 0, 0, 1}, {0, 0, -1}, false, 0, 0},
};

class PickNearestCases : public PickNearest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickNearestCases, PicksTheNearestTriangleInFront) {
    const PickCase& c = GetParam();
    float uvt[3] = {7, 7, 7};
    float point[3] = {7, 7, 7};
    ASSERT_EQ(shape.pickNearest(&camera, c.origin, c.direction, uvt, point), c.hit);
    if (!c.hit) {
        EXPECT_EQ(uvt[0], 7.0f);
        EXPECT_EQ(uvt[2], 7.0f);
        EXPECT_EQ(point[0], 7.0f);
        return;
    }
    EXPECT_NEAR(point[0], -0.5f, 1e-5f);
    EXPECT_NEAR(point[1], 0.0f, 1e-5f);
    EXPECT_NEAR(point[2], c.objectZ, 1e-5f);
    EXPECT_NEAR(uvt[0], 0.5f, 1e-5f);
    EXPECT_NEAR(uvt[1], 0.5f, 1e-5f);
    EXPECT_NEAR(uvt[2], c.t, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Rays, PickNearestCases, ::testing::ValuesIn(kPicks),
                         [](const ::testing::TestParamInfo<PickCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PickNearest, ThroughThePixelOfAMovedCamera) {
    // The camera steps back to world z = +2 (view = translation by -2): the centre pixel's ray
    // meets the near triangle at world z = -3, 5 units away.
    matrix4x4 view;
    MatrixTranslationF(view, 0, 0, -2);
    camera.setWorldTransform(view);
    vector4 origin;
    vector3 direction;
    ASSERT_TRUE(camera.rayThroughPixel(32, 32, origin, direction));
    float uvt[3], point[3];
    ASSERT_TRUE(shape.pickNearest(&camera, origin, direction, uvt, point));
    EXPECT_NEAR(point[2], kNearZ, 1e-5f);
    EXPECT_NEAR(uvt[2], 5.0f, 1e-5f);
}

TEST_F(PickNearest, TheFirstHitTestStillAnswersTheFirstTriangleInListOrder) {
    float uvt[3], point[3];
    ASSERT_TRUE(shape.hitTest(&camera, vector4{0, 0, 0, 1}, vector3{0, 0, -1}, uvt, point));
    EXPECT_NEAR(point[2], kBehindZ, 1e-5f);
    EXPECT_NEAR(uvt[2], -4.0f, 1e-5f);
}

TEST_F(PickNearest, NoGeometryOrCameraIsAMiss) {
    float uvt[3], point[3];
    EXPECT_FALSE(shape.pickNearest(nullptr, vector4{0, 0, 0, 1}, vector3{0, 0, -1}, uvt, point));
    Shape3D bare;
    EXPECT_FALSE(bare.pickNearest(&camera, vector4{0, 0, 0, 1}, vector3{0, 0, -1}, uvt, point));
}

}  // namespace
