// Planes and boxes: orientation and normalisation of set3Points (counter-clockwise seen from
// the normal's side, collinear points), setNormalAndPoint leaving `point` alone, box
// normalisation of negative edges, and the two corners the frustum tests a box by.

#include <cmath>

#include "SpatialTestSupport.h"
#include "geometry/spatial/AxisAlignedABox.h"
#include "geometry/spatial/Plane.h"

namespace {

// Checks how `Plane` derives a unit normal and the offset d from three points or from a normal and
// a point, and how `AxisAlignedABox` brings its corner and edges into a standard form. The plane
// equation behind the expectations is normal . p + d = 0, with positive distances on the side the
// normal points to. The box part ends with the corner selection that depends on a normal's signs,
// which relies on the corner being the smallest one and the edges being non-negative.
const float kInvSqrt3 = 1.0f / std::sqrt(3.0f);

// ---------------------------------------------------------------- set3Points

struct ThreePointCase {
    // `normal` and `d` hold the expected results, and d is minus the dot product of the unit
    // normal with any of the three points.
    const char* name;
    vector3 p1, p2, p3;
    vector3 normal;
    float d;
};

// For the tilted row, (p2 - p1) x (p3 - p1) = (-3, 3, 0) x (-3, 0, 3) = (9, 9, 9). Reversing the
// order of the points flips the signs of both the normal and d, so the same surface faces the
// other way.
const ThreePointCase kThreePointCases[] = {
    // Counter-clockwise seen from +z.
    {"CounterClockwiseFromAbove", {0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0, 0, 1}, -5.0f},
    {"ReversedOrderFlipsNormal", {0, 1, 5}, {1, 0, 5}, {0, 0, 5}, {0, 0, -1}, 5.0f},
    // Plane x + y + z = 3; the raw cross product (9, 9, 9) is normalised.
    {"TiltedPlaneIsNormalised",
     {3, 0, 0},
     {0, 3, 0},
     {0, 0, 3},
     {kInvSqrt3, kInvSqrt3, kInvSqrt3},
     -std::sqrt(3.0f)},
    // No plane: a zero normal, left unnormalised, and distance 0 everywhere.
    {"CollinearPointsGiveZeroPlane", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}, 0.0f},
};

class PlaneThreePointsTest : public ::testing::TestWithParam<ThreePointCase> {};

TEST_P(PlaneThreePointsTest, NormalOffsetAndStoredPoint) {
    const ThreePointCase& c = GetParam();
    Plane plane;
    plane.set3Points(c.p1, c.p2, c.p3);
    EXPECT_TRUE(vec3Near(plane.normal, c.normal));
    EXPECT_NEAR(plane.d, c.d, 1e-5f);
    // The stored point is the second argument, copied exactly. The region tests for dividing
    // planes also read this field.
    EXPECT_TRUE(vec3Equal(plane.point, c.p2));
    for (const vector3& p : {c.p1, c.p2, c.p3}) EXPECT_NEAR(plane.distance(p), 0.0f, 1e-5f);

    // The positive side is the side the normal points to.
    const vector3 above{c.p2.x + c.normal.x * 2, c.p2.y + c.normal.y * 2, c.p2.z + c.normal.z * 2};
    // With a zero normal the point above collapses onto p2, so the expected distance is 0 instead
    // of 2.
    const bool degenerate = c.normal.x == 0 && c.normal.y == 0 && c.normal.z == 0;
    EXPECT_NEAR(plane.distance(above), degenerate ? 0.0f : 2.0f, 1e-5f);

    // The constructor must agree with `set3Points` to the last bit, hence no tolerance.
    const Plane constructed(c.p1, c.p2, c.p3);
    EXPECT_TRUE(vec3Equal(constructed.normal, plane.normal));
    EXPECT_EQ(constructed.d, plane.d);
}

INSTANTIATE_TEST_SUITE_P(, PlaneThreePointsTest, ::testing::ValuesIn(kThreePointCases), CaseName());

// ---------------------------------------------------------------- setNormalAndPoint

struct NormalPointCase {
    const char* name;
    vector3 n, p;
    vector3 normal;
    float d;
};

// LongNormalIsNormalised fails if d is computed from the raw normal: that would give -15 instead
// of -3. The zero row checks that normalising does not divide by a zero length.
const NormalPointCase kNormalPointCases[] = {
    {"UnitNormal", {0, 1, 0}, {4, 2, 9}, {0, 1, 0}, -2.0f},
    {"LongNormalIsNormalised", {0, 0, 5}, {1, 2, 3}, {0, 0, 1}, -3.0f},
    {"NegativeDiagonal",
     {-2, -2, -2},
     {1, 1, 1},
     {-kInvSqrt3, -kInvSqrt3, -kInvSqrt3},
     3 * kInvSqrt3},
    {"ZeroNormalStaysZero", {0, 0, 0}, {1, 2, 3}, {0, 0, 0}, 0.0f},
};

class PlaneNormalAndPointTest : public ::testing::TestWithParam<NormalPointCase> {};

