// 3x3 matrices: the block taken from a 4x4, brace initialisation, the float-array helpers
// (product order, aliasing, agreement with the 4x4 product), determinant and inverse.
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "math/Matrix3x3.h"
#include "math/Matrix4x4.h"

using mathtest::fromElements;
using mathtest::nearElements;

namespace {

// Column-major, no symmetry.
const float kA[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
const float kB[9] = {0.5f, -1, 2, 3, 1, -2, -4, 2, 1};
const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST(Matrix3x3, FromMatrix4x4TakesTheUpperLeftBlock) {
    matrix4x4 m;
    // Each element holds its own index, so the expected list names the source slots: 3, 7, 11
    // (bottom row) and 12 to 15 (last column) are dropped.
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
    const matrix3x3 block(m);
    const float expected[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    EXPECT_TRUE(nearElements(block.m, expected, 9, 0.0f));
}

TEST(Matrix3x3, BraceInitialisationFillsTheNineElements) {
    const matrix3x3 m = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.m[i], i + 1.0f);
    const matrix3x3 zero{};
    for (float e : zero.m) EXPECT_EQ(e, 0.0f);
    EXPECT_TRUE(nearElements(matrix3x3::Identity().m, kIdentity, 9, 0.0f));
}

TEST(Matrix3x3, MultM3V3MapsTheVectorThroughTheColumns) {
    const float v[3] = {1, 2, 3};
    float out[3];
    multM3V3(out, kA, v);
    // 1 * column 0 + 2 * column 1 + 3 * column 2.
    const float expected[3] = {1 + 8 + 21, 2 + 10 + 24, 3 + 12 + 30};
    EXPECT_TRUE(nearElements(out, expected, 3, 0.0f));

    float inPlace[3] = {1, 2, 3};
    // Output and input are the same array, so the input has to be read before it is overwritten.
    // Storing 30 in element 0 too early would turn element 1 into 2 * 30 + 10 + 24 = 94 instead of
    // 36.
    multM3V3(inPlace, kA, inPlace);
    EXPECT_TRUE(nearElements(inPlace, expected, 3, 0.0f));
}

TEST(Matrix3x3, MultM3M3AppliesTheRightOperandFirst) {
    float ab[9];
    multM3M3(ab, kA, kB);
    const float v[3] = {0.5f, -3, 2};
    float bv[3], abv[3], viaProduct[3];
    multM3V3(bv, kB, v);
    multM3V3(abv, kA, bv);
    multM3V3(viaProduct, ab, v);
    // The operands do not commute, so a swapped product shows: kB then kA sends v to x = 48.25,
    // while kA then kB gives x = -6.75.
    EXPECT_TRUE(nearElements(viaProduct, abv, 3, 1e-4f));

    float aliased[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    multM3M3(aliased, aliased, kB);
    EXPECT_TRUE(nearElements(aliased, ab, 9, 0.0f));
    float aliasedRight[9] = {0.5f, -1, 2, 3, 1, -2, -4, 2, 1};
    multM3M3(aliasedRight, kA, aliasedRight);
    EXPECT_TRUE(nearElements(aliasedRight, ab, 9, 0.0f));
}

TEST(Matrix3x3, ProductAgreesWithTheBlockOfThe4x4Product) {
    const matrix4x4 a = fromElements({1, 2, -3, 0, 4, -5, 6, 0, 7, 8, -9, 0, -1, 3, 2, 1});
    const matrix4x4 b = fromElements({0.5f, -1, 2, 0, 3, 1, -2, 0, -4, 2, 1, 0, 2, -3, 5, 1});
    float product[9];
    multM3M3(product, matrix3x3(a).m, matrix3x3(b).m);
    // Both inputs have the bottom row 0 0 0 1, so the translation column of a is multiplied by
    // zeros and adds nothing to the block. With another bottom row in b the two sides would
    // differ.
    EXPECT_TRUE(nearElements(product, matrix3x3(a * b).m, 9, 0.0f));
}

TEST(Matrix3x3, Determinant) {
    const float diagonal[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
    EXPECT_EQ(determinantM3(diagonal), 24.0f);
    // Rows (1 2 3), (0 1 4), (5 6 0) stored by column.
    const float unimodular[9] = {1, 0, 5, 2, 1, 6, 3, 4, 0};
    // Along the first row: 1 * (0 - 24) - 2 * (0 - 20) + 3 * (0 - 5) = 1.
    EXPECT_EQ(determinantM3(unimodular), 1.0f);
    // Swapping two columns flips the sign, which an index slip in the formula would not.
    const float swapped[9] = {2, 1, 6, 1, 0, 5, 3, 4, 0};
    EXPECT_EQ(determinantM3(swapped), -1.0f);
}

TEST(Matrix3x3, InverseOfTheIdentityIsTheIdentity) {
    float out[9];
    inverseM3(out, kIdentity);
    EXPECT_TRUE(nearElements(out, kIdentity, 9, 0.0f));
}

TEST(Matrix3x3, InverseUndoesAGeneralMatrixInPlaceToo) {
    float inv[9], product[9];
    // kA has determinant -3. Its last element must not become 9, because the columns would then be
    // linearly dependent and there would be no inverse to test.
    inverseM3(inv, kA);
    multM3M3(product, kA, inv);
    EXPECT_TRUE(nearElements(product, kIdentity, 9, 1e-5f));
    multM3M3(product, inv, kA);
    EXPECT_TRUE(nearElements(product, kIdentity, 9, 1e-5f));

    float inPlace[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    inverseM3(inPlace, inPlace);
    EXPECT_TRUE(nearElements(inPlace, inv, 9, 0.0f));
}

TEST(Matrix3x3, InverseOfASingularMatrixIsNotFinite) {
    // Column 2 = column 0 + column 1.
    const float singular[9] = {1, 2, 3, 4, 5, 6, 5, 7, 9};
    // The check below depends on an exact 0. A tiny rounding residue in the determinant would give
    // huge but finite elements; these small integers leave none.
    ASSERT_EQ(determinantM3(singular), 0.0f);
    float out[9];
    inverseM3(out, singular);
    for (float e : out) EXPECT_FALSE(std::isfinite(e)) << e;
}

}  // namespace
