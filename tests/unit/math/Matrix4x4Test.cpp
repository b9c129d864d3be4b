// 4x4 matrices: operand order of the products, the rotation builders' sense of turn, the affine
// inverse (float and double-checked), the largest axis scale, and the small builders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MathTestUtil.h"
#include "math/Matrix4x4.h"
#include "support/LogCapture.h"

using mathtest::apply;
using mathtest::fromElements;
using mathtest::near16;
using mathtest::near4;

namespace {

constexpr float kPi = 3.14159265358979f;

// The matrix is left uninitialised here because MatrixTranslationF writes all sixteen elements,
// which OverwriteEveryElement checks below.
matrix4x4 translation(float x, float y, float z) {
    matrix4x4 m;
    MatrixTranslationF(m, x, y, z);
    return m;
}

matrix4x4 scaling(float x, float y, float z) {
    matrix4x4 m = matrix4x4::Identity();
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

// No symmetry and a non-trivial bottom row, so any index slip in a product shows.
const matrix4x4 kGeneralA = fromElements({1, 2, -3, 0.5f, 4, -5, 6, 1, 7, 8, -9, 2, -1, 3, 2, 1});
const matrix4x4 kGeneralB = fromElements({0.5f, -1, 2, 0, 3, 1, -2, 1, -4, 2, 1, -1, 2, -3, 5, 2});

TEST(Matrix4x4Product, TranslationOnTheLeftTranslatesTheRotatedPoint) {
    const matrix4x4 t = translation(5, 0, 0);
    // Column vectors turn by -angle: the x axis goes to -y.
    const matrix4x4 r = matrix4x4::RotationZ(kPi / 2);
    const vector4 p = {1, 0, 0, 1};
    // The turn comes first, (1, 0, 0) to (0, -1, 0), and then the shift adds 5 to x. The tolerance
    // is needed because the float cosine of kPi / 2 is tiny but not 0.
    EXPECT_TRUE(near4(apply(t * r, p), {5, -1, 0, 1}, 1e-6f));

    matrix4x4 out;
    MatrixMultiplyF(out, t, r);  // a = t is applied first
    // Now the shift comes first, giving (6, 0, 0), and the turn takes that to (0, -6, 0).
    EXPECT_TRUE(near4(apply(out, p), {0, -6, 0, 1}, 1e-5f));
}

TEST(Matrix4x4Product, AppliesTheRightOperandFirstForGeneralMatrices) {
    const vector4 p = {1.5f, -2, 0.25f, 3};
    // Two separate apply calls give a reference that does not depend on any of the product
    // functions under test.
    const vector4 expected = apply(kGeneralA, apply(kGeneralB, p));
    EXPECT_TRUE(near4(apply(kGeneralA * kGeneralB, p), expected, 1e-4f));

    float mm[16];
    multiplyMM(mm, kGeneralA.m, kGeneralB.m);
    matrix4x4 viaArrays;
    std::memcpy(viaArrays.m, mm, sizeof mm);
    EXPECT_TRUE(near16(viaArrays, kGeneralA * kGeneralB, 0.0f));

    matrix4x4 reversed;
    // MatrixMultiplyF takes the matrix applied first as its first operand, the reverse of
    // operator* and multiplyMM, so A * B is requested by passing B before A.
    MatrixMultiplyF(reversed, kGeneralB, kGeneralA);
    EXPECT_TRUE(near16(reversed, kGeneralA * kGeneralB, 0.0f));
}

TEST(Matrix4x4Product, OutputMayAliasAnOperand) {
    const matrix4x4 expected = kGeneralA * kGeneralB;
    matrix4x4 a = kGeneralA;
    multiplyMM(a.m, a.m, kGeneralB.m);
    EXPECT_TRUE(near16(a, expected, 0.0f));

    matrix4x4 b = kGeneralB;
    // Here the output overwrites the right factor of A * B; the multiplyMM call above overwrote
    // the left one. Both must read what they need before storing.
    MatrixMultiplyF(b, b, kGeneralA);
    EXPECT_TRUE(near16(b, expected, 0.0f));
}

// One rotation axis with both ways to build its matrix: member returns it, free fills an existing
// one. The vectors have w = 0, so they are directions.
struct RotationCase {
    const char* name;
    matrix4x4 (*member)(float);
    void (*free)(matrix4x4&, float);
    vector4 axis;
    // A direction perpendicular to axis, whose turned image shows the sense of the rotation.
    vector4 axisIn;
    // Image of axisIn for angle a: (cos a) * first + (sin a) * second.
    vector4 cosPart, sinPart;
};

const RotationCase kRotations[] = {
    {"X",
     &matrix4x4::RotationX,
     &MatrixRotationXF,
     {1, 0, 0, 0},
     {0, 1, 0, 0},
     {0, 1, 0, 0},
     {0, 0, -1, 0}},
    {"Y",
     &matrix4x4::RotationY,
     &MatrixRotationYF,
     {0, 1, 0, 0},
     {1, 0, 0, 0},
     {1, 0, 0, 0},
     {0, 0, 1, 0}},
    {"Z",
     &matrix4x4::RotationZ,
     &MatrixRotationZF,
     {0, 0, 1, 0},
     {1, 0, 0, 0},
     {1, 0, 0, 0},
     {0, -1, 0, 0}},
};

class Rotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(Rotation, TurnsColumnVectorsByMinusTheAngleAndKeepsTheAxis) {
    const RotationCase& c = GetParam();
    // Not a multiple of a quarter turn, so sine and cosine are both non-zero and differ; a swapped
    // or wrongly signed term cannot hide.
    const float a = 0.3f;
    const matrix4x4 m = c.member(a);
    matrix4x4 viaFree;
    // Bytes of 0xff make each float a NaN. near16 fails on NaN because its test is written as
    // !(difference <= tol), so an element the builder skips is reported.
    std::memset(&viaFree, 0xff, sizeof viaFree);  // every element must be written
    c.free(viaFree, a);
    EXPECT_TRUE(near16(m, viaFree, 0.0f));

    const float ca = std::cos(a), sa = std::sin(a);
    const vector4 expected = {ca * c.cosPart.x + sa * c.sinPart.x,
                              ca * c.cosPart.y + sa * c.sinPart.y,
                              ca * c.cosPart.z + sa * c.sinPart.z, 0};
    EXPECT_TRUE(near4(apply(m, c.axisIn), expected, 1e-6f));
    // The axis of the rotation itself and the homogeneous point at the origin stay fixed.
    EXPECT_TRUE(near4(apply(m, c.axis), c.axis, 0.0f));
    EXPECT_TRUE(near4(apply(m, {0, 0, 0, 1}), {0, 0, 0, 1}, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Axes, Rotation, ::testing::ValuesIn(kRotations),
                         [](const auto& info) { return std::string(info.param.name); });

struct AffineCase {
    const char* name;
    matrix4x4 m;
};

// The blocks have determinants of 1, 3 and about 2.84, far from singular. Transposing the block
// would invert only Rigid; NonUniformScale has columns that are not unit length, and Shear has
// columns that are not even perpendicular.
const AffineCase kAffine[] = {
    {"Rigid", translation(1, 2, 3) * matrix4x4::RotationZ(0.7f) * matrix4x4::RotationX(0.3f)},
    {"NonUniformScale",
     translation(-4, 0.5f, 9) * matrix4x4::RotationY(1.1f) * scaling(2, 0.5f, 3)},
    {"Shear", fromElements({1, 0.5f, 0, 0, 0.25f, 2, 0.1f, 0, 0, -0.3f, 1.5f, 0, 7, -8, 2, 1})},
};

class AffineInverse : public ::testing::TestWithParam<AffineCase> {};

TEST_P(AffineInverse, UndoesTheMatrix) {
    const matrix4x4& m = GetParam().m;
    const matrix4x4 identity = matrix4x4::Identity();
    EXPECT_TRUE(near16(m.inverse() * m, identity, 1e-5f));
    EXPECT_TRUE(near16(m * m.inverse(), identity, 1e-5f));

    matrix4x4 checked;
    ASSERT_EQ(MatrixInverseF(checked, m), 1);
    EXPECT_TRUE(near16(checked, m.inverse(), 1e-5f));
}

TEST_P(AffineInverse, IgnoresTheBottomRowOfItsInput) {
    const matrix4x4 clean = GetParam().m;
    matrix4x4 dirty = clean;
    // Elements 3, 7, 11 and 15 form the bottom row in column-major storage.
    dirty.m[3] = 9;
    dirty.m[7] = -4;
    dirty.m[11] = 2;
    dirty.m[15] = 7;

    const matrix4x4 inv = dirty.inverse();
    EXPECT_TRUE(near16(inv, clean.inverse(), 0.0f));
    EXPECT_EQ(inv.m[3], 0.0f);
    EXPECT_EQ(inv.m[7], 0.0f);
    EXPECT_EQ(inv.m[11], 0.0f);
    EXPECT_EQ(inv.m[15], 1.0f);
    // Applied after it, the dirty input gives the identity except in the row the inverse did
    // not read.
    EXPECT_TRUE(near16(dirty * inv, matrix4x4::Identity(), 1e-5f, {3, 7, 11, 15}));

    matrix4x4 checked;
    ASSERT_EQ(MatrixInverseF(checked, dirty), 1);
    EXPECT_TRUE(near16(checked, clean.inverse(), 1e-5f));
}

TEST_P(AffineInverse, CheckedInverseMayOverwriteItsInput) {
    const matrix4x4 expected = GetParam().m.inverse();
    matrix4x4 m = GetParam().m;
    ASSERT_EQ(MatrixInverseF(m, m), 1);
    EXPECT_TRUE(near16(m, expected, 1e-5f));
}

INSTANTIATE_TEST_SUITE_P(Matrices, AffineInverse, ::testing::ValuesIn(kAffine),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AffineInverse, SingularBlockGivesTheIdentity) {
    const matrix4x4 flat = translation(1, 2, 3) * scaling(1, 1, 0);
    // Unlike MatrixInverseF, inverse() has no status to return: a flattened z axis yields the
    // plain identity, with the translation dropped too. A caller that must tell this from a real
    // result needs the checked function.
    EXPECT_TRUE(near16(flat.inverse(), matrix4x4::Identity(), 0.0f));
}

constexpr float kUlp1 = 1.0f / 8388608.0f;  // 2^-23, the float spacing just above 1
// Integers below 2^24 convert to float exactly, and this factor only shifts their exponent. The
// table values therefore arrive unrounded, and 5802770 + 7525710 = 13328480 holds exactly for the
// stored columns.
constexpr float k22 = 1.0f / 4194304.0f;    // 2^-22

struct CheckedInverseCase {
    const char* name;
    matrix4x4 m;
    int expected;
};

// The last two rows bracket the cutoff for a determinant relative to its terms: about 1e-16 must
// be refused and about 7e-15 accepted. A changed threshold has to stay between them.
const CheckedInverseCase kCheckedInverse[] = {
    {"ZeroScale", scaling(2, 0, 1), 0},
    {"RepeatedColumn", fromElements({1, 2, 3, 0, 4, 5, 6, 0, 1, 2, 3, 0, 1, 1, 1, 1}), 0},
    // Column 2 is exactly column 0 + column 1; the products of these 23-bit values round in
    // double, leaving a determinant near 1e-16 of its terms instead of 0.
    {"SingularButRoundedAway",
     fromElements({5802770 * k22, 8139160 * k22, 8190244 * k22, 0, 7525710 * k22, 5457766 * k22,
                   6139806 * k22, 0, 13328480 * k22, 13596926 * k22, 14330050 * k22, 0, 0, 0, 0,
                   1}),
     0},
    // (1 + e)(1 - e) - 1: a determinant of 2^-46 against terms near 1, about 7e-15 of them,
    // which is still accepted.
    {"NearlySingularButAccepted",
     fromElements({1 + kUlp1, 1, 0, 0, 1, 1 - kUlp1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 1},
};

class CheckedInverse : public ::testing::TestWithParam<CheckedInverseCase> {};

TEST_P(CheckedInverse, RefusesSingularAndIllConditionedInputAndLeavesOutAlone) {
    const CheckedInverseCase& c = GetParam();
    matrix4x4 out;
    for (float& e : out.m) e = 42.0f;
    EXPECT_EQ(MatrixInverseF(out, c.m), c.expected);
    int untouched = 0;
    for (float e : out.m) untouched += e == 42.0f;
    // A refusal must leave all sixteen markers in place, and a success must replace every one. The
    // accepted case can be counted this way because its inverse holds only 0, 1 and values around
    // 7e13 in size, never 42.
    EXPECT_EQ(untouched, c.expected == 0 ? 16 : 0);
}

INSTANTIATE_TEST_SUITE_P(Matrices, CheckedInverse, ::testing::ValuesIn(kCheckedInverse),
                         [](const auto& info) { return std::string(info.param.name); });

struct MaxScaleCase {
    const char* name;
    matrix4x4 m;
    float expected;
};

// RotatedStretch has 2 * cos(0.4), about 1.84, as its first diagonal element, so the expected 2
// can only come from the length of a whole column. BottomRowCounts is sqrt(3 * 3 + 4 * 4) = 5, and
// the unit-diagonal row would give sqrt(26) without the short cut.
const MaxScaleCase kMaxScale[] = {
    {"StretchedAlongZ", scaling(1, 1, 3), 3},
    {"TranslationDoesNotCount", translation(100, 0, 0) * scaling(1, 1, 3), 3},
    {"RotatedStretch", matrix4x4::RotationZ(0.4f) * scaling(2, 1, 1), 2},
    {"UniformShrink", scaling(0.5f, 0.5f, 0.5f), 0.5f},
    // The image of an axis is taken with all four rows, so a bottom-row entry lengthens it.
    {"BottomRowCounts", fromElements({3, 0, 0, 4, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}), 5},
    // A unit diagonal short-cuts to 1 even though the shear lengthens the y axis.
    {"UnitDiagonalShortCut", fromElements({1, 0, 0, 0, 5, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 1},
};

class MaxScale : public ::testing::TestWithParam<MaxScaleCase> {};

TEST_P(MaxScale, IsTheLongestAxisImage) {
    EXPECT_FLOAT_EQ(GetParam().m.calculateMaxScale(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Matrices, MaxScale, ::testing::ValuesIn(kMaxScale),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Matrix4x4Builders, OverwriteEveryElement) {
    matrix4x4 m;
    for (float& e : m.m) e = 13.0f;
    setIdentity(m.m);
    EXPECT_TRUE(near16(m, fromElements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0.0f));

    // Refilled because a translation shares its zeros and ones with the identity just written;
    // elements left over from that would pass unnoticed.
    for (float& e : m.m) e = 13.0f;
    MatrixTranslationF(m, 1, -2, 3);
    EXPECT_TRUE(near16(m, fromElements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -2, 3, 1}), 0.0f));
    EXPECT_TRUE(near4(apply(m, {4, 5, 6, 1}), {5, 3, 9, 1}, 0.0f));
}

TEST(Matrix4x4Builders, TransposeSwapsRowsAndColumnsInPlaceToo) {
    matrix4x4 in;
    for (int i = 0; i < 16; ++i) in.m[i] = static_cast<float>(i);
    matrix4x4 out;
    MatrixTransposeF(out, in);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_EQ(out.m[4 * c + r], in.m[4 * r + c]);
    }
    // Runs after the loop, which still needs the original input. In place, each mirrored pair has
    // to be exchanged: writing 4 into element 1 before saving it would lose the 1 that belongs in
    // element 4.
    MatrixTransposeF(in, in);
    EXPECT_TRUE(near16(in, out, 0.0f));
}

TEST(Matrix4x4Builders, InvertMOnlyLogsThatItIsMissing) {
    testsupport::LogCapture log;
    float out[16], in[16];
    for (int i = 0; i < 16; ++i) {
        out[i] = -1.0f;
        // The comparison is 1 on the diagonal and 0 elsewhere, so the input is the identity. It is
        // invertible, so the untouched output cannot be put down to a singular input.
        in[i] = static_cast<float>(i == 0 || i == 5 || i == 10 || i == 15);
    }
    invertM(out, in);
    for (float e : out) EXPECT_EQ(e, -1.0f);
    // The whole capture is compared, so the call must log exactly one error line, trailing newline
    // included.
    EXPECT_EQ(log.lines(),
              (std::vector<testsupport::LogLine>{
                  {testsupport::LogCapture::kError, "Matrix4x4", "invertM not implemented\n"}}));
}

}  // namespace