TEST_P(PlaneNormalAndPointTest, NormalisesAndLeavesPointField) {
    const NormalPointCase& c = GetParam();
    // No case uses (7, 8, 9) as its point, so an overwrite would show. It also means `point` need
    // not lie on the plane afterwards: for UnitNormal it is 6 away.
    Plane plane({0, 0, 0}, {7, 8, 9}, {0, 1, 0});  // point = (7, 8, 9)
    plane.setNormalAndPoint(c.n, c.p);
    EXPECT_TRUE(vec3Near(plane.normal, c.normal));
    EXPECT_NEAR(plane.d, c.d, 1e-5f);
    EXPECT_NEAR(plane.distance(c.p), 0.0f, 1e-5f);
    EXPECT_TRUE(vec3Equal(plane.point, {7, 8, 9}));
}

INSTANTIATE_TEST_SUITE_P(, PlaneNormalAndPointTest, ::testing::ValuesIn(kNormalPointCases),
                         CaseName());

// ---------------------------------------------------------------- boxes

struct BoxCase {
    const char* name;
    vector3 corner;
    float x, y, z;
    vector3 normalCorner;
    float ex, ey, ez;
};

// A negative edge is added to the corner and then made positive: 1 + -2 = -1 with edge 2. The box
// covers the same space, and a zero edge stays as a flat box.
const BoxCase kBoxCases[] = {
    {"PositiveEdgesKept", {1, 1, 1}, 2, 3, 4, {1, 1, 1}, 2, 3, 4},
    {"MixedSignsMoveCorner", {1, 1, 1}, -2, 3, -4, {-1, 1, -3}, 2, 3, 4},
    {"AllNegative", {0, 0, 0}, -1, -1, -1, {-1, -1, -1}, 1, 1, 1},
    {"ZeroEdgeKept", {5, 5, 5}, 0, -2, 0, {5, 3, 5}, 0, 2, 0},
};

class BoxNormalisationTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxNormalisationTest, StoresSmallestCornerAndAbsoluteEdges) {
    const BoxCase& c = GetParam();
    const AxisAlignedABox constructed(c.corner, c.x, c.y, c.z);
    AxisAlignedABox set;
    set.setBox(c.corner, c.x, c.y, c.z);
    // Both ways of filling a box must normalise alike.
    for (const AxisAlignedABox& box : {constructed, set}) {
        EXPECT_TRUE(vec3Equal(box.corner, c.normalCorner));
        EXPECT_EQ(box.x, c.ex);
        EXPECT_EQ(box.y, c.ey);
        EXPECT_EQ(box.z, c.ez);
    }
}

INSTANTIATE_TEST_SUITE_P(, BoxNormalisationTest, ::testing::ValuesIn(kBoxCases), CaseName());

TEST(AxisAlignedABox, DefaultIsUnitBoxAtOrigin) {
    const AxisAlignedABox box;
    EXPECT_TRUE(vec3Equal(box.corner, {0, 0, 0}));
    EXPECT_EQ(box.x, 1.0f);
    EXPECT_EQ(box.y, 1.0f);
    EXPECT_EQ(box.z, 1.0f);
}

struct VertexCase {
    const char* name;
    AxisAlignedABox box;
    vector3 n;
    vector3 along;    // getVertexPoint
    vector3 against;  // getVertexNormal
};

// For each axis, `along` adds the edge where the normal is positive and `against` adds it where it
// is negative. With (1, -1, 0) on the unit box that gives (1, 0, 0) and (0, 1, 0). A zero
// component adds nothing in either.
const VertexCase kVertexCases[] = {
    {"UnitBoxMixedNormal", AxisAlignedABox(), {1, -1, 0}, {1, 0, 0}, {0, 1, 0}},
    {"AllPositiveNormal", AxisAlignedABox({-1, 1, -3}, 2, 3, 4), {1, 2, 3}, {1, 4, 1}, {-1, 1, -3}},
    {"AllNegativeNormal",
     AxisAlignedABox({-1, 1, -3}, 2, 3, 4),
     {-1, -0.5f, -3},
     {-1, 1, -3},
     {1, 4, 1}},
    {"ZeroNormalGivesCornerInBoth",
     AxisAlignedABox({2, 2, 2}, 1, 1, 1),
     {0, 0, 0},
     {2, 2, 2},
     {2, 2, 2}},
};

class BoxVertexTest : public ::testing::TestWithParam<VertexCase> {};

TEST_P(BoxVertexTest, CornersFarthestAlongAndAgainstNormal) {
    const VertexCase& c = GetParam();
    EXPECT_TRUE(vec3Equal(c.box.getVertexPoint(c.n), c.along));
    // Despite its name, `getVertexNormal` returns a corner of the box, not a direction.
    EXPECT_TRUE(vec3Equal(c.box.getVertexNormal(c.n), c.against));
}

INSTANTIATE_TEST_SUITE_P(, BoxVertexTest, ::testing::ValuesIn(kVertexCases), CaseName());

}  // namespace
