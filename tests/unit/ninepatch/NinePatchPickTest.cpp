// Picking on nine-patch panels (no GL: the pick reads the client-side grid):
//  - rays through every kind of place on the panel report the coordinate inside the texture
//    rectangle, the hit point and t, also from behind and along +z; edges and corners hit;
//  - rays beside the panel or parallel to it miss and leave the outputs alone;
//  - the list holds the 22 strip triangles with GL's winding, the joining ones included, and a
//    pick through a joining triangle still reports the right coordinate;
//  - setSize drops the list and the next pick sees the new size.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "geometry/RayTriangle.h"
#include "mesh/NinePatch.h"

namespace {

// 100 x 200 with a 10 x 20 border: columns at x = -50, -40, 40, 50 and rows at y = 100, 80,
// -80, -100. The texture rectangle is u 0.2 .. 0.8 left to right, v 0.1 .. 0.9 top to bottom.
constexpr float kW = 100, kH = 200;
constexpr float kULeft = 0.2f, kURight = 0.8f, kVTop = 0.1f, kVBottom = 0.9f;

NinePatch panel() {
    return NinePatch(10, 20, kW, kH, kULeft, kURight, kVTop, kVBottom);
}

// Set 1 is affine in the position: the border's share of the rectangle is the same in object
// units and in texture units.
float expectedU(float x) {
    return kULeft + (kURight - kULeft) * (x + kW / 2) / kW;
}
float expectedV(float y) {
    return kVTop + (kVBottom - kVTop) * (kH / 2 - y) / kH;
}

struct PickCase {
    const char* name;
    vector3 origin;
    vector3 direction;
    bool hit;
    vector3 point;  // when hit
    float t;        // when hit
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

class NinePatchPicks : public ::testing::TestWithParam<PickCase> {};

TEST_P(NinePatchPicks, ReportTheTextureRectangleCoordinate) {
    const PickCase& c = GetParam();
    NinePatch patch = panel();
    float uvt[3] = {-7, -7, -7};
    float point[3] = {-7, -7, -7};
    ASSERT_EQ(patch.intersect(c.origin, c.direction, uvt, point), c.hit);
    if (!c.hit) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(uvt[i], -7.0f);
            EXPECT_EQ(point[i], -7.0f);
        }
        return;
    }
    EXPECT_NEAR(point[0], c.point.x, 1e-4);
    EXPECT_NEAR(point[1], c.point.y, 1e-4);
    EXPECT_NEAR(point[2], c.point.z, 1e-4);
    EXPECT_NEAR(uvt[0], expectedU(c.point.x), 1e-5);
    EXPECT_NEAR(uvt[1], expectedV(c.point.y), 1e-5);
    EXPECT_NEAR(uvt[2], c.t, 1e-4);
}

constexpr vector3 kDown{0, 0, -1};

