// The six-plane frustum: projection parameters, corners and plane normals for a camera that is
// neither at the origin nor looking down an axis of its own, and the classification of points,
// spheres and boxes (inside, crossing each kind of plane, outside, exactly on a plane).

#include <cmath>
#include <memory>

#include "FrustumFixture.h"
#include "SpatialTestSupport.h"
#include "geometry/spatial/FrustumG.h"

namespace {

using namespace frustum_fixture;

// One row of projection inputs with the values they must produce. The tangent of half the angle
// times a plane's distance gives that plane's half height, and the ratio times that gives its half
// width. For NarrowTall the tangent is 0.5, so near 2 gives 1 high and 0.5 wide, and far 8 gives 4
// high and 2 wide.
struct InternalsCase {
    const char* name;
    float angle, ratio, nearDist, farDist;
    float tanHalf, nearHalfWidth, nearHalfHeight, farHalfWidth, farHalfHeight;
};

// In the negative-far row the extents come from 11, yet farDist() must still return -11: the sign
// is dropped for the extents, not for the stored distance.
const InternalsCase kInternalsCases[] = {
    {"QuarterTurnWide", kAngle, 2, 1, 11, 1, 2, 1, 22, 11},
    {"NarrowTall", 2 * std::atan(0.5f), 0.5f, 2, 8, 0.5f, 0.5f, 1, 2, 4},
    // The far extents use |far|.
    {"NegativeFarUsesItsMagnitude", kAngle, 2, 1, -11, 1, 2, 1, 22, 11},
};

// Empty fixture that only binds the parameter type, so each case runs as its own test with a fresh
// frustum.
class FrustumInternalsTest : public ::testing::TestWithParam<InternalsCase> {};

TEST_P(FrustumInternalsTest, HalfExtentsOfNearAndFarRectangles) {
    const InternalsCase& c = GetParam();
    FrustumG frustum;
    // No camera is placed here: the half extents depend on the projection parameters alone.
    frustum.setCamInternals(c.angle, c.ratio, c.nearDist, c.farDist);
    // The four inputs must come back bit for bit, while the derived values below pass through a
    // tangent and are compared with a few units of float rounding allowed.
    EXPECT_EQ(frustum.angle(), c.angle);
    EXPECT_EQ(frustum.ratio(), c.ratio);
    EXPECT_EQ(frustum.nearDist(), c.nearDist);
    EXPECT_EQ(frustum.farDist(), c.farDist);
    EXPECT_FLOAT_EQ(frustum.tanHalfAngle(), c.tanHalf);
    EXPECT_FLOAT_EQ(frustum.nearHalfWidth(), c.nearHalfWidth);
    EXPECT_FLOAT_EQ(frustum.nearHalfHeight(), c.nearHalfHeight);
    EXPECT_FLOAT_EQ(frustum.farHalfWidth(), c.farHalfWidth);
    EXPECT_FLOAT_EQ(frustum.farHalfHeight(), c.farHalfHeight);
}

// The empty first argument leaves the instantiation prefix out of the test names. The last one
// generates each case's suffix, which gtest requires to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(, FrustumInternalsTest, ::testing::ValuesIn(kInternalsCases), CaseName());

TEST(FrustumG, CornersAndRawNormalsOfThePlacedCamera) {
    FrustumG frustum;
    place(frustum);
    // Right is -y and up is +z here; near centre (2, 2, 3), far centre (12, 2, 3).
    EXPECT_TRUE(vec3Near(frustum.nearTopLeft(), {2, 4, 4}));
    EXPECT_TRUE(vec3Near(frustum.nearTopRight(), {2, 0, 4}));
    EXPECT_TRUE(vec3Near(frustum.nearBottomLeft(), {2, 4, 2}));
    EXPECT_TRUE(vec3Near(frustum.nearBottomRight(), {2, 0, 2}));
    // The far half extents are 22 by 11, so with left being +y this corner is (12, 2 + 22, 3 +
    // 11).
    EXPECT_TRUE(vec3Near(frustum.farTopLeft(), {12, 24, 14}));
    EXPECT_TRUE(vec3Near(frustum.farTopRight(), {12, -20, 14}));
    EXPECT_TRUE(vec3Near(frustum.farBottomLeft(), {12, 24, -8}));
    EXPECT_TRUE(vec3Near(frustum.farBottomRight(), {12, -20, -8}));

    // Forward tilted by the near-plane slopes (1 vertically, 1/2 horizontally); near and far
    // are forward scaled by 2f/(f-n) and -2n/(f-n).
    EXPECT_TRUE(vec3Near(frustum.planeNormals()[FrustumG::TOP], {1, 0, -1}));
    EXPECT_TRUE(vec3Near(frustum.planeNormals()[FrustumG::BOTTOM], {1, 0, 1}));
    EXPECT_TRUE(vec3Near(frustum.planeNormals()[FrustumG::LEFT], {1, -0.5f, 0}));
    EXPECT_TRUE(vec3Near(frustum.planeNormals()[FrustumG::RIGHT], {1, 0.5f, 0}));
    // With near 1 and far 11 the factors are 2 * 11 / 10 = 2.2 and -2 * 1 / 10 = -0.2. All six raw
    // normals point into the frustum but are not unit length, unlike those in planes() checked
    // below.
    EXPECT_TRUE(vec3Near(frustum.planeNormals()[FrustumG::NEARP], {2.2f, 0, 0}));
    EXPECT_TRUE(vec3Near(frustum.planeNormals()[FrustumG::FARP], {-0.2f, 0, 0}));

    // Each plane holds the four corners of its face and has a unit normal.
    const struct {
        // Index into planes(). The corners are tested one at a time, so their order within a face
        // does not matter.
        int plane;
        vector3 corners[4];
    } faces[] = {
        {FrustumG::TOP,
         {frustum.nearTopLeft(), frustum.nearTopRight(), frustum.farTopLeft(),
          frustum.farTopRight()}},
        {FrustumG::BOTTOM,
         {frustum.nearBottomLeft(), frustum.nearBottomRight(), frustum.farBottomLeft(),
          frustum.farBottomRight()}},
        {FrustumG::LEFT,
         {frustum.nearTopLeft(), frustum.nearBottomLeft(), frustum.farTopLeft(),
          frustum.farBottomLeft()}},
        {FrustumG::RIGHT,
         {frustum.nearTopRight(), frustum.nearBottomRight(), frustum.farTopRight(),
          frustum.farBottomRight()}},
        {FrustumG::NEARP,
         {frustum.nearTopLeft(), frustum.nearTopRight(), frustum.nearBottomLeft(),
          frustum.nearBottomRight()}},
        {FrustumG::FARP,
         {frustum.farTopLeft(), frustum.farTopRight(), frustum.farBottomLeft(),
          frustum.farBottomRight()}},
    };
    for (const auto& face : faces) {
        const Plane& plane = frustum.planes()[face.plane];
        const vector3& n = plane.normal;
        // The squared length is enough to test for a unit normal, without which plane distances
        // would not be in world units.
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-6f) << "plane " << face.plane;
        for (const vector3& corner : face.corners) {
            // The tolerance is wider than for the normal because far corners have coordinates up
            // to 24, where float rounding is coarser.
            EXPECT_NEAR(plane.distance(corner), 0.0f, 1e-5f) << "plane " << face.plane;
        }
    }
}

