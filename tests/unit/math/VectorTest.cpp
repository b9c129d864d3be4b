// Vectors: normalisation, dot and cross products, the transposed (row-vector) products with
// matrices, and the unit axes.
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "math/Matrix3x3.h"
#include "math/Matrix4x4.h"
#include "math/Vector.h"

namespace {

TEST(Vector, NormalizeScalesToUnitLengthInPlaceToo) {
    vector3 out;
    // The length is exactly 13, since 9 + 16 + 144 = 169, which gives the expected fractions.
    Vec3NormalizeF(out, {3, 4, 12});
    EXPECT_FLOAT_EQ(out.x, 3.0f / 13);
    EXPECT_FLOAT_EQ(out.y, 4.0f / 13);
    EXPECT_FLOAT_EQ(out.z, 12.0f / 13);

    vector3 v = {0, -0.5f, 0};
    // Source and destination are the same object here, so the length has to be complete before a
    // component is overwritten.
    Vec3NormalizeF(v, v);
    EXPECT_EQ(v.y, -1.0f);
}

TEST(Vector, NormalizingZeroIsNotFinite) {
    vector3 out;
    // A zero length is not caught but divided by, so callers must rule out zero vectors
    // themselves.
    Vec3NormalizeF(out, {0, 0, 0});
    EXPECT_FALSE(std::isfinite(out.x));
}

TEST(Vector, CrossProductIsRightHandedAndPerpendicular) {
    vector3 z;
    Vec3CrossProductF(z, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 1.0f);

    const vector3 a = {1.5f, -2, 3}, b = {4, 0.5f, -1};
    vector3 c;
    Vec3CrossProductF(c, a, b);
    // c is (0.5, 13.5, 8.75), so this sums 0.75 - 27 + 26.25; the tolerance allows for rounding in
    // other evaluation orders.
    EXPECT_NEAR(Vec3DotProductF(c, a), 0.0f, 1e-5f);
    EXPECT_NEAR(Vec3DotProductF(c, b), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Vec3DotProductF(a, b), 1.5f * 4 - 2 * 0.5f - 3);

    vector3 aliased = a;
    // The output is also the first operand: storing x = 0.5 before y and z are computed would
    // spoil both.
    Vec3CrossProductF(aliased, aliased, b);
    EXPECT_EQ(aliased.x, c.x);
    EXPECT_EQ(aliased.y, c.y);
    EXPECT_EQ(aliased.z, c.z);
}

TEST(Vector, Vector3TimesMatrixUsesTheVectorAsARow) {
    const matrix3x3 m = {{1, 2, 3, 4, 5, 6, 7, 8, 10}};
    const vector3 v = {1, -1, 2};
    // Row vector times column-major m: component i is column i dotted with v.
    const vector3 r = v * m;
    // Column 0 holds 1, 2, 3, giving 5; treating v as a column would use 1, 4, 7 and give 11.
    EXPECT_EQ(r.x, 1 - 2 + 6.0f);
    EXPECT_EQ(r.y, 4 - 5 + 12.0f);
    EXPECT_EQ(r.z, 7 - 8 + 20.0f);

    vector3 inPlace = v;
    inPlace *= m;
    EXPECT_EQ(inPlace.x, r.x);
    EXPECT_EQ(inPlace.y, r.y);
    EXPECT_EQ(inPlace.z, r.z);
}

TEST(Vector, Vector4TimesMatrixEqualsTheTransposeApplied) {
    const matrix4x4 m =
        mathtest::fromElements({1, 2, -3, 0.5f, 4, -5, 6, 1, 7, 8, -9, 2, -1, 3, 2, 1});
    matrix4x4 t;
    MatrixTransposeF(t, m);
    const vector4 v = {1.5f, -2, 0.25f, 3};
    // The tolerance is zero, so both routes must produce the same floats.
    EXPECT_TRUE(mathtest::near4(v * m, mathtest::apply(t, v), 0.0f));
}

TEST(Vector, UnitAxesAreHomogeneousDirections) {
    const vector4 axes[3] = {vector4::X, vector4::Y, vector4::Z};
    for (int i = 0; i < 3; ++i) {
        const float e[4] = {axes[i].x, axes[i].y, axes[i].z, axes[i].w};
        // For k = 3 the expected value is 0: with w = 0 a translation leaves the axis unchanged.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(e[k], k == i ? 1.0f : 0.0f) << i << "," << k;
    }
}

}  // namespace
