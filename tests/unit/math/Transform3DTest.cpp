// Transform3D: the flag-driven composition (a table over which parts each side carries,
// including stored fields that the flags say to ignore), aliasing of the output, agreement with
// the matrix product for uniform scales, and the conversion to a 4x4 matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "math/Matrix4x4.h"
#include "math/Transform3D.h"

using mathtest::apply;
using mathtest::near16;
using mathtest::near4;
using mathtest::nearElements;

namespace {

constexpr uint32_t R = Transform3D::ROTATION;
constexpr uint32_t S = Transform3D::SCALE;
constexpr uint32_t T = Transform3D::TRANSLATION;

constexpr float kGarbage = -777.0f;

Transform3D make(std::initializer_list<float> rotation, std::initializer_list<float> translation,
                 std::initializer_list<float> scale, uint32_t flags) {
    Transform3D t;
    float* dst[3] = {t.rotation, t.translation, t.scale};
    const std::initializer_list<float>* src[3] = {&rotation, &translation, &scale};
    const int sizes[3] = {9, 3, 3};
    for (int part = 0; part < 3; ++part) {
        int i = 0;
        for (float v : *src[part]) dst[part][i++] = v;
        for (; i < sizes[part]; ++i) dst[part][i] = kGarbage;  // an empty list means garbage
    }
    t.flags = flags;
    return t;
}

const std::initializer_list<float> kIdRot = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// Column-major quarter turn taking x to y and y to -x.
const std::initializer_list<float> kQuarter = {0, 1, 0, -1, 0, 0, 0, 0, 1};
const std::initializer_list<float> kShear = {1, 0, 0, 0.5f, 1, 0, 0, 0, 1};
const std::initializer_list<float> kZero3 = {0, 0, 0};
const std::initializer_list<float> kOne3 = {1, 1, 1};

struct MultiplyCase {
    const char* name;
    Transform3D a, b, expected;
};

const MultiplyCase kMultiply[] = {
    {"BothNeutralIgnoreStoredFields", make({}, {}, {}, 0), make({}, {}, {}, 0),
     make(kIdRot, kZero3, kOne3, 0)},
    {"NeutralLeftCopiesRight", make({}, {}, {}, 0), make(kQuarter, {4, 5, 6}, {2, 2, 2}, R | S | T),
     make(kQuarter, {4, 5, 6}, {2, 2, 2}, R | S | T)},
    {"NeutralRightCopiesLeft", make(kQuarter, {4, 5, 6}, {2, 2, 2}, R | S | T), make({}, {}, {}, 0),
     make(kQuarter, {4, 5, 6}, {2, 2, 2}, R | S | T)},
    // Fields whose bit is clear hold garbage: a's rotation, b's translation.
    {"TranslationOverRotation", make({}, {1, 2, 3}, kOne3, T), make(kQuarter, {}, kOne3, R),
     make(kQuarter, {1, 2, 3}, kOne3, R | T)},
    {"RotationTurnsChildTranslation", make(kQuarter, kZero3, kOne3, R),
     make(kIdRot, {1, 0, 0}, kOne3, T), make(kQuarter, {0, 1, 0}, kOne3, R | T)},
    {"BothRotationsCompose", make(kQuarter, kZero3, kOne3, R), make(kShear, kZero3, kOne3, R),
     make({0, 1, 0, -1, 0.5f, 0, 0, 0, 1}, kZero3, kOne3, R)},
    // The rotation fields are only read when their bit is set.
    {"NeitherRotatesIgnoresRotationFields", make({}, {1, 2, 3}, kOne3, T),
     make({}, kZero3, {2, 3, 4}, S), make(kIdRot, {1, 2, 3}, {2, 3, 4}, S | T)},
    {"LeftScaleStretchesChildTranslation", make({}, {}, {2, 3, 4}, S),
     make({}, {1, 1, 1}, {0.5f, 1, 2}, S | T), make(kIdRot, {2, 3, 4}, {1, 3, 8}, S | T)},
    // Child translation: rotated by a, then scaled by a, then a's translation added.
    {"FullLeftOverTranslatedChild", make(kQuarter, {10, 20, 30}, {2, 3, 4}, R | S | T),
     make({}, {1, 0, 0}, kOne3, T), make(kQuarter, {10, 23, 30}, {2, 3, 4}, R | S | T)},
};

::testing::AssertionResult sameTransform(const Transform3D& a, const Transform3D& b) {
    if (a.flags != b.flags) {
        return ::testing::AssertionFailure() << "flags " << a.flags << " vs " << b.flags;
    }
    auto r = nearElements(a.rotation, b.rotation, 9, 1e-6f);
    if (!r) return r << " (rotation)";
    r = nearElements(a.translation, b.translation, 3, 1e-6f);
    if (!r) return r << " (translation)";
    r = nearElements(a.scale, b.scale, 3, 1e-6f);
    if (!r) return r << " (scale)";
    return ::testing::AssertionSuccess();
}

class Transform3DMultiply : public ::testing::TestWithParam<MultiplyCase> {};

TEST_P(Transform3DMultiply, ComposesOnlyTheFlaggedParts) {
    const MultiplyCase& c = GetParam();
    Transform3D out = make({}, {}, {}, 0xdead);
    c.a.multiply(c.b, out);
    EXPECT_TRUE(sameTransform(out, c.expected));
}

TEST_P(Transform3DMultiply, OutputMayBeEitherOperand) {
    const MultiplyCase& c = GetParam();
    Transform3D a = c.a;
    a.multiply(c.b, a);
    EXPECT_TRUE(sameTransform(a, c.expected));
    Transform3D b = c.b;
    c.a.multiply(b, b);
    EXPECT_TRUE(sameTransform(b, c.expected));
}

INSTANTIATE_TEST_SUITE_P(Flags, Transform3DMultiply, ::testing::ValuesIn(kMultiply),
                         [](const auto& info) { return std::string(info.param.name); });

// The rotation product is computed four lanes at a time; each element must still be what the
// textbook sum gives, in its order, to the last bit (world matrices are compared exactly
// elsewhere, and a fused multiply-add would change them).
TEST(Transform3D, RotationProductIsTheScalarSumToTheBit) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f;
    };
    for (int round = 0; round < 200; ++round) {
        Transform3D a = Transform3D::neutral(), b = Transform3D::neutral(), out;
        for (float& e : a.rotation) e = next();
        for (float& e : b.rotation) e = next() * 1e3f;
        for (float& e : b.translation) e = next();
        a.flags = b.flags = R | T;
        Transform3D::compose(a, b, out);
        for (int c = 0; c < 3; ++c) {
            for (int row = 0; row < 3; ++row) {
                const float* l = a.rotation;
                const float* r = b.rotation;
                const float sum =
                    l[row] * r[3 * c] + l[3 + row] * r[3 * c + 1] + l[6 + row] * r[3 * c + 2];
                ASSERT_EQ(out.rotation[3 * c + row], sum) << round << " " << c << " " << row;
            }
        }
        const float* m = a.rotation;
        const float* t = b.translation;
        ASSERT_EQ(out.translation[0], m[0] * t[0] + m[3] * t[1] + m[6] * t[2] + a.translation[0]);
    }
}