TEST(FrustumG, UpNeedNotBePerpendicularToTheViewDirection) {
    FrustumG frustum;
    frustum.setCamInternals(kAngle, 1, 1, 10);
    // This up vector is 45 degrees off the view direction and not unit length. Only its part
    // perpendicular to the view, +y, may count, which makes right +x; used unchanged, it would
    // tilt the near rectangle out of z = -1.
    frustum.setCamDef({0, 0, 0}, {0, 0, -10}, {0, 3, 3});
    EXPECT_TRUE(vec3Near(frustum.nearTopLeft(), {-1, 1, -1}));
    EXPECT_TRUE(vec3Near(frustum.nearBottomRight(), {1, -1, -1}));
    // At depth 1.5 the half height is 1.5, so 0.9 is inside; at depth 1 it is 1, so 1.1 is above
    // the top plane.
    EXPECT_EQ(frustum.pointInFrustum({0, 0.9f, -1.5f}), FrustumG::INSIDE);
    EXPECT_EQ(frustum.pointInFrustum({0, 1.1f, -1}), FrustumG::OUTSIDE);
}

// ---------------------------------------------------------------- points

struct PointCase {
    const char* name;
    // Arguments for viewPoint, where u and v scale with depth, so 1 or -1 lies on a side plane at
    // any positive depth. For u = -1.05 at depth 6 the point has y = 2 + 12.6 = 14.6, just past
    // the left edge at 14.
    float u, v, depth;
    int code;
};

