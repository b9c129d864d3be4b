// Pick regions: the one-bit cell of a point on 1x1, 1x2, 2x3, 3x1 and 3x4 grids (also outside
// the frustum and behind the camera), points on the dividing planes, the cells a sphere
// reaches into, grids with no cells, and grids larger than the 32-bit mask.

#include <climits>
#include <memory>

#include "FrustumFixture.h"
#include "SpatialTestSupport.h"
#include "geometry/spatial/FrustumRegionNxM.h"

namespace {

using namespace frustum_fixture;

constexpr int bit(int n) {
    return static_cast<int>(1u << n);
}

// ---------------------------------------------------------------- points

struct PointRegionCase {
    const char* name;
    int rows, columns;
    float u, v, depth;
    int region;
};

const PointRegionCase kPointRegionCases[] = {
    {"OneByOneCentre", 1, 1, 0, 0, 6, 1},
    {"OneByOneCorner", 1, 1, 0.9f, -0.9f, 2, 1},
    {"OneByOneOutsideFrustum", 1, 1, 3, 3, 20, 1},
    {"OneByTwoLeft", 1, 2, -0.5f, 0, 6, bit(0)},
    {"OneByTwoRight", 1, 2, 0.5f, 0, 6, bit(1)},
    {"TwoByThreeUpperLeft", 2, 3, -0.8f, 0.5f, 3, bit(0)},
    {"TwoByThreeUpperMiddle", 2, 3, 0, 0.5f, 6, bit(1)},
    {"TwoByThreeUpperRight", 2, 3, 0.8f, 0.5f, 9, bit(2)},
    {"TwoByThreeLowerLeft", 2, 3, -0.8f, -0.5f, 3, bit(3)},
    {"TwoByThreeLowerMiddle", 2, 3, 0, -0.5f, 9, bit(4)},
    {"TwoByThreeLowerRight", 2, 3, 0.8f, -0.5f, 6, bit(5)},
    // Outside the frustum a point still gets the cell its direction falls into.
    {"TwoByThreeBeyondRightEdge", 2, 3, 1.5f, 0.5f, 6, bit(2)},
    {"TwoByThreeBelowFrustum", 2, 3, -0.8f, -3, 6, bit(3)},
    // Row 0 is the top band: the horizontal planes are stored bottom to top.
    {"ThreeByOneTop", 3, 1, 0, 0.8f, 6, bit(0)},
    {"ThreeByOneMiddle", 3, 1, 0, 0, 6, bit(1)},
    {"ThreeByOneBottom", 3, 1, 0, -0.8f, 6, bit(2)},
    {"ThreeByFourBottomRowSecondColumn", 3, 4, -0.25f, -0.8f, 6, bit(2 * 4 + 1)},
    {"ThreeByFourMiddleRowLastColumn", 3, 4, 0.9f, 0.1f, 6, bit(1 * 4 + 3)},
    {"ZeroColumns", 2, 0, 0, 0, 6, 0},
    {"ZeroRows", 0, 3, 0, 0, 6, 0},
    {"NegativeSize", -1, 2, 0, 0, 6, 0},
    // More cells than bits: only the first 32 cells are reported.
    {"OneByFortyColumn31", 1, 40, 0.575f, 0, 6, INT_MIN},
    {"OneByFortyColumn35", 1, 40, 0.775f, 0, 6, 0},
    {"SixBySixCell31", 6, 6, -0.5f, -0.85f, 6, INT_MIN},
    {"SixBySixCell32", 6, 6, -0.1f, -0.85f, 6, 0},
};

class PointRegionTest : public ::testing::TestWithParam<PointRegionCase> {};

TEST_P(PointRegionTest, WritesTheCellOfThePoint) {
    const PointRegionCase& c = GetParam();
    FrustumRegionNxM frustum(c.rows, c.columns);
    place(frustum);
    int region = -1;
    EXPECT_EQ(frustum.pointInFrustum(viewPoint(c.u, c.v, c.depth), region), FrustumG::INSIDE);
    EXPECT_EQ(region, c.region);
}

INSTANTIATE_TEST_SUITE_P(, PointRegionTest, ::testing::ValuesIn(kPointRegionCases), CaseName());

TEST(PointRegion, BehindTheCameraStillInsideWithTheCellThroughTheEye) {
    FrustumRegionNxM frustum(1, 2);
    place(frustum);
    int region = -1;
    // The dividing plane runs through the eye, so right of it stays right behind the camera.
    EXPECT_EQ(frustum.pointInFrustum(cameraPoint(3, 0, -5), region), FrustumG::INSIDE);
    EXPECT_EQ(region, bit(1));
    EXPECT_EQ(frustum.pointInFrustum(cameraPoint(-3, 0, -5), region), FrustumG::INSIDE);
    EXPECT_EQ(region, bit(0));
    // The plain test still sees the frustum.
    EXPECT_EQ(frustum.pointInFrustum(cameraPoint(3, 0, -5)), FrustumG::OUTSIDE);
}

TEST(PointRegion, OnADividingPlaneBelongsToTheRightOrUpperBand) {
    FrustumRegionNxM frustum(2, 3);
    place(frustum);
    int region = -1;

    // Each vertical plane stores its point on the near rectangle's bottom edge, which lies in
    // the lower band (row 1).
    for (int i = 0; i < 2; ++i) {
        const Plane& plane = frustum.vertPlanes()[i];
        ASSERT_EQ(plane.distance(plane.point), 0.0f);
        frustum.pointInFrustum(plane.point, region);
        EXPECT_EQ(region, bit(3 + i + 1)) << "vertical plane " << i;
    }
    // The horizontal plane's point is on the near rectangle's right edge: column 2.
    const Plane& middle = frustum.horizPlanes()[0];
    ASSERT_EQ(middle.distance(middle.point), 0.0f);
    frustum.pointInFrustum(middle.point, region);
    EXPECT_EQ(region, bit(2));

    // Points on the view axis lie on the middle planes of a 1x2 and a 2x1 grid.
    FrustumRegionNxM columns(1, 2);
    place(columns);
    ASSERT_EQ(columns.vertPlanes()[0].distance(viewPoint(0, 0, 6)), 0.0f);
    columns.pointInFrustum(viewPoint(0, 0, 6), region);
    EXPECT_EQ(region, bit(1));

    FrustumRegionNxM rows(2, 1);
    place(rows);
    ASSERT_EQ(rows.horizPlanes()[0].distance(viewPoint(0, 0, 6)), 0.0f);
    rows.pointInFrustum(viewPoint(0, 0, 6), region);
    EXPECT_EQ(region, bit(0));
}

// ---------------------------------------------------------------- spheres

struct SphereRegionCase {
    const char* name;
    int rows, columns;
    float u, v, depth, radius;
    int code;
    int region;
};

const SphereRegionCase kSphereRegionCases[] = {
    {"OneByOneInside", 1, 1, 0, 0, 6, 1, FrustumG::INSIDE, 1},
    {"OneByOneCrossingNear", 1, 1, 0, 0, 1.2f, 0.5f, FrustumG::INTERSECT, 1},
    {"OneByOneOutside", 1, 1, 0, 0, -5, 1, FrustumG::OUTSIDE, 0},
    // The centre is 1.2 right of the middle plane.
    {"OneByTwoStraddlingMiddle", 1, 2, 0.1f, 0, 6, 2, FrustumG::INSIDE, bit(0) | bit(1)},
    {"OneByTwoRightOfMiddle", 1, 2, 0.1f, 0, 6, 1, FrustumG::INSIDE, bit(1)},
    {"OneByTwoLeftOfMiddle", 1, 2, -0.1f, 0, 6, 1, FrustumG::INSIDE, bit(0)},
    {"TwoByThreeCentreColumnBothRows", 2, 3, 0, 0, 6, 1, FrustumG::INSIDE, bit(1) | bit(4)},
    {"TwoByThreeLowerLeftOnly", 2, 3, -0.7f, -0.5f, 6, 0.5f, FrustumG::INSIDE, bit(3)},
    {"TwoByThreeAcrossRightEdge", 2, 3, 1, 0.5f, 6, 1, FrustumG::INTERSECT, bit(2)},
    {"TwoByThreeEverything", 2, 3, 0, 0, 6, 100, FrustumG::INTERSECT, 63},
    {"TwoByThreeOutsideRight", 2, 3, 3, 0, 6, 1, FrustumG::OUTSIDE, 0},
    {"TwoByThreeBehindCamera", 2, 3, 0, 0, -5, 1, FrustumG::OUTSIDE, 0},
    {"ZeroRowsInside", 0, 3, 0, 0, 6, 1, FrustumG::INSIDE, 0},
    {"ZeroColumnsInside", 2, 0, 0, 0, 6, 1, FrustumG::INSIDE, 0},
    // Straddling the 30|31 and 31|32 column planes of a 40-column grid.
    {"OneByFortyBits30And31", 1, 40, 0.55f, 0, 6, 0.1f, FrustumG::INSIDE,
     static_cast<int>(0xC0000000u)},
    {"OneByFortyNoBit32", 1, 40, 0.6f, 0, 6, 0.1f, FrustumG::INSIDE, INT_MIN},
};

class SphereRegionTest : public ::testing::TestWithParam<SphereRegionCase> {};

TEST_P(SphereRegionTest, ClassifiesAndWritesTheCellsItReaches) {
    const SphereRegionCase& c = GetParam();
    FrustumRegionNxM frustum(c.rows, c.columns);
    place(frustum);
    int region = -1;
    EXPECT_EQ(frustum.sphereInFrustum(viewPoint(c.u, c.v, c.depth), c.radius, region), c.code);
    EXPECT_EQ(region, c.region);
}

INSTANTIATE_TEST_SUITE_P(, SphereRegionTest, ::testing::ValuesIn(kSphereRegionCases), CaseName());

// ---------------------------------------------------------------- through the base class

TEST(FrustumRegionNxM, RegionFormsDispatchThroughTheBaseClass) {
    std::unique_ptr<FrustumG> frustum(new FrustumRegionNxM(2, 3));
    place(*frustum);
    int region = -1;
    EXPECT_EQ(frustum->pointInFrustum(viewPoint(0.8f, -0.5f, 6), region), FrustumG::INSIDE);
    EXPECT_EQ(region, bit(5));
    EXPECT_EQ(frustum->sphereInFrustum(viewPoint(0, 0, 6), 1, region), FrustumG::INSIDE);
    EXPECT_EQ(region, bit(1) | bit(4));
    // The plain tests are the inherited six-plane ones.
    EXPECT_EQ(frustum->pointInFrustum(viewPoint(1.5f, 0.5f, 6)), FrustumG::OUTSIDE);
    EXPECT_EQ(frustum->boxInFrustum(AxisAlignedABox({5, 1, 2.5f}, 1, 1, 1)), FrustumG::INSIDE);
}

TEST(FrustumRegionNxM, AllocatesDividingPlanesOnlyBetweenBands) {
    const FrustumRegionNxM single(1, 1);
    EXPECT_EQ(single.vertPlanes(), nullptr);
    EXPECT_EQ(single.horizPlanes(), nullptr);
    const FrustumRegionNxM grid(2, 3);
    EXPECT_NE(grid.vertPlanes(), nullptr);
    EXPECT_NE(grid.horizPlanes(), nullptr);
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.columns(), 3);
}

struct FitCase {
    const char* name;
    int rows, columns;
    bool fits;
};

const FitCase kFitCases[] = {
    {"FourByEight", 4, 8, true},
    {"OneByThirtyTwo", 1, 32, true},
    {"OneByThirtyThree", 1, 33, false},
    {"SixBySix", 6, 6, false},
    {"Empty", 0, 100, true},
    // The product must not overflow into a small number.
    {"Huge", 65536, 65536, false},
};

class FitsRegionMaskTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitsRegionMaskTest, AtMostThirtyTwoCells) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FrustumRegionNxM::fitsRegionMask(c.rows, c.columns), c.fits);
}

INSTANTIATE_TEST_SUITE_P(, FitsRegionMaskTest, ::testing::ValuesIn(kFitCases), CaseName());

}  // namespace