TEST(Transform3D, NeutralIsTheIdentityWithClearFlags) {
    EXPECT_TRUE(sameTransform(Transform3D::neutral(), make(kIdRot, kZero3, kOne3, 0)));
    EXPECT_TRUE(near16(Transform3D::neutral().toMatrix4x4(), matrix4x4::Identity(), 0.0f));
}

TEST(Transform3D, UniformScaleCompositionMatchesTheMatrixProduct) {
    const matrix4x4 ra = matrix4x4::RotationZ(0.6f) * matrix4x4::RotationX(-0.4f);
    const matrix4x4 rb = matrix4x4::RotationY(1.3f);
    Transform3D a = Transform3D::neutral(), b = Transform3D::neutral();
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            a.rotation[3 * c + r] = ra.m[4 * c + r];
            b.rotation[3 * c + r] = rb.m[4 * c + r];
        }
        a.scale[c] = 2.5f;
        b.scale[c] = 0.5f;
    }
    a.translation[0] = 1, a.translation[1] = -2, a.translation[2] = 3;
    b.translation[0] = -4, b.translation[1] = 0.5f, b.translation[2] = 6;
    a.flags = b.flags = R | S | T;

    Transform3D ab;
    a.multiply(b, ab);
    EXPECT_TRUE(near16(ab.toMatrix4x4(), a.toMatrix4x4() * b.toMatrix4x4(), 1e-5f));
}

TEST(Transform3D, ToMatrixScalesRotationColumnsAndPlacesTranslation) {
    const Transform3D t = make(kQuarter, {7, 8, 9}, {2, 3, 4}, R | S | T);
    const matrix4x4 m = t.toMatrix4x4();
    // Scale applies before the rotation: x is stretched by 2, then turned onto y.
    EXPECT_TRUE(near4(apply(m, {1, 0, 0, 1}), {7, 10, 9, 1}, 0.0f));
    EXPECT_TRUE(near4(apply(m, {0, 1, 0, 1}), {4, 8, 9, 1}, 0.0f));
    EXPECT_TRUE(near4(apply(m, {0, 0, 1, 1}), {7, 8, 13, 1}, 0.0f));
    EXPECT_EQ(m.m[3], 0.0f);
    EXPECT_EQ(m.m[7], 0.0f);
    EXPECT_EQ(m.m[11], 0.0f);
    EXPECT_EQ(m.m[15], 1.0f);
}

}  // namespace