INSTANTIATE_TEST_SUITE_P(
    Rays, NinePatchPicks,
    ::testing::Values(PickCase{"CentreCell", {0, 0, 5}, kDown, true, {0, 0, 0}, 5},
                      PickCase{"TopLeftCornerCell", {-45, 90, 5}, kDown, true, {-45, 90, 0}, 5},
                      PickCase{"BottomRightCornerCell", {47, -95, 5}, kDown, true, {47, -95, 0}, 5},
                      PickCase{"TopBorderCell", {12, 93, 5}, kDown, true, {12, 93, 0}, 5},
                      PickCase{"RightBorderCell", {44, -30, 5}, kDown, true, {44, -30, 0}, 5},
                      // First met by the joining triangle between the top and middle rows of cells.
                      PickCase{
                          "ThroughAJoiningTriangle", {-20, 50, 5}, kDown, true, {-20, 50, 0}, 5},
                      PickCase{"OnACellEdge", {-40, 0, 5}, kDown, true, {-40, 0, 0}, 5},
                      PickCase{"OnTheOuterCorner", {50, -100, 5}, kDown, true, {50, -100, 0}, 5},
                      PickCase{"OriginBehindThePanel", {10, 10, -5}, kDown, true, {10, 10, 0}, -5},
                      PickCase{"AlongPlusZ", {10, 10, 5}, {0, 0, 1}, true, {10, 10, 0}, -5},
                      PickCase{"Oblique", {0, 0, 10}, {3, -4, -1}, true, {30, -40, 0}, 10},
                      PickCase{"LeftOfThePanel", {-50.5f, 0, 5}, kDown, false, {}, 0},
                      PickCase{"BelowThePanel", {0, -100.5f, 5}, kDown, false, {}, 0},
                      PickCase{"ParallelToThePanel", {0, 0, 1}, {1, 0, 0}, false, {}, 0},
                      PickCase{"InThePlaneOfThePanel", {-60, 0, 0}, {1, 0, 0}, false, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NinePatchPickList, HoldsTheStripsTrianglesWithGlsWinding) {
    NinePatch patch = panel();
    EXPECT_EQ(patch.getTriangles(), nullptr);
    ASSERT_TRUE(patch.intersect({0, 0, 5}, kDown, nullptr, nullptr));
    ASSERT_NE(patch.getTriangles(), nullptr);
    ASSERT_EQ(patch.getNumTriangles(), 22);

    // Vertex numbers of each record, found back from the positions.
    auto vertexOf = [&](const float* record) {
        for (int i = 0; i < 16; ++i) {
            const float* v = patch.getVertices() + 16 * i;
            if (v[0] == record[0] && v[1] == record[1] && v[12] == record[3] &&
                v[13] == record[4]) {
                return i;
            }
        }
        return -1;
    };
    const int expected[22][3] = {{0, 4, 1},    {1, 4, 5},   {1, 5, 2},   {2, 5, 6},   {2, 6, 3},
                                 {3, 6, 7},    {3, 7, 4},   {4, 7, 8},   {4, 8, 5},   {5, 8, 9},
                                 {5, 9, 6},    {6, 9, 10},  {6, 10, 7},  {7, 10, 11}, {7, 11, 8},
                                 {8, 11, 12},  {8, 12, 9},  {9, 12, 13}, {9, 13, 10}, {10, 13, 14},
                                 {10, 14, 11}, {11, 14, 15}};
    const float* list = patch.getTriangles();
    for (int t = 0; t < 22; ++t) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(vertexOf(list + 15 * t + 5 * k), expected[t][k]) << t << "," << k;
        }
        // Seen from +z the cells turn counter-clockwise; the joining triangles 6, 7, 14 and 15
        // clockwise, which is what lets culling remove them.
        const float* a = list + 15 * t;
        const float* b = a + 5;
        const float* c = b + 5;
        const float area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        const bool joining = t == 6 || t == 7 || t == 14 || t == 15;
        EXPECT_EQ(area < 0, joining) << t;
    }

    // The joining-triangle case of the table: triangle 7 is the first the ray meets.
    float hit[3];
    for (int t = 0; t < 7; ++t) {
        EXPECT_FALSE(
            intersect({-20, 50, 5}, kDown, list, 15 * t, 15 * t + 5, 15 * t + 10, hit, false))
            << t;
    }
    EXPECT_TRUE(intersect({-20, 50, 5}, kDown, list, 105, 110, 115, hit, false));

    float out[15];
    EXPECT_FALSE(patch.getTriangle(22, out, 0, 5, 10));
    EXPECT_FALSE(patch.getTriangle(-1, out, 0, 5, 10));
    EXPECT_FALSE(patch.getTriangle(0, nullptr, 0, 5, 10));
}

TEST(NinePatchPickList, SetSizeDropsTheListAndTheNextPickSeesTheNewSize) {
    NinePatch patch = panel();
    float uvt[3];
    EXPECT_FALSE(patch.intersect({-60, 0, 5}, kDown, uvt, nullptr));
    ASSERT_NE(patch.getTriangles(), nullptr);

    patch.setSize(10, 20, 150, 200, 0, 1, 0, 1);
    EXPECT_EQ(patch.getTriangles(), nullptr);
    EXPECT_EQ(patch.getNumTriangles(), 0);
    ASSERT_TRUE(patch.intersect({-60, 0, 5}, kDown, uvt, nullptr));
    EXPECT_NEAR(uvt[0], (150 / 2.0f - 60) / 150, 1e-5);
    EXPECT_NEAR(uvt[1], 0.5f, 1e-5);
    EXPECT_EQ(patch.getNumTriangles(), 22);
}

}  // namespace
