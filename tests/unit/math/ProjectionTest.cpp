// Projections and the view matrix: element layout of Perspective and PerspectiveFov in all
// handedness / rotation combinations, where points land in clip space, the product-built
// rotation of MatrixPerspectiveFovRHF, and LookAt including its degenerate inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "math/Matrix4x4.h"

using mathtest::apply;
using mathtest::fromElements;
using mathtest::near16;
using mathtest::near4;

namespace {

constexpr float kPi = 3.14159265358979f;

struct ProjectionCase {
    const char* name;
    matrix4x4 actual;
    matrix4x4 expected;
};

class Projection : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(Projection, HasTheExpectedElements) {
    EXPECT_TRUE(near16(GetParam().actual, GetParam().expected, 1e-6f));
}

// Perspective(2, 2, 1, 101): d = 2, k = 1 / (1 - 101) = -0.01.
// PerspectiveFov(pi/2, 2, 1, 3): t = tan(pi/4) = 1, k = -0.5, so m10 = 4k, m14 = 6k.
INSTANTIATE_TEST_SUITE_P(
    Builders, Projection,
    ::testing::Values(
        ProjectionCase{"PerspectiveRightHanded", Perspective(2, 2, 1, 101, true, false),
                       fromElements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.02f, -1, 0, 0, -2.02f, 0})},
        ProjectionCase{"PerspectiveLeftHanded", Perspective(2, 2, 1, 101, false, false),
                       fromElements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.02f, 1, 0, 0, -2.02f, 0})},
        // A 2 x 4 window: m4 = -d / width, m1 = d / height.
        ProjectionCase{
            "PerspectiveRotated", Perspective(2, 4, 1, 101, true, true),
            fromElements({0, 0.5f, 0, 0, -1, 0, 0, 0, 0, 0, -1.02f, -1, 0, 0, -2.02f, 0})},
        ProjectionCase{"FovRightHanded", PerspectiveFov(kPi / 2, 2, 1, 3, true, false),
                       fromElements({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0})},
        ProjectionCase{"FovLeftHanded", PerspectiveFov(kPi / 2, 2, 1, 3, false, false),
                       fromElements({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, -3, 0})},
        ProjectionCase{"FovRotated", PerspectiveFov(kPi / 2, 2, 1, 3, true, true),
                       fromElements({0, 2, 0, 0, -1, 0, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0})},
        ProjectionCase{"FovRHIsRightHandedFov", PerspectiveFovRH(0.9f, 1.5f, 0.5f, 40, true),
                       PerspectiveFov(0.9f, 1.5f, 0.5f, 40, true, true)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Perspective, MapsTheViewWindowOntoTheClipCube) {
    const float width = 3, height = 2, zNear = 0.5f, zFar = 20;
    const matrix4x4 rh = Perspective(width, height, zNear, zFar, true, false);
    // Right-handed looks down -z; the corner of the window at the near plane is a corner of
    // the cube and the far plane lands on z = +1 after the divide.
    const vector4 corner = apply(rh, {width / 2, height / 2, -zNear, 1});
    EXPECT_TRUE(near4({corner.x / corner.w, corner.y / corner.w, corner.z / corner.w, 1},
                      {1, 1, -1, 1}, 1e-5f));
    const vector4 farCentre = apply(rh, {0, 0, -zFar, 1});
    EXPECT_NEAR(farCentre.z / farCentre.w, 1.0f, 1e-5f);

    const matrix4x4 lh = Perspective(width, height, zNear, zFar, false, false);
    const vector4 lhCorner = apply(lh, {-width / 2, height / 2, zNear, 1});
    EXPECT_TRUE(
        near4({lhCorner.x / lhCorner.w, lhCorner.y / lhCorner.w, lhCorner.z / lhCorner.w, 1},
              {-1, 1, -1, 1}, 1e-5f));
}

TEST(PerspectiveFovRHF, UnrotatedMatchesPerspectiveFovRH) {
    matrix4x4 out;
    for (float& e : out.m) e = 99.0f;
    MatrixPerspectiveFovRHF(out, 0.8f, 1.6f, 0.1f, 50, false);
    EXPECT_TRUE(near16(out, PerspectiveFovRH(0.8f, 1.6f, 0.1f, 50, false), 1e-5f));
}

