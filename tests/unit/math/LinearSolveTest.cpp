// Solving linear systems: TransformBack undoing general affine and projective matrices (the
// latter need the row swap, their last row has no w term), and the recursive elimination on
// systems small enough to check by hand.
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "math/Matrix4x4.h"

using mathtest::apply;
using mathtest::fromElements;
using mathtest::near4;

namespace {

struct TransformBackCase {
    const char* name;
    matrix4x4 m;
    vector4 point;
};

class TransformBackSolve : public ::testing::TestWithParam<TransformBackCase> {};

TEST_P(TransformBackSolve, RecoversThePointThatMapsOntoItsInput) {
    const TransformBackCase& c = GetParam();
    const vector4 in = apply(c.m, c.point);
    vector4 out = {99, 99, 99, 99};
    TransformBack(&out, &in, &c.m);
    EXPECT_TRUE(near4(out, c.point, 1e-4f));
    EXPECT_TRUE(near4(apply(c.m, out), in, 1e-4f));
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, TransformBackSolve,
    ::testing::Values(
        TransformBackCase{"Translation",
                          fromElements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -4, 5, 1}),
                          {1, 2, 3, 1}},
        // Rotation, non-uniform scale, shear and translation together.
        TransformBackCase{"GeneralAffine",
                          fromElements({0.8f, 0.6f, 0.1f, 0, -1.2f, 1.6f, 0.3f, 0, 0.2f, -0.5f,
                                        2.5f, 0, 7, -3, 0.5f, 1}),
                          {1.5f, -2, 0.75f, 1}},
        TransformBackCase{
            "Perspective", Perspective(2, 1.5f, 1, 50, true, false), {0.3f, -0.2f, -4, 1}},
        TransformBackCase{
            "ProjectionTimesView",
            Perspective(2, 2, 1, 10, true, false) * LookAt({1, 2, 6}, {0, 0, 0}, {0, 1, 0}, true),
            {0.5f, 0.25f, -1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixLinearEqSolve, SingleEquation) {
    float row[2] = {6, 4};
    float* rows[1] = {row};
    float result;
    MatrixLinearEqSolveF(&result, rows, 1);
    EXPECT_EQ(result, 1.5f);
}

TEST(MatrixLinearEqSolve, SwapsInARowWhenTheLastLacksTheLastVariable) {
    // x + y + z = 6, y + 2z = 8, 3x + y = 5: solution (1, 2, 3). Each row is the constant,
    // then the coefficients.
    float r0[4] = {6, 1, 1, 1};
    float r1[4] = {8, 0, 1, 2};
    float r2[4] = {5, 3, 1, 0};
    float* rows[3] = {r0, r1, r2};
    float result[3] = {0, 0, 0};
    MatrixLinearEqSolveF(result, rows, 3);
    EXPECT_NEAR(result[0], 1.0f, 1e-5f);
    EXPECT_NEAR(result[1], 2.0f, 1e-5f);
    EXPECT_NEAR(result[2], 3.0f, 1e-5f);
}

}  // namespace