// Apart from BehindCamera, each outside case violates exactly one plane, so a failure points to
// that plane. The side cases keep 5% away from the slanted planes, whose normalised normals would
// leave an on-plane result to rounding.
const PointCase kPointCases[] = {
    {"Centre", 0, 0, 6, FrustumG::INSIDE},
    {"InsideEachSide", -0.95f, 0.95f, 6, FrustumG::INSIDE},
    {"InsideOppositeSides", 0.95f, -0.95f, 6, FrustumG::INSIDE},
    {"InsideNearCorner", 0.9f, 0.9f, 1.5f, FrustumG::INSIDE},
    // Exactly on a plane counts as inside (these two land on the planes in exact arithmetic).
    {"OnNearPlane", 0, 0, kNear, FrustumG::INSIDE},
    {"OnFarPlane", 0, 0, kFar, FrustumG::INSIDE},
    {"BeforeNear", 0, 0, 0.99f, FrustumG::OUTSIDE},
    {"BeyondFar", 0, 0, 11.01f, FrustumG::OUTSIDE},
    {"LeftOfFrustum", -1.05f, 0, 6, FrustumG::OUTSIDE},
    {"RightOfFrustum", 1.05f, 0, 6, FrustumG::OUTSIDE},
    {"AboveFrustum", 0, 1.05f, 6, FrustumG::OUTSIDE},
    {"BelowFrustum", 0, -1.05f, 6, FrustumG::OUTSIDE},
    {"BehindCamera", 0, 0, -3, FrustumG::OUTSIDE},
};

class FrustumPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(FrustumPointTest, Classifies) {
    const PointCase& c = GetParam();
    FrustumG frustum;
    place(frustum);
    // The point is built from the fixture's written-out basis, not from the frustum's own axes, so
    // an error in deriving those axes cannot cancel out.
    EXPECT_EQ(frustum.pointInFrustum(viewPoint(c.u, c.v, c.depth)), c.code);
}

INSTANTIATE_TEST_SUITE_P(, FrustumPointTest, ::testing::ValuesIn(kPointCases), CaseName());

// ---------------------------------------------------------------- spheres

struct SphereCase {
    const char* name;
    // The radius is in world units, while u and v remain fractions of the cross-section.
    float u, v, depth, radius;
    int code;
};

// A signed distance below -radius to some plane means outside; otherwise one below +radius means
// crossing. At depth 3 the near plane is exactly 2 away and the top plane 3 / sqrt(2), about 2.12,
// so a sphere of radius 2 still counts as inside.
const SphereCase kSphereCases[] = {
    {"WellInside", 0, 0, 6, 1, FrustumG::INSIDE},
    {"CrossesNear", 0, 0, 1.5f, 1, FrustumG::INTERSECT},
    {"CrossesFar", 0, 0, 11, 0.5f, FrustumG::INTERSECT},
    {"CrossesLeft", -1, 0, 6, 0.5f, FrustumG::INTERSECT},
    {"CrossesRight", 1, 0, 6, 0.5f, FrustumG::INTERSECT},
    {"CrossesTop", 0, 1, 6, 0.5f, FrustumG::INTERSECT},
    {"CrossesBottom", 0, -1, 6, 0.5f, FrustumG::INTERSECT},
    // Centre 6 / sqrt(5) ~ 2.7 outside the left plane.
    {"LeftBeyondItsRadius", -1.5f, 0, 6, 1, FrustumG::OUTSIDE},
    {"LeftWithinItsRadius", -1.5f, 0, 6, 5, FrustumG::INTERSECT},
    // Distance to the near plane equal to +radius / -radius: touching is neither crossing nor
    // leaving.
    {"TouchesNearFromInside", 0, 0, 3, 2, FrustumG::INSIDE},
    {"TouchesNearFromOutside", 0, 0, -1, 2, FrustumG::INTERSECT},
    {"EnclosesFrustum", 0, 0, 6, 100, FrustumG::INTERSECT},
    {"BehindCamera", 0, 0, -5, 1, FrustumG::OUTSIDE},
};