TEST(PerspectiveFovRHF, RotatedIsAQuarterTurnAppliedAfterTheProjection) {
    const float aspect = 0.5f;
    matrix4x4 out;
    MatrixPerspectiveFovRHF(out, kPi / 2, aspect, 1, 3, true);
    // Unrotated with the aspect inverted: m0 = f * aspect, m5 = f, f = 1 / tan(pi/4).
    const float f = 1.0f / std::tan(0.25f * kPi);
    // The turn's cosine is the float cosine of pi/2, not 0, so it leaves tiny diagonal terms.
    const float cosQuarterTurn = std::cos(kPi / 2);
    ASSERT_NE(cosQuarterTurn, 0.0f);
    EXPECT_FLOAT_EQ(out.m[1], f * aspect);
    EXPECT_FLOAT_EQ(out.m[4], -f);
    EXPECT_FLOAT_EQ(out.m[0], cosQuarterTurn * f * aspect);
    EXPECT_FLOAT_EQ(out.m[5], cosQuarterTurn * f);
    // The depth columns are untouched by a turn about z.
    EXPECT_TRUE(near16(out, fromElements({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}),
                       1e-6f, {0, 1, 4, 5}));
}

struct LookAtCase {
    const char* name;
    vector3 eye, target, up;
    bool rightHanded;
};

class LookAtView : public ::testing::TestWithParam<LookAtCase> {};

TEST_P(LookAtView, PutsTheEyeAtTheOriginAndTheTargetOnTheDepthAxis) {
    const LookAtCase& c = GetParam();
    const matrix4x4 v = LookAt(c.eye, c.target, c.up, c.rightHanded);
    const float dx = c.target.x - c.eye.x, dy = c.target.y - c.eye.y, dz = c.target.z - c.eye.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_TRUE(near4(apply(v, {c.eye.x, c.eye.y, c.eye.z, 1}), {0, 0, 0, 1}, 1e-5f));
    // Right-handed views look down -z, left-handed down +z.
    EXPECT_TRUE(near4(apply(v, {c.target.x, c.target.y, c.target.z, 1}),
                      {0, 0, c.rightHanded ? -distance : distance, 1}, 1e-5f));
    // The image of up has no sideways component.
    EXPECT_NEAR(apply(v, {c.up.x, c.up.y, c.up.z, 0}).x, 0.0f, 1e-5f);
    EXPECT_GT(apply(v, {c.up.x, c.up.y, c.up.z, 0}).y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Views, LookAtView,
    ::testing::Values(LookAtCase{"AlongZRightHanded", {0, 0, 5}, {0, 0, 0}, {0, 1, 0}, true},
                      LookAtCase{"AlongZLeftHanded", {0, 0, 5}, {0, 0, 0}, {0, 1, 0}, false},
                      LookAtCase{"Oblique", {3, 4, 5}, {1, 1, 1}, {0, 2, 0}, true},
                      LookAtCase{"ObliqueLeftHanded", {-2, 1, 7}, {0.5f, -1, 2}, {0, 1, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LookAt, AxisAlignedViewIsATranslation) {
    const matrix4x4 v = LookAt({1, 2, 5}, {1, 2, 0}, {0, 1, 0}, true);
    EXPECT_TRUE(
        near16(v, fromElements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -5, 1}), 1e-6f));
}

TEST(LookAt, SideVectorIsNotRenormalised) {
    // Up at 45 degrees to the line of sight: |up x forward| = sin 45.
    const matrix4x4 v = LookAt({0, 1, 1}, {0, 0, 0}, {0, 1, 0}, true);
    const float sideLength = std::sqrt(v.m[0] * v.m[0] + v.m[4] * v.m[4] + v.m[8] * v.m[8]);
    EXPECT_NEAR(sideLength, std::sqrt(0.5f), 1e-6f);
}

TEST(LookAt, ZeroLengthInputsStayZeroInsteadOfBecomingNaN) {
    const matrix4x4 sameEye = LookAt({1, 2, 3}, {1, 2, 3}, {0, 1, 0}, true);
    const matrix4x4 noUp = LookAt({0, 0, 5}, {0, 0, 0}, {0, 0, 0}, true);
    for (const matrix4x4* m : {&sameEye, &noUp}) {
        for (float e : m->m) EXPECT_TRUE(std::isfinite(e));
        EXPECT_EQ(m->m[15], 1.0f);
    }
    // Without a direction there is no side or up row either.
    for (int i : {0, 4, 8, 1, 5, 9}) EXPECT_EQ(sameEye.m[i], 0.0f) << i;
    EXPECT_EQ(noUp.m[10], 1.0f);
}

}  // namespace
