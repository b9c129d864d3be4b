// Bounding spheres: the extents rule geometry uses around its vertices (empty arrays, NaN
// coordinates, strides), carrying a sphere through a matrix (Sphere::set, including a source
// that is not a sphere and a sphere set from itself), the ray-line test, and equality.

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "SpatialTestSupport.h"
#include "geometry/spatial/Extents.h"
#include "geometry/spatial/Sphere.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------- extents

struct ExtentsCase {
    const char* name;
    std::vector<float> data;
    // Counts vertices, not floats.
    int count;
    // Floats, not bytes, from one position to the next: with stride 5 the second vertex starts at
    // data[5].
    int stride;
    vector3 min, max;
    // Midpoint of min and max, while radius is half the length of max - min. For RightTriangle
    // that is (2, 2, 0) / 2 = (1, 1, 0) and sqrt(4 + 4) / 2, about 1.414.
    vector3 center;
    float radius;
};

// In the empty cases each axis of max - min is -FLT_MAX - FLT_MAX, which is -infinity, and
// squaring it makes the length +infinity. In NaNInMiddleVertexKeepsItsAxis only the NaN x is
// passed over: the same vertex's y of 4 still raises max to (3, 4, 0), so the difference is (2, 4,
// 0) and the radius sqrt(20) / 2.
const ExtentsCase kExtentsCases[] = {
    // Untouched extents: the sum is 0 but the difference overflows to infinity.
    {"EmptyArray",
     {},
     0,
     3,
     {FLT_MAX, FLT_MAX, FLT_MAX},
     {-FLT_MAX, -FLT_MAX, -FLT_MAX},
     {0, 0, 0},
     kInf},
    {"NegativeCountIsEmpty",
     {1, 2, 3},
     -1,
     3,
     {FLT_MAX, FLT_MAX, FLT_MAX},
     {-FLT_MAX, -FLT_MAX, -FLT_MAX},
     {0, 0, 0},
     kInf},
    {"ZeroStrideIsEmpty",
     {1, 2, 3},
     1,
     0,
     {FLT_MAX, FLT_MAX, FLT_MAX},
     {-FLT_MAX, -FLT_MAX, -FLT_MAX},
     {0, 0, 0},
     kInf},
    {"SingleVertex", {1, 2, 3}, 1, 3, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 0.0f},
    {"RightTriangle",
     {0, 0, 0, 2, 0, 0, 0, 2, 0},
     3,
     3,
     {0, 0, 0},
     {2, 2, 0},
     {1, 1, 0},
     std::sqrt(8.0f) / 2},
    // Half the box diagonal, not the farthest vertex: the fourth corner changes nothing.
    {"TriangleAndFourthCorner",
     {0, 0, 0, 2, 0, 0, 0, 2, 0, 2, 2, 0},
     4,
     3,
     {0, 0, 0},
     {2, 2, 0},
     {1, 1, 0},
     std::sqrt(8.0f) / 2},
    {"NaNInMiddleVertexKeepsItsAxis",
     {1, 0, 0, kNaN, 4, 0, 3, 0, 0},
     3,
     3,
     {1, 0, 0},
     {3, 4, 0},
     {2, 2, 0},
     std::sqrt(20.0f) / 2},
    {"NaNFirstVertexIgnored",
     {kNaN, kNaN, kNaN, 1, 2, 3},
     2,
     3,
     {1, 2, 3},
     {1, 2, 3},
     {1, 2, 3},
     0.0f},
    // Interleaved layout: the two floats after each position are not coordinates.
    {"StrideSkipsAttributes",
     {0, 0, 0, 99, -99, 4, 0, 0, 99, -99},
     2,
     5,
     {0, 0, 0},
     {4, 0, 0},
     {2, 0, 0},
     2.0f},
};

class ExtentsTest : public ::testing::TestWithParam<ExtentsCase> {};

