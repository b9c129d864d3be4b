// Camera and render target without GL state:
//  - the view matrix inverts the camera's placement (at the origin, moved, turned, under moved,
//    turned and uniformly scaled parents); world position and inverse of a translated camera;
//  - the target's projection for portrait, landscape and square sizes; setSize's 0 rule,
//    notification of the camera, a target without a camera, the catch-up at setLive; the
//    frustum used before any setFrustum; the colours;
//  - the stereo pair (default stereo, its factors, portrait), switched on without a view change
//    and following one;
//  - project on and off the axis, with a model matrix, and its refusals;
//  - pick regions: none, rows and columns that match what project puts on screen (landscape
//    near the top edge, portrait, a moved camera, a resize), the grid placed in world space,
//    replacement, refused sizes and the 32nd cell.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "CameraRig.h"
#include "geometry/spatial/FrustumRegionNxM.h"
#include "support/LogCapture.h"
#include "unit/math/MathTestUtil.h"

namespace {

using cameratest::expectedProjection;
using cameratest::kNoRotation;
using cameratest::kPi;
using cameratest::kTurnedLeft;
using cameratest::placement;
using cameratest::Rig;
using mathtest::apply;
using mathtest::near16;
using testsupport::LogCapture;

constexpr int bit(int n) {
    return static_cast<int>(1u << n);
}

matrix4x4 translation(float x, float y, float z) {
    matrix4x4 t;
    MatrixTranslationF(t, x, y, z);
    return t;
}

// ---------------------------------------------------------------- view matrix

struct ViewCase {
    const char* name;
    bool hasParent;
    Transform3D parent;
    Transform3D local;
};

const ViewCase kViewCases[] = {
    {"AtOrigin", false, Transform3D::neutral(), Transform3D::neutral()},
    {"Translated", false, Transform3D::neutral(), placement(kNoRotation, 0, 0, 5)},
    {"TurnedAndMoved", false, Transform3D::neutral(), placement(kTurnedLeft, 3, 1, 2)},
    {"UnderMovedParent", true, placement(kNoRotation, 10, 0, 0), placement(kNoRotation, 0, 0, 5)},
    {"UnderTurnedParent", true, placement(kTurnedLeft, 0, 2, 0), placement(kNoRotation, 0, 0, 5)},
    // The view must stay the exact inverse when a parent scales the scene uniformly.
    {"UnderUniformlyScaledParent", true, placement(kNoRotation, 1, 0, 0, 2.0f),
     placement(kNoRotation, 0, 0, 5)},
};

class ViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewTest, ViewMatrixInvertsThePlacement) {
    const ViewCase& c = GetParam();
    Rig rig(400, 300);
    Node parent;
    if (c.hasParent) {
        parent.setLocalTransform(c.parent);
        parent.addChild(&rig.camera);
    }
    rig.camera.setLocalTransform(c.local);
    (c.hasParent ? static_cast<Node&>(parent) : rig.camera).computeTransform(false);

    // Where the camera stands in the world, composed as matrices.
    const matrix4x4 placed =
        (c.hasParent ? c.parent.toMatrix4x4() : matrix4x4::Identity()) * c.local.toMatrix4x4();
    const matrix4x4& view = *rig.camera.getViewMatrix();
    EXPECT_TRUE(near16(view * placed, matrix4x4::Identity(), 1e-5f));
    EXPECT_TRUE(near16(*rig.camera.getInverseWorldTransform(), placed, 1e-5f));
    EXPECT_TRUE(
        near16(*rig.camera.getViewProjectionMatrix(), rig.target.projection() * view, 1e-5f));
    // The decomposed world transform holds the same view, for the camera's children.
    EXPECT_TRUE(near16(rig.camera.getWorldTF3D()->toMatrix4x4(), view, 1e-6f));
    parent.removeChild(&rig.camera);
}