class FrustumSphereTest : public ::testing::TestWithParam<SphereCase> {};

TEST_P(FrustumSphereTest, Classifies) {
    const SphereCase& c = GetParam();
    FrustumG frustum;
    place(frustum);
    EXPECT_EQ(frustum.sphereInFrustum(viewPoint(c.u, c.v, c.depth), c.radius), c.code);
}

INSTANTIATE_TEST_SUITE_P(, FrustumSphereTest, ::testing::ValuesIn(kSphereCases), CaseName());

// ---------------------------------------------------------------- boxes

// World coordinates: the frustum spans x in [2, 12]; at x its cross-section is
// |y - 2| <= 2(x - 1), |z - 3| <= x - 1.
struct BoxCase {
    const char* name;
    // Built from one corner and three signed edge lengths. The two inside rows describe the same
    // box, from (5, 1, 2.5) to (6, 2, 3.5), starting at opposite corners.
    AxisAlignedABox box;
    int code;
};

// CrossesRight depends on the slope of the plane: the box spans y from -9 to -7, wholly outside
// the limit of -6 at x = 5 but partly inside the limit of -8 at x = 6. EnclosesFrustum has no
// corner inside the frustum, so looking only for contained corners would miss it.
const BoxCase kBoxCases[] = {
    {"Inside", AxisAlignedABox({5, 1, 2.5f}, 1, 1, 1), FrustumG::INSIDE},
    {"GivenByNegativeEdgesInside", AxisAlignedABox({6, 2, 3.5f}, -1, -1, -1), FrustumG::INSIDE},
    {"CrossesNear", AxisAlignedABox({1.5f, 1.9f, 2.9f}, 1, 0.2f, 0.2f), FrustumG::INTERSECT},
    {"CrossesTop", AxisAlignedABox({5, 1.5f, 6}, 1, 1, 3), FrustumG::INTERSECT},
    {"CrossesRight", AxisAlignedABox({5, -9, 2.5f}, 1, 2, 1), FrustumG::INTERSECT},
    {"EnclosesFrustum", AxisAlignedABox({0, -30, -20}, 20, 60, 40), FrustumG::INTERSECT},
    {"AboveTop", AxisAlignedABox({5, 1.5f, 10}, 1, 1, 1), FrustumG::OUTSIDE},
    {"BeyondFar", AxisAlignedABox({13, 1, 2}, 1, 1, 1), FrustumG::OUTSIDE},
    {"BehindCamera", AxisAlignedABox({-5, 0, 0}, 2, 2, 2), FrustumG::OUTSIDE},
};

class FrustumBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(FrustumBoxTest, Classifies) {
    const BoxCase& c = GetParam();
    FrustumG frustum;
    place(frustum);
    EXPECT_EQ(frustum.boxInFrustum(c.box), c.code);
}

INSTANTIATE_TEST_SUITE_P(, FrustumBoxTest, ::testing::ValuesIn(kBoxCases), CaseName());

// ---------------------------------------------------------------- region forms

TEST(FrustumG, RegionFormsClassifyButLeaveRegionAlone) {
    std::unique_ptr<FrustumG> frustum(new FrustumG);
    place(*frustum);
    // A recognisable starting value, so that a write to region by any of the calls below shows up.
    int region = 12345;
    EXPECT_EQ(frustum->pointInFrustum(viewPoint(0, 0, 6), region), FrustumG::INSIDE);
    EXPECT_EQ(frustum->pointInFrustum(viewPoint(0, 0, -6), region), FrustumG::OUTSIDE);
    // The centre is 0.5 inside the near plane, less than the radius of 1.
    EXPECT_EQ(frustum->sphereInFrustum(viewPoint(0, 0, 1.5f), 1, region), FrustumG::INTERSECT);
    EXPECT_EQ(frustum->sphereInFrustum(viewPoint(0, 0, -5), 1, region), FrustumG::OUTSIDE);
    // Checked once after all four calls, which between them return each of the three
    // classifications.
    EXPECT_EQ(region, 12345);
}

}  // namespace