TEST_P(ExtentsTest, BoxAndSphereFollowTheExtentsRule) {
    const ExtentsCase& c = GetParam();
    // Starting values that no case expects, so a call that leaves min or max unwritten fails, even
    // for empty input.
    vector3 min{-7, -7, -7};
    vector3 max{7, 7, 7};
    // For EmptyArray data() may be null, so the pointer must not be read when the count is 0.
    computeExtents(c.data.data(), c.count, c.stride, min, max);
    // Extents are picked from the input without arithmetic, so they must match exactly; the centre
    // below is computed and gets a tolerance.
    EXPECT_TRUE(vec3Equal(min, c.min));
    EXPECT_TRUE(vec3Equal(max, c.max));

    Sphere sphere({5, 5, 5}, 5);
    calculateBoundingSphere(min, max, sphere);
    EXPECT_TRUE(vec3Near(sphere.getPosition(), c.center));
    // Infinity minus infinity is NaN, so a tolerance on the difference has no meaning here and the
    // value is compared directly.
    if (std::isinf(c.radius)) {
        EXPECT_EQ(sphere.getRadius(), c.radius);
    } else {
        EXPECT_NEAR(sphere.getRadius(), c.radius, 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(, ExtentsTest, ::testing::ValuesIn(kExtentsCases), CaseName());

// ---------------------------------------------------------------- Sphere::set

matrix4x4 identity() {
    return matrix4x4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

struct SetCase {
    const char* name;
    Sphere src;
    // Sixteen values column by column, with the translation in the last column: 10, 0, -5 in
    // ScaledAndTranslated.
    matrix4x4 m;
    float scale;
    vector3 center;
    float radius;
};

// ScaledAndTranslated gives 3 * (1, 2, 3) + (10, 0, -5) = (13, 6, 4) and radius 2 * 3 = 6.
// QuarterTurnAboutZ sends x to y and y to -x, so (1, 2, 3) becomes (-2, 1, 3).
const SetCase kSetCases[] = {
    {"Identity", Sphere({1, 2, 3}, 2), identity(), 1.0f, {1, 2, 3}, 2.0f},
    {"ScaledAndTranslated",
     Sphere({1, 2, 3}, 2),
     matrix4x4{{3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 10, 0, -5, 1}},
     3.0f,
     {13, 6, 4},
     6.0f},
    // Column-major: column 0 is the image of x. A transposed product would give (2, -1, 3).
    {"QuarterTurnAboutZ",
     Sphere({1, 2, 3}, 1),
     matrix4x4{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
     1.0f,
     {-2, 1, 3},
     1.0f},
    // The scale is the caller's; the matrix's own scale does not reach the radius.
    {"RadiusTakesOnlyTheGivenScale",
     Sphere({0, 0, 0}, 2),
     matrix4x4{{5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 1}},
     0.5f,
     {0, 0, 0},
     1.0f},
    {"ZeroScale", Sphere({1, 1, 1}, 4), identity(), 0.0f, {1, 1, 1}, 0.0f},
};

class SphereSetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SphereSetTest, CarriesCentreAsPointAndScalesRadius) {
    const SetCase& c = GetParam();
    // No case expects 9 anywhere, so both the centre and the radius have to be written by set.
    Sphere out({9, 9, 9}, 9);
    out.set(c.src, c.m, c.scale);
    EXPECT_TRUE(vec3Near(out.getPosition(), c.center));
    EXPECT_FLOAT_EQ(out.getRadius(), c.radius);
}

INSTANTIATE_TEST_SUITE_P(, SphereSetTest, ::testing::ValuesIn(kSetCases), CaseName());

// A bound of another kind; the sphere must not read it as a sphere.
class OtherBound : public Bound {
public:
    // Must differ from the 0 that Sphere reports, or the sphere would have no way to tell the two
    // kinds apart by type.
    int getBoundType() const override { return 1; }
    void set(Bound const&, matrix4x4 const&, float) override {}
    bool intersect(vector3 const&, vector3 const&) override { return true; }
    // Deliberately the opposite of what Sphere must answer, so a comparison that deferred to this
    // class would show up in the test.
    bool operator==(Bound const&) const override { return true; }
    bool operator!=(Bound const&) const override { return false; }
};

TEST(SphereSet, SourceOfAnotherKindLeavesSphereUnchanged) {
    Sphere sphere({1, 2, 3}, 4);
    OtherBound other;
    // The scale of 2 is there to expose a partial update: scaling the sphere's own radius would
    // turn 4 into 8.
    sphere.set(other, identity(), 2.0f);
    EXPECT_TRUE(vec3Equal(sphere.getPosition(), {1, 2, 3}));
    EXPECT_EQ(sphere.getRadius(), 4.0f);
}

// Source and destination are the same object. The new x is -y = -2 and the new y is the old x = 1;
// writing x before y is computed would give (-2, -2, 3) instead.
TEST(SphereSet, FromItselfUsesTheOriginalCentre) {
    Sphere sphere({1, 2, 3}, 1);
    const matrix4x4 quarterTurn{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    sphere.set(sphere, quarterTurn, 2.0f);
    EXPECT_TRUE(vec3Near(sphere.getPosition(), {-2, 1, 3}));
    EXPECT_EQ(sphere.getRadius(), 2.0f);
}

// ---------------------------------------------------------------- Sphere::intersect

struct RayCase {
    const char* name;
    vector3 center;
    float radius;
    vector3 origin;
    // Unit length in every case of the table.
    vector3 direction;
    bool hit;
};

// Makes (kDiag, kDiag, kDiag) a unit vector, since 3 * (1/3) = 1.
const float kDiag = 1.0f / std::sqrt(3.0f);

// What decides a case is the distance from the centre to the whole line, which must be strictly
// less than the radius. With radius 1, a distance of 1 misses, 0.999 hits and 2 misses. For
// OriginInsideDiagonal the squared distance is 0.30 - 0.04 / 3, about 0.287, so it hits.
const RayCase kRayCases[] = {
    {"ThroughCentre", {0, 0, -10}, 1, {0, 0, 0}, {0, 0, -1}, true},
    // A line test: the sphere behind the origin still counts.
    {"SphereBehindOrigin", {0, 0, -10}, 1, {0, 0, 0}, {0, 0, 1}, true},
    {"OriginInsideAlongX", {0, 0, -10}, 1, {0, 0, -10.5f}, {1, 0, 0}, true},
    {"OriginInsideAlongMinusY", {0, 0, -10}, 1, {0, 0, -10.5f}, {0, -1, 0}, true},
    {"OriginInsideDiagonal", {0, 0, -10}, 1, {0.2f, 0.1f, -10.5f}, {kDiag, kDiag, kDiag}, true},
    {"TangentMisses", {0, 0, -10}, 1, {1, 0, 0}, {0, 0, -1}, false},
    {"JustInsideTangentHits", {0, 0, -10}, 1, {0.999f, 0, 0}, {0, 0, -1}, true},
    {"PassesBeside", {0, 0, -10}, 1, {2, 0, 0}, {0, 0, -1}, false},
    {"OffsetCentreHit", {5, 5, 0}, 2, {0, 5, 0}, {1, 0, 0}, true},
};

class SphereIntersectTest : public ::testing::TestWithParam<RayCase> {};

TEST_P(SphereIntersectTest, AnswersWhetherTheLineCrossesTheSphere) {
    const RayCase& c = GetParam();
    Sphere sphere(c.center, c.radius);
    EXPECT_EQ(sphere.intersect(c.origin, c.direction), c.hit);
}

INSTANTIATE_TEST_SUITE_P(, SphereIntersectTest, ::testing::ValuesIn(kRayCases), CaseName());

// ---------------------------------------------------------------- equality

struct EqualityCase {
    const char* name;
    Sphere a, b;
    bool equal;
};

// These cases rule out both a tolerance and a byte comparison: 4 and 4.0001f must differ, 0.0f and
// -0.0f must match despite different bits, and a NaN is unequal even to an identical NaN.
const EqualityCase kEqualityCases[] = {
    {"Same", Sphere({1, 2, 3}, 4), Sphere({1, 2, 3}, 4), true},
    {"SignedZerosAreEqual", Sphere({0.0f, 0, 0}, 1), Sphere({-0.0f, 0, 0}, 1), true},
    {"RadiusDiffers", Sphere({1, 2, 3}, 4), Sphere({1, 2, 3}, 4.0001f), false},
    {"XDiffers", Sphere({1, 2, 3}, 4), Sphere({1.5f, 2, 3}, 4), false},
    {"YDiffers", Sphere({1, 2, 3}, 4), Sphere({1, 2.5f, 3}, 4), false},
    {"ZDiffers", Sphere({1, 2, 3}, 4), Sphere({1, 2, 3.5f}, 4), false},
    {"NaNRadiusNeverEqual", Sphere({1, 2, 3}, kNaN), Sphere({1, 2, 3}, kNaN), false},
    {"NaNCentreNeverEqual", Sphere({1, kNaN, 3}, 4), Sphere({1, kNaN, 3}, 4), false},
};

class SphereEqualityTest : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(SphereEqualityTest, ComparesRadiusAndCentreExactly) {
    const EqualityCase& c = GetParam();
    // Comparing through Bound references sends the calls through the virtual operators, as for a
    // caller that does not know the concrete type.
    const Bound& a = c.a;
    const Bound& b = c.b;
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(b == a, c.equal);
    // Checked separately because operator!= is a virtual function of its own and could disagree
    // with operator==.
    EXPECT_EQ(a != b, !c.equal);
}

INSTANTIATE_TEST_SUITE_P(, SphereEqualityTest, ::testing::ValuesIn(kEqualityCases), CaseName());

TEST(SphereEquality, BoundOfAnotherKindIsNeverEqual) {
    Sphere sphere;
    OtherBound other;
    EXPECT_FALSE(sphere == other);
    EXPECT_TRUE(sphere != other);
}

TEST(Sphere, DefaultIsZeroSphereOfTypeZero) {
    Sphere sphere;
    EXPECT_EQ(sphere.getBoundType(), 0);
    EXPECT_TRUE(vec3Equal(sphere.getPosition(), {0, 0, 0}));
    EXPECT_EQ(sphere.getRadius(), 0.0f);
    // Both setters start from the zero sphere, and the exact comparison below passes only if each
    // has stored its value.
    sphere.setPosition({1, 2, 3});
    sphere.setRadius(5);
    EXPECT_TRUE(sphere == Sphere({1, 2, 3}, 5));
}

}  // namespace