INSTANTIATE_TEST_SUITE_P(Camera, ViewTest, ::testing::ValuesIn(kViewCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Camera, AtTheOriginTheViewIsIdentityAndTheViewProjectionIsTheProjection) {
    Rig rig(400, 300);
    rig.camera.computeTransform(true);
    EXPECT_TRUE(near16(*rig.camera.getViewMatrix(), matrix4x4::Identity(), 0.0f));
    EXPECT_TRUE(near16(*rig.camera.getViewProjectionMatrix(), rig.target.projection(), 0.0f));
}

TEST(Camera, TranslatedCameraViewWorldPositionAndInverse) {
    Rig rig(400, 300);
    rig.camera.setLocalTransform(placement(kNoRotation, 0, 0, 5));
    rig.camera.computeTransform(false);

    EXPECT_TRUE(near16(*rig.camera.getViewMatrix(), translation(0, 0, -5), 0.0f));
    // The world position is read from the view matrix, so it is the view's translation.
    const vector3 position = rig.camera.getWorldPosition();
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_EQ(position.z, -5.0f);
    EXPECT_TRUE(near16(*rig.camera.getInverseWorldTransform(), translation(0, 0, 5), 0.0f));
    // A world point 10 in front of the camera lands where the projection puts (0, 0, -10).
    EXPECT_TRUE(mathtest::near4(apply(*rig.camera.getViewProjectionMatrix(), {0, 0, -5, 1}),
                                apply(rig.target.projection(), {0, 0, -10, 1}), 1e-5f));
}

TEST(Camera, SetWorldTransformTakesTheViewAsGiven) {
    Rig rig(400, 300);
    const matrix4x4 view = translation(1, 2, 3) * matrix4x4::RotationY(0.5f);
    rig.camera.setWorldTransform(view);
    EXPECT_TRUE(near16(*rig.camera.getViewMatrix(), view, 0.0f));
    EXPECT_TRUE(
        near16(*rig.camera.getInverseWorldTransform() * view, matrix4x4::Identity(), 1e-6f));
    EXPECT_EQ(rig.camera.getWorldPosition().y, 2.0f);
}

// ---------------------------------------------------------------- projection

struct ProjectionCase {
    const char* name;
    int width, height;
    float element0, element5;
};

// Near 1 and a field of view of pi/2 put the longer side's window at 2 and the shorter one at
// 2 * shorter / longer; the diagonal elements are 2 * near / window.
const ProjectionCase kProjectionCases[] = {
    {"Portrait", 300, 400, 2.0f / 1.5f, 1.0f},
    {"Landscape", 400, 300, 1.0f, 2.0f / 1.5f},
    {"Square", 300, 300, 1.0f, 1.0f},
};

class ProjectionTest : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(ProjectionTest, FieldOfViewSpansTheLongerSide) {
    const ProjectionCase& c = GetParam();
    Rig rig(c.width, c.height, 1.0f, 100.0f, kPi / 2);
    const matrix4x4 p = rig.target.getProjectionMatrix();
    EXPECT_NEAR(p.m[0], c.element0, 1e-6f);
    EXPECT_NEAR(p.m[5], c.element5, 1e-6f);
    EXPECT_TRUE(near16(p, expectedProjection(c.width, c.height, 1.0f, 100.0f, kPi / 2), 1e-6f));
}

INSTANTIATE_TEST_SUITE_P(RenderTarget, ProjectionTest, ::testing::ValuesIn(kProjectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderTarget, ZeroSidesBecomeOneAndNegativeOnesAreKept) {
    Es2ActivityNativeRenderTarget target;
    EXPECT_EQ(target.getWidth(), 1);
    EXPECT_EQ(target.getHeight(), 1);
    target.setSize(0, 0);
    EXPECT_EQ(target.getWidth(), 1);
    EXPECT_EQ(target.getHeight(), 1);
    target.setSize(0, 7);
    EXPECT_EQ(target.getWidth(), 1);
    EXPECT_EQ(target.getHeight(), 7);
    target.setSize(-3, 0);
    EXPECT_EQ(target.getWidth(), -3);
    EXPECT_EQ(target.getHeight(), 1);
}

TEST(RenderTarget, ResizeRecomputesTheProjectionAndTellsTheCamera) {
    Rig rig(300, 400);
    rig.target.setSize(400, 300);
    const matrix4x4 landscape = expectedProjection(400, 300, 1.0f, 100.0f, kPi / 2);
    EXPECT_TRUE(near16(rig.target.getProjectionMatrix(), landscape, 1e-6f));
    EXPECT_TRUE(near16(*rig.camera.getViewProjectionMatrix(), landscape, 1e-6f));
}

TEST(RenderTarget, WithoutACameraOnlyTheSizeChangesUntilTheCameraCatchesUp) {
    Es2ActivityNativeRenderTarget target;
    LogCapture log;
    target.setSize(400, 300);
    target.computeProjection();
    target.setLive(true);
    EXPECT_TRUE(near16(target.getProjectionMatrix(), matrix4x4::Identity(), 0.0f));
    EXPECT_EQ(log.lines(), (std::vector<testsupport::LogLine>{
                               {LogCapture::kError, "RenderTarget",
                                "computeProjection without a camera: no frustum to project with"},
                               {LogCapture::kError, "RenderTarget",
                                "setLive without a camera: no frustum to project with"}}));

    Camera camera;
    camera.setRenderTarget(&target);
    EXPECT_EQ(target.getCamera(), &camera);
    camera.setFrustum(2.0f, 50.0f, kPi / 3);
    EXPECT_TRUE(near16(target.getProjectionMatrix(),
                       expectedProjection(400, 300, 2.0f, 50.0f, kPi / 3), 1e-6f));
}

TEST(RenderTarget, GoingLiveBringsTheProjectionUpToDate) {
    // The order a managed scene often takes: target sized and frustum set before they meet.
    Es2ActivityNativeRenderTarget target;
    target.setSize(300, 400);
    Camera camera;
    camera.setFrustum(2.0f, 50.0f, kPi / 3);
    camera.setRenderTarget(&target);
    EXPECT_TRUE(near16(target.getProjectionMatrix(), matrix4x4::Identity(), 0.0f));

    camera.setLive(true, nullptr);
    const matrix4x4 portrait = expectedProjection(300, 400, 2.0f, 50.0f, kPi / 3);
    EXPECT_TRUE(near16(target.getProjectionMatrix(), portrait, 1e-6f));
    EXPECT_TRUE(near16(*camera.getViewProjectionMatrix(), portrait, 1e-6f));
}

TEST(RenderTarget, BeforeAnySetFrustumTheProjectionIsUsable) {
    Es2ActivityNativeRenderTarget target;
    Camera camera;
    camera.setRenderTarget(&target);
    target.setSize(200, 100);
    float zNear = 0, zFar = 0, fieldOfView = 0;
    camera.getFrustum(&zNear, &zFar, &fieldOfView);
    EXPECT_EQ(zNear, 1.0f);
    EXPECT_EQ(zFar, 1000.0f);
    EXPECT_NEAR(fieldOfView, kPi / 4, 1e-6f);
    EXPECT_TRUE(near16(target.getProjectionMatrix(),
                       expectedProjection(200, 100, 1.0f, 1000.0f, kPi / 4), 1e-6f));
}

TEST(RenderTarget, ColoursStartGreyAndBlackAndTakeTheirComponentsInOrder) {
    Es2ActivityNativeRenderTarget target;
    const float* clear = target.getClearColor();
    EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
    const float* ambient = target.getAmbientColor();
    EXPECT_EQ(std::vector<float>(ambient, ambient + 3), (std::vector<float>{0, 0, 0}));
    target.setClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    target.setAmbientColor(0.7f, 0.8f, 0.9f);
    EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(std::vector<float>(ambient, ambient + 3), (std::vector<float>{0.7f, 0.8f, 0.9f}));
}

// ---------------------------------------------------------------- stereo

struct StereoCase {
    const char* name;
    int width, height;
    bool defaultStereo;
    float separationFactor, convergenceFactor;
    float eyeShift;  // s / 2
    float element8;  // 2 f / nw
};

// With t = tan(pi/4) = 1 and near 1: D = longer side / 2 = 200, s = D / 20 = 10; the frustum
// shift f = s * near / (2 Dc); nw = 2 (landscape) or 2 * w / h (portrait).
const StereoCase kStereoCases[] = {
    {"DefaultLandscape", 400, 300, true, 0, 0, 5.0f, 2 * 0.025f / 2},
    {"DefaultIgnoresTheFactors", 400, 300, true, 1, 1, 5.0f, 2 * 0.025f / 2},
    // s = 10 + 1 * 10 = 20, Dc = D: f = 0.05.
    {"DoubleSeparation", 400, 300, false, 1, 0, 10.0f, 2 * 0.05f / 2},
    // s = 10, Dc = 1 * 200 + 200: f = 0.0125.
    {"FartherConvergence", 400, 300, false, 0, 1, 5.0f, 2 * 0.0125f / 2},
    // D = h / 2 = 200, s = 10, f = 0.025, nw = 2 * 300 / 400 = 1.5.
    {"Portrait", 300, 400, true, 0, 0, 5.0f, 2 * 0.025f / 1.5f},
};

class StereoTest : public ::testing::TestWithParam<StereoCase> {};

TEST_P(StereoTest, EyesDifferOnlyInFrustumShiftAndEyeOffset) {
    const StereoCase& c = GetParam();
    Rig rig(c.width, c.height, 1.0f, 100.0f, kPi / 2);
    // Switched on after the view and the projection were set: it must not wait for another.
    rig.camera.setStereoscopicRendering(true, c.separationFactor, c.convergenceFactor,
                                        c.defaultStereo);
    matrix4x4 left, right;
    rig.camera.setViewProjectionMatrix(0, left);
    rig.camera.setViewProjectionMatrix(1, right);

    const matrix4x4 p = rig.target.projection();
    // The view is the identity: left = P_L x T(+s/2, 0, 0), so only column 2's first element
    // (the frustum shift) and the x translation (P0 * s/2) leave P.
    EXPECT_TRUE(near16(left, p, 1e-6f, {8, 12}));
    EXPECT_TRUE(near16(right, p, 1e-6f, {8, 12}));
    EXPECT_NEAR(left.m[8], c.element8, 1e-6f);
    EXPECT_NEAR(right.m[8], -c.element8, 1e-6f);
    EXPECT_NEAR(left.m[12], p.m[0] * c.eyeShift, 1e-5f);
    EXPECT_NEAR(right.m[12], -p.m[0] * c.eyeShift, 1e-5f);
    // Pass 0 is active: the view-projection read while drawing is the left one.
    EXPECT_TRUE(near16(*rig.camera.getViewProjectionMatrix(), left, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Camera, StereoTest, ::testing::ValuesIn(kStereoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Camera, StereoPairFollowsTheView) {
    Rig rig(400, 300, 1.0f, 100.0f, kPi / 2);
    rig.camera.setStereoscopicRendering(true, 0, 0, true);
    rig.camera.setLocalTransform(placement(kNoRotation, 0, 0, 5));
    rig.camera.computeTransform(false);

    // left = P_L x T(5, 0, 0) x T(0, 0, -5) = P_L x T(5, 0, -5): its last column is
    // P_L (5, 0, -5, 1) = (5 P0 - 5 e8, 0, -5 P10 + P14, 5).
    const matrix4x4 p = rig.target.projection();
    const float e8 = 0.025f;
    const matrix4x4* left = rig.camera.getViewProjectionMatrix();
    EXPECT_NEAR(left->m[12], 5 * p.m[0] - 5 * e8, 1e-5f);
    EXPECT_NEAR(left->m[14], -5 * p.m[10] + p.m[14], 1e-5f);
    EXPECT_NEAR(left->m[15], 5.0f, 1e-6f);
    // The mono view-projection is kept alongside, for project.
    vector3 out{};
    ASSERT_TRUE(rig.camera.project({0, 0, -5}, out, nullptr));
    EXPECT_NEAR(out.x, 200.0f, 1e-3f);
}

// ---------------------------------------------------------------- project

struct ProjectCase {
    const char* name;
    float cameraZ;
    vector3 point;
    float x, y;
};

// 400 x 300 at pi/2: at distance 10 the window spans x in [-10, 10] and y in [-7.5, 7.5];
// window x = 400 (ndc + 1) / 2, window y = 300 (1 - ndc) / 2.
const ProjectCase kProjectCases[] = {
    {"OnAxis", 0, {0, 0, -10}, 200, 150},
    {"OnAxisOfAMovedCamera", 5, {0, 0, -5}, 200, 150},
    {"RightEdge", 0, {10, 0, -10}, 400, 150},
    {"TopEdge", 0, {0, 7.5f, -10}, 200, 0},
    {"LowerLeftQuarter", 0, {-5, -3.75f, -10}, 100, 225},
};

class ProjectTest : public ::testing::TestWithParam<ProjectCase> {};

TEST_P(ProjectTest, WindowCoordinatesFromTheTopLeft) {
    const ProjectCase& c = GetParam();
    Rig rig(400, 300, 1.0f, 100.0f, kPi / 2);
    rig.camera.setLocalTransform(placement(kNoRotation, 0, 0, c.cameraZ));
    rig.camera.computeTransform(false);
    vector3 out{};
    ASSERT_TRUE(rig.camera.project(c.point, out, nullptr));
    EXPECT_NEAR(out.x, c.x, 1e-3f);
    EXPECT_NEAR(out.y, c.y, 1e-3f);
    // Depth 10 in front: ndc z = (P10 * -10 + P14) / 10, mapped to (ndc + 1) / 2.
    const matrix4x4 p = rig.target.projection();
    const float ndcZ = (p.m[10] * -10.0f + p.m[14]) / 10.0f;
    EXPECT_NEAR(out.z, (ndcZ + 1) / 2, 1e-6f);
    EXPECT_GT(out.z, 0.0f);
    EXPECT_LT(out.z, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Camera, ProjectTest, ::testing::ValuesIn(kProjectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Camera, ProjectTakesTheModelMatrixFirst) {
    Rig rig(400, 300, 1.0f, 100.0f, kPi / 2);
    const matrix4x4 model = translation(10, 0, 0);
    vector3 out{};
    ASSERT_TRUE(rig.camera.project({0, 0, -10}, out, &model));
    EXPECT_NEAR(out.x, 400.0f, 1e-3f);
    EXPECT_NEAR(out.y, 150.0f, 1e-3f);
}

TEST(Camera, ProjectRefusesWithoutATargetAndAtTheEyePlane) {
    const vector3 untouched{-1, -2, -3};
    vector3 out = untouched;
    Camera lone;
    EXPECT_FALSE(lone.project({0, 0, -10}, out, nullptr));
    // A point in the eye's own plane has w = 0.
    Rig rig(400, 300);
    EXPECT_FALSE(rig.camera.project({3, 1, 0}, out, nullptr));
    EXPECT_EQ(out.x, untouched.x);
    EXPECT_EQ(out.y, untouched.y);
    EXPECT_EQ(out.z, untouched.z);
}

// ---------------------------------------------------------------- pick regions

TEST(PickRegions, NoneUntilRequested) {
    Rig rig(400, 300);
    EXPECT_EQ(rig.camera.getRegionForPoint(0, 0, -10), -1);
    EXPECT_EQ(rig.camera.getPickRegions(), nullptr);
}

struct DrawnCellCase {
    const char* name;
    int width, height;
    int rows, columns;
    Transform3D cameraPlacement;
    vector3 cameraSpacePoint;
    int region;
    int resizeWidth = 0, resizeHeight = 0;  // resized after the grid was placed, when set
};

// Each point's cell is checked against the one project puts it in on screen, and against the
// bit it must have. At distance 10 a landscape 400 x 300 target at pi/2 shows y in [-7.5, 7.5]
// and a portrait 300 x 400 one y in [-10, 10].
const DrawnCellCase kDrawnCellCases[] = {
    // The top band of 8 is y > 5.625 on screen; taking pi/2 as the vertical angle would put it
    // above 7.5, and this point in the second band.
    {"LandscapeNearTopEdge", 400, 300, 8, 1, Transform3D::neutral(), {0, 7.0f, -10}, bit(0)},
    {"PortraitNearTopEdge", 300, 400, 8, 1, Transform3D::neutral(), {0, 9.5f, -10}, bit(0)},
    {"LandscapeLowerRightCell",
     400,
     300,
     3,
     4,
     Transform3D::neutral(),
     {9, -7, -10},
     bit(2 * 4 + 3)},
    {"MovedAndTurnedCamera",
     400,
     300,
     2,
     3,
     placement(kTurnedLeft, 4, 1, -3),
     {-4, 2, -10},
     bit(0)},
    {"ResizedToLandscapeWithoutMoving",
     300,
     400,
     8,
     1,
     Transform3D::neutral(),
     {0, 7.0f, -10},
     bit(0),
     400,
     300},
};

class DrawnCellTest : public ::testing::TestWithParam<DrawnCellCase> {};

TEST_P(DrawnCellTest, RegionIsTheCellDrawnOnScreen) {
    const DrawnCellCase& c = GetParam();
    Rig rig(c.width, c.height, 1.0f, 100.0f, kPi / 2);
    rig.camera.setLocalTransform(c.cameraPlacement);
    rig.camera.computeTransform(false);
    // Requested last: the grid must work without another view or projection change.
    rig.camera.setPickRegionSize(c.rows, c.columns);
    if (c.resizeWidth != 0) rig.target.setSize(c.resizeWidth, c.resizeHeight);

    const int region = rig.camera.getRegionForPoint(c.cameraSpacePoint.x, c.cameraSpacePoint.y,
                                                    c.cameraSpacePoint.z);
    EXPECT_EQ(region, c.region);

    const vector4 world =
        apply(c.cameraPlacement.toMatrix4x4(),
              {c.cameraSpacePoint.x, c.cameraSpacePoint.y, c.cameraSpacePoint.z, 1});
    vector3 screen{};
    ASSERT_TRUE(rig.camera.project({world.x, world.y, world.z}, screen, nullptr));
    const int column = static_cast<int>(screen.x / (rig.target.getWidth() / float(c.columns)));
    const int row = static_cast<int>(screen.y / (rig.target.getHeight() / float(c.rows)));
    EXPECT_EQ(region, bit(row * c.columns + column)) << "drawn at " << screen.x << ", " << screen.y;
}

INSTANTIATE_TEST_SUITE_P(Camera, DrawnCellTest, ::testing::ValuesIn(kDrawnCellCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PickRegions, GridStandsWhereTheCameraStandsInTheWorld) {
    // Shapes test their world bounds against the grid, so it must be placed in world space.
    Rig rig(400, 300, 1.0f, 100.0f, kPi / 2);
    rig.camera.setLocalTransform(placement(kTurnedLeft, 10, 0, 0));
    rig.camera.computeTransform(false);
    rig.camera.setPickRegionSize(3, 3);
    FrustumRegionNxM* grid = rig.camera.getPickRegions();
    ASSERT_NE(grid, nullptr);

    // Turned left, the camera at (10, 0, 0) looks down -x.
    int region = 0;
    EXPECT_EQ(grid->sphereInFrustum({-10, 0, 0}, 1.0f, region), FrustumG::INSIDE);
    EXPECT_EQ(region, bit(4));
    EXPECT_EQ(grid->sphereInFrustum({10, 0, -20}, 1.0f, region), FrustumG::OUTSIDE);
    EXPECT_EQ(grid->sphereInFrustum({30, 0, 0}, 1.0f, region), FrustumG::OUTSIDE);
}

TEST(PickRegions, SecondSizeReplacesTheFirst) {
    Rig rig(400, 300);
    rig.camera.setPickRegionSize(1, 2);
    // Lower left of the view: the left column of 1 x 2, the bottom row of 2 x 1.
    EXPECT_EQ(rig.camera.getRegionForPoint(-5, -3, -10), bit(0));
    rig.camera.setPickRegionSize(2, 1);
    EXPECT_EQ(rig.camera.getRegionForPoint(-5, -3, -10), bit(1));
    EXPECT_EQ(rig.camera.getPickRegions()->rows(), 2);
    EXPECT_EQ(rig.camera.getPickRegions()->columns(), 1);
}

TEST(PickRegions, ThirtyTwoCellsReachTheSignBit) {
    Rig rig(400, 300);
    rig.camera.setPickRegionSize(4, 8);
    EXPECT_EQ(rig.camera.getRegionForPoint(9.5f, -7, -10), INT_MIN);
    EXPECT_EQ(rig.camera.getRegionForPoint(-9.5f, 7, -10), bit(0));
}

struct RefusedSizeCase {
    const char* name;
    int rows, columns;
    const char* line;
};

const RefusedSizeCase kRefusedSizes[] = {
    {"MoreCellsThanBits", 4, 9, "Pick-region grid 4 x 9 refused: it must have 1 to 32 regions"},
    {"NoRows", 0, 3, "Pick-region grid 0 x 3 refused: it must have 1 to 32 regions"},
    {"NegativeColumns", 2, -1, "Pick-region grid 2 x -1 refused: it must have 1 to 32 regions"},
};

class RefusedSizeTest : public ::testing::TestWithParam<RefusedSizeCase> {};

TEST_P(RefusedSizeTest, LogsAndLeavesNoPickRegions) {
    const RefusedSizeCase& c = GetParam();
    Rig rig(400, 300);
    rig.camera.setPickRegionSize(2, 2);
    LogCapture log;
    rig.camera.setPickRegionSize(c.rows, c.columns);
    EXPECT_EQ(log.lines(),
              (std::vector<testsupport::LogLine>{{LogCapture::kError, "Camera", c.line}}));
    EXPECT_EQ(rig.camera.getPickRegions(), nullptr);
    EXPECT_EQ(rig.camera.getRegionForPoint(0, 0, -10), -1);
}

INSTANTIATE_TEST_SUITE_P(PickRegions, RefusedSizeTest, ::testing::ValuesIn(kRefusedSizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
