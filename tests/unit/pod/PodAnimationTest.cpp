// Frames and node matrices of a read POD model:
// - setFrame: frame index and blend, frames outside the keys (last key, before the first,
//   NaN), scenes without frames;
// - key selection and interpolation of position, scale, rotation (slerp) and matrix keys, with
//   and without index arrays, static channels, missing channels, the frame-argument variants;
// - the quaternion rotation matrix and slerp on their own;
// - local order (scale, rotation, translation) and the parent chain;
// - cached and uncached world matrices, the frame-0 table, flushCache;
// - bone matrices and light directions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "PodTestSupport.h"

using namespace podtest;

namespace {

// One node's animation data as a test writes it down. A vector left empty stands for a channel the
// node does not have. Position keys take 3 floats, rotation keys 4, scale keys 7 and matrix keys
// 16; the index arrays hold offsets counted in floats, not key numbers.
struct NodePlan {
    int parent = -1;
    unsigned int flags = 0;
    std::vector<float> position, rotation, scale, matrix;
    std::vector<int> positionIndex, rotationIndex, matrixIndex;
};

// Maps an empty vector to null, so that a test leaves out a channel or an index array simply by
// not filling it in.
template <class T>
T* optionalArray(const std::vector<T>& v) {
    return v.empty() ? nullptr : carray<T>(v);
}

// Nodes 0 .. meshNodes - 1 are mesh nodes of empty meshes, the next `lights` nodes light nodes.
void buildScene(PodSceneData& s, unsigned int frames, const std::vector<NodePlan>& plans,
                unsigned int meshNodes = 0, unsigned int lights = 0) {
    // Clearing comes first: counts and pointers that are not set below must read as zero and null
    // when the scene is written.
    std::memset(&s, 0, sizeof s);
    s.numFrames = frames;
    s.numNodes = unsigned(plans.size());
    s.nodes = static_cast<PodNodeData*>(std::calloc(plans.size(), sizeof(PodNodeData)));
    for (size_t i = 0; i < plans.size(); ++i) {
        PodNodeData& n = s.nodes[i];
        const NodePlan& plan = plans[i];
        // A mesh node gets its mesh number, a light node its light number counted from 0 again,
        // other nodes -1. With one mesh node, one light and three nodes the indices are 0, 0 and
        // -1.
        n.index = i < meshNodes ? int(i) : (i < meshNodes + lights ? int(i - meshNodes) : -1);
        n.materialIndex = -1;
        n.parentIndex = plan.parent;
        n.animationFlags = plan.flags;
        n.position = optionalArray(plan.position);
        n.rotation = optionalArray(plan.rotation);
        n.scale = optionalArray(plan.scale);
        n.matrix = optionalArray(plan.matrix);
        n.positionIndex = optionalArray(plan.positionIndex);
        n.rotationIndex = optionalArray(plan.rotationIndex);
        n.matrixIndex = optionalArray(plan.matrixIndex);
    }
    s.numMeshNodes = meshNodes;
    // One mesh per mesh node, so the index given to mesh node i above is also a valid mesh number.
    s.numMeshes = meshNodes;
    if (meshNodes > 0) {
        s.meshes = static_cast<PodMeshData*>(std::calloc(meshNodes, sizeof(PodMeshData)));
        for (unsigned int i = 0; i < meshNodes; ++i) podInitMesh(s.meshes[i]);
    }
    s.numLights = lights;
    if (lights > 0)
        s.lights = static_cast<PodLightData*>(std::calloc(lights, sizeof(PodLightData)));
}

// Sends the scene through the writer and the reader, so the tests see a model as reading produces
// it. The function returns void because ASSERT_EQ needs that; a failure there leaves this helper
// only.
void load(PodModel& model, const PodSceneData& scene) {
    ASSERT_EQ(0, readScene(model, writeScene(scene)));
}

// Quaternion of a turn by angle about a unit axis, in the convention whose matrix equals
// matrix4x4::RotationX/Y/Z of the same angle.
Quaternion turn(float ax, float ay, float az, float angle) {
    // A unit quaternion holds the sine and cosine of half the angle. A quarter turn about z gives
    // (0, 0, 0.7071, 0.7071), the value of kQuarterZ below.
    const float s = std::sin(angle / 2);
    return {ax * s, ay * s, az * s, std::cos(angle / 2)};
}
// Lays the quaternion out in the order of a rotation key, x, y, z, w, so results can be appended
// one after another to build a key array.
std::vector<float> quat(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}

// A tolerance of 0 asks for equal elements; tests pass it where no rounding is expected, such as
// copied keys or identities.
void expectMatrixNear(const matrix4x4& want, const matrix4x4& got, float tol = 1e-6f) {
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(want.m[e], got.m[e], tol) << "element " << e;
}

// The offsets land in m[12], m[13] and m[14], which is where the tests below read a node's
// position.
matrix4x4 translation(float x, float y, float z) {
    matrix4x4 m;
    MatrixTranslationF(m, x, y, z);
    return m;
}

// Positions (10k, 0, 0) for frame k of 4, once stored in order and once through an index
// array that lists the keys back to front.
std::vector<NodePlan> movingNodes() {
    NodePlan plain, indexed;
    // The flag marks the channel as having a key per frame. Without it only the first key would be
    // used and neither node would move.
    plain.flags = indexed.flags = POD_ANIM_POSITION;
    plain.position = {0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0};
    indexed.position = {30, 0, 0, 20, 0, 0, 10, 0, 0, 0, 0, 0};
    // Offsets into the float array: frame 1 looks up 6, and position[6] is 10, the same x as in
    // the plain node.
    indexed.positionIndex = {9, 6, 3, 0};
    return {plain, indexed};
}

// ---------------------------------------------------------------- setFrame

struct FrameCase {
    // frames is the scene's frame count and frame the argument of setFrame; frameIndex and blend
    // are what the frame state must hold afterwards.
    const char* name;
    unsigned int frames;
    float frame;
    int frameIndex;
    float blend;
};

class PodSetFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(PodSetFrame, GivesFrameIndexAndBlend) {
    const FrameCase& c = GetParam();
    OwnedScene scene;
    buildScene(scene.s, c.frames, movingNodes());
    PodModel model;
    load(model, scene.s);
    model.setFrame(c.frame);
    EXPECT_EQ(model.frameState()->frameIndex, c.frameIndex);
    // Exact comparison works because the fractions in the table, 0.75 and 0.5, have exact float
    // representations.
    EXPECT_EQ(model.frameState()->blend, c.blend);
    // NaN is unequal to itself, so it needs its own check. The state keeps the NaN as the frame,
    // while index and blend fall back to 0.
    if (std::isnan(c.frame)) {
        EXPECT_TRUE(std::isnan(model.frameState()->frame));
    } else {
        EXPECT_EQ(model.frameState()->frame, c.frame);
    }
}

INSTANTIATE_TEST_SUITE_P(, PodSetFrame,
                         ::testing::Values(FrameCase{"Animated", 4, 2.75f, 2, 0.75f},
                                           FrameCase{"NotAnimated", 0, 2.75f, 0, 0.0f},
                                           FrameCase{"Zero", 4, 0.0f, 0, 0.0f},
                                           FrameCase{"PastTheKeys", 4, 9.5f, 9, 0.5f},
                                           FrameCase{"NotANumber", 4, NAN, 0, 0.0f},
                                           FrameCase{"BeyondInt", 4, 1e20f, INT_MAX, 0.0f}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             return info.param.name;
                         });

// ---------------------------------------------------------------- key selection

struct KeyCase {
    // x is the x translation expected from both moving nodes at the given frame; y and z stay 0.
    const char* name;
    float frame;
    float x;
};

class PodPositionKeys : public ::testing::TestWithParam<KeyCase> {};

// The key arrays hold exactly four keys, so a read of a fifth is an address-sanitizer error
// on top of a wrong value.
TEST_P(PodPositionKeys, InterpolateOrClampWithAndWithoutIndexArray) {
    OwnedScene scene;
    buildScene(scene.s, 4, movingNodes());
    PodModel model;
    load(model, scene.s);
    model.setFrame(GetParam().frame);
    // Node 0 reads its keys in order, node 1 through the index array. Both describe the same
    // motion, so one expected value serves for both.
    for (unsigned int i = 0; i < 2; ++i) {
        matrix4x4 t;
        model.getTranslationMatrix(t, model.nodes[i]);
        expectMatrixNear(translation(GetParam().x, 0, 0), t, 0.0f);
    }
}

// At 1.25 the keys 10 and 20 blend to 10 + 0.25 * 10 = 12.5. At 3.5 the index is already the last
// key, so the blend of 0.5 has no next key to work with and the result stays 30. Frame -2 gives
// the first key.
INSTANTIATE_TEST_SUITE_P(, PodPositionKeys,
                         ::testing::Values(KeyCase{"FirstKey", 0.0f, 0.0f},
                                           KeyCase{"Between", 1.25f, 12.5f},
                                           KeyCase{"LastKey", 3.0f, 30.0f},
                                           KeyCase{"PastLastKeyBlendIgnored", 3.5f, 30.0f},
                                           KeyCase{"FarPastTheKeys", 40.0f, 30.0f},
                                           KeyCase{"BeforeTheFirstKey", -2.0f, 0.0f}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             return info.param.name;
                         });

TEST(PodKeys, StaticChannelUsesItsFirstKeyAtEveryFrame) {
    const Quaternion q = turn(0, 0, 1, 0.5f);
    NodePlan fixed;
    fixed.rotation = quat(q);
    // Three identity keys follow the real one but no animation flag is set. If the channel were
    // sampled by frame, 2.5 and 3.0 would give the identity instead of the turn.
    fixed.rotation.insert(fixed.rotation.end(), {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
    OwnedScene scene;
    buildScene(scene.s, 4, {fixed, NodePlan{}});
    PodModel model;
    load(model, scene.s);
    for (float f : {0.0f, 2.5f, 3.0f}) {
        model.setFrame(f);
        matrix4x4 r;
        model.getRotationMatrix(r, model.nodes[0]);
        expectMatrixNear(matrix4x4::RotationZ(0.5f), r);
        // No rotation data at all: the identity.
        model.getRotationMatrix(r, model.nodes[1]);
        expectMatrixNear(matrix4x4::Identity(), r, 0.0f);
        // The same node has no scale data either, which must also give the identity and not a zero
        // matrix.
        model.getScalingMatrix(r, model.nodes[1]);
        expectMatrixNear(matrix4x4::Identity(), r, 0.0f);
    }
}

TEST(PodKeys, ScaleInterpolatesItsFirstThreeValues) {
    NodePlan n;
    n.flags = POD_ANIM_SCALE;
    // Two keys of seven floats each. The 99s fill the four values that scaling must not use, so a
    // wrong stride or offset shows up at once. Halfway between (1, 2, 3) and (3, 4, 5) lies (2, 3,
    // 4).
    n.scale = {1, 2, 3, 99, 99, 99, 99, 3, 4, 5, 99, 99, 99, 99};
    OwnedScene scene;
    buildScene(scene.s, 2, {n});
    PodModel model;
    load(model, scene.s);
    matrix4x4 s;
    // The frame is passed as an argument here, so no setFrame call is needed beforehand.
    model.getScalingMatrix(s, model.nodes[0], 0.5f);
    matrix4x4 want = matrix4x4::Identity();
    want.m[0] = 2.0f;
    want.m[5] = 3.0f;
    want.m[10] = 4.0f;
    expectMatrixNear(want, s, 0.0f);
}

TEST(PodKeys, RotationKeysAreSphericallyInterpolated) {
    NodePlan n;
    n.flags = POD_ANIM_ROTATION;
    n.rotation = quat(turn(0, 0, 1, 0.0f));
    const std::vector<float> quarter = quat(turn(0, 0, 1, float(M_PI / 2)));
    n.rotation.insert(n.rotation.end(), quarter.begin(), quarter.end());
    OwnedScene scene;
    buildScene(scene.s, 2, {n});
    PodModel model;
    load(model, scene.s);
    model.setFrame(0.5f);
    Quaternion q;
    model.getRotationQuaternion(q, model.nodes[0]);
    // Halfway from 0 to 90 degrees is 45, so z is sin(22.5 degrees) = 0.3827 and w is 0.9239.
    // Averaging the keys without normalising would give 0.3536 and 0.8536.
    const Quaternion eighth = turn(0, 0, 1, float(M_PI / 4));
    EXPECT_NEAR(q.z, eighth.z, 1e-6f);
    EXPECT_NEAR(q.w, eighth.w, 1e-6f);
    matrix4x4 r;
    model.getRotationMatrix(r, model.nodes[0]);
    expectMatrixNear(matrix4x4::RotationZ(float(M_PI / 4)), r);
}

TEST(PodKeys, MatrixKeysAreTakenWholeAtTheFrameIndex) {
    NodePlan n;
    n.flags = POD_ANIM_MATRIX;
    const matrix4x4 a = translation(1, 2, 3), b = matrix4x4::RotationX(0.25f);
    // Matrix b is stored first and a second, so reading the keys by frame number instead of
    // through matrixIndex would pick the wrong ones.
    n.matrix.assign(b.m, b.m + 16);
    n.matrix.insert(n.matrix.end(), a.m, a.m + 16);
    n.matrixIndex = {16, 0, 16};
    // Position keys are ignored once a node has matrix keys.
    n.position = {100, 100, 100};
    OwnedScene scene;
    buildScene(scene.s, 3, {n});
    PodModel model;
    load(model, scene.s);
    // Index 1 leads to offset 0, matrix b. The blend of 0.9 towards the next key must have no
    // effect, as matrices are not interpolated.
    model.setFrame(1.9f);
    matrix4x4 w;
    model.getWorldMatrix(w, model.nodes[0]);
    expectMatrixNear(b, w, 0.0f);
    // Index 2 leads to offset 16, matrix a; this time the uncached path is used, so both paths are
    // covered.
    model.setFrame(2.5f);
    model.getWorldMatrixNoCache(w, model.nodes[0]);
    expectMatrixNear(a, w, 0.0f);
}

TEST(PodKeys, FrameArgumentEvaluatesThereAndKeepsTheCurrentFrame) {
    OwnedScene scene;
    buildScene(scene.s, 4, movingNodes());
    PodModel model;
    load(model, scene.s);
    model.setFrame(1.0f);
    matrix4x4 at, current;
    // Frame 2.5 on the indexed node blends offsets 3 and 0, that is 20 and 30, to 25. The next
    // call, without a frame, must still see frame 1 and give 10.
    model.getTranslationMatrix(at, model.nodes[1], 2.5f);
    model.getTranslationMatrix(current, model.nodes[1]);
    EXPECT_EQ(at.m[12], 25.0f);
    EXPECT_EQ(current.m[12], 10.0f);
    EXPECT_EQ(model.frameState()->frame, 1.0f);
    EXPECT_EQ(model.frameState()->frameIndex, 1);
}

// ---------------------------------------------------------------- quaternions

struct AxisCase {
    const char* name;
    float x, y, z;
    // The matrix4x4 function that builds the expected rotation about the same axis.
    matrix4x4 (*reference)(float);
};

class PodQuaternionMatrix : public ::testing::TestWithParam<AxisCase> {};

TEST_P(PodQuaternionMatrix, MatchesTheAxisRotation) {
    const AxisCase& c = GetParam();
    // A small angle, a negative one and one beyond 90 degrees, so sign mistakes in the
    // off-diagonal terms and a negative cosine are both exercised.
    for (float angle : {0.3f, -1.2f, 2.5f}) {
        matrix4x4 m;
        MatrixRotationQuaternionF(m, turn(c.x, c.y, c.z, angle));
        expectMatrixNear(c.reference(angle), m);
    }
}

INSTANTIATE_TEST_SUITE_P(, PodQuaternionMatrix,
                         ::testing::Values(AxisCase{"X", 1, 0, 0, matrix4x4::RotationX},
                                           AxisCase{"Y", 0, 1, 0, matrix4x4::RotationY},
                                           AxisCase{"Z", 0, 0, 1, matrix4x4::RotationZ}),
                         [](const ::testing::TestParamInfo<AxisCase>& info) {
                             return info.param.name;
                         });

struct SlerpCase {
    const char* name;
    Quaternion a, b;
    float t;
    Quaternion want;
};

const Quaternion kIdentity = {0, 0, 0, 1};
const Quaternion kQuarterZ = {0, 0, float(M_SQRT1_2), float(M_SQRT1_2)};
// An eighth of a full turn is 45 degrees, so the half angle is pi / 8. This is the midpoint
// between kIdentity and kQuarterZ.
const Quaternion kEighthZ = {0, 0, std::sin(float(M_PI / 8)), std::cos(float(M_PI / 8))};
// Unit length, since 4 * 0.25 = 1: a turn of 120 degrees about the diagonal (1, 1, 1), with all
// four components in use.
const Quaternion kTilted = {0.5f, 0.5f, 0.5f, 0.5f};

class PodSlerp : public ::testing::TestWithParam<SlerpCase> {};

TEST_P(PodSlerp, Interpolates) {
    const SlerpCase& c = GetParam();
    Quaternion q;
    QuaternionSlerp(q, c.a, c.b, c.t);
    EXPECT_NEAR(q.x, c.want.x, 1e-6f);
    EXPECT_NEAR(q.y, c.want.y, 1e-6f);
    EXPECT_NEAR(q.z, c.want.z, 1e-6f);
    EXPECT_NEAR(q.w, c.want.w, 1e-6f);
}

// A quaternion and its negation are the same rotation. The negated quarter turn has a dot product
// of -0.7071 with the identity, so one end must be flipped to take the short way. For equal or
// opposite ends the angle between them vanishes and the usual division by its sine is impossible,
// hence the first is returned. A t outside 0 to 1 is neither clamped nor extrapolated: clamping
// 1.5 would give kQuarterZ, not the identity.
INSTANTIATE_TEST_SUITE_P(
    , PodSlerp,
    ::testing::Values(
        SlerpCase{"Start", kIdentity, kQuarterZ, 0.0f, kIdentity},
        SlerpCase{"End", kIdentity, kQuarterZ, 1.0f, kQuarterZ},
        SlerpCase{"Halfway", kIdentity, kQuarterZ, 0.5f, kEighthZ},
        SlerpCase{"ShorterArcOfNegatedEnd",
                  kIdentity,
                  {-kQuarterZ.x, -kQuarterZ.y, -kQuarterZ.z, -kQuarterZ.w},
                  0.5f,
                  kEighthZ},
        SlerpCase{"NegationGivesTheFirst", kTilted, {-0.5f, -0.5f, -0.5f, -0.5f}, 0.5f, kTilted},
        SlerpCase{"EqualGivesTheFirst", kQuarterZ, kQuarterZ, 0.3f, kQuarterZ},
        SlerpCase{"TAboveOneGivesIdentity", kTilted, kQuarterZ, 1.5f, kIdentity},
        SlerpCase{"TBelowZeroGivesIdentity", kTilted, kQuarterZ, -0.25f, kIdentity}),
    [](const ::testing::TestParamInfo<SlerpCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- world matrices

TEST(PodWorld, LocalIsScaleThenRotationThenTranslation) {
    NodePlan n;
    n.scale = {2, 2, 2, 0, 0, 0, 0};
    n.rotation = quat(turn(0, 0, 1, float(M_PI / 2)));
    n.position = {5, 0, 0};
    // With no frames and no animation flags the three channels are static, so only the order in
    // which they are combined matters.
    OwnedScene scene;
    buildScene(scene.s, 0, {n});
    PodModel model;
    load(model, scene.s);
    matrix4x4 w;
    model.getWorldMatrixNoCache(w, model.nodes[0]);
    // The point (1, 0, 0): scaled to (2, 0, 0), turned to (0, -2, 0) (RotationZ turns column
    // vectors by -angle), moved to (5, -2, 0).
    EXPECT_NEAR(w.m[0] + w.m[12], 5.0f, 1e-6f);
    // m is column-major: m[1] is the y part of the first column and m[13] that of the translation,
    // so their sum is the y of the transformed point (1, 0, 0).
    EXPECT_NEAR(w.m[1] + w.m[13], -2.0f, 1e-6f);
    EXPECT_NEAR(w.m[2] + w.m[14], 0.0f, 1e-6f);
}

TEST(PodWorld, ChildLocalThenParentWorld) {
    NodePlan parent, child, grandchild;
    parent.rotation = quat(turn(0, 0, 1, float(M_PI / 2)));
    parent.position = {10, 0, 0};
    child.parent = 0;
    child.position = {1, 0, 0};
    grandchild.parent = 1;
    grandchild.flags = POD_ANIM_POSITION;
    grandchild.position = {0, 0, 1, 0, 0, 3};
    OwnedScene scene;
    // The nodes end up as grandchild 0, parent 1 and child 2, so the parent numbers set in the
    // plans do not fit this order and are replaced before the scene is written.
    buildScene(scene.s, 2, {grandchild, parent, child});
    // Listed child first so that a parent index above the node's own is covered.
    scene.s.nodes[0].parentIndex = 2;
    scene.s.nodes[2].parentIndex = 1;
    PodModel model;
    load(model, scene.s);
    model.setFrame(0.5f);
    matrix4x4 w;
    model.getWorldMatrix(w, model.nodes[0]);
    // (0, 0, 2) at frame 0.5; the child adds (1, 0, 0); the parent turns (1, 0, 2) to
    // (0, -1, 2) and adds (10, 0, 0).
    EXPECT_NEAR(w.m[12], 10.0f, 1e-5f);
    EXPECT_NEAR(w.m[13], -1.0f, 1e-5f);
    EXPECT_NEAR(w.m[14], 2.0f, 1e-5f);
}

TEST(PodWorld, CachedAndUncachedAgreeAtEveryFrame) {
    OwnedScene scene;
    makeRichScene(scene.s);
    PodModel model;
    load(model, scene.s);
    // Frame 1.0 comes back after later frames, so a cached matrix left over from frame 3.0 would
    // be noticed.
    for (float f : {0.0f, 0.25f, 1.0f, 2.5f, 3.0f, 1.0f}) {
        model.setFrame(f);
        // Twice: the second round comes from the cache.
        for (int round = 0; round < 2; ++round) {
            for (unsigned int i = 0; i < kRichNodeCount; ++i) {
                matrix4x4 cached, uncached;
                model.getWorldMatrix(cached, model.nodes[i]);
                model.getWorldMatrixNoCache(uncached, model.nodes[i]);
                expectMatrixNear(uncached, cached, 0.0f);
            }
        }
    }
}

TEST(PodWorld, FrameZeroComesFromTheLoadTimeTableUntilFlushed) {
    OwnedScene scene;
    buildScene(scene.s, 4, movingNodes());
    PodModel model;
    load(model, scene.s);
    model.nodes[0].position[0] = 7.0f;  // key 0 changed after loading
    matrix4x4 cached, uncached;
    model.getWorldMatrix(cached, model.nodes[0]);
    model.getWorldMatrixNoCache(uncached, model.nodes[0]);
    EXPECT_EQ(cached.m[12], 0.0f);
    EXPECT_EQ(uncached.m[12], 7.0f);
    // Moves away from frame 0 first, so that the checks below can tell that flushCache itself
    // resets the frame state.
    model.setFrame(2.0f);
    model.flushCache();
    EXPECT_EQ(model.frameState()->frame, 0.0f);
    EXPECT_EQ(model.frameState()->frameIndex, 0);
    // The flush rebuilt the frame-0 table from the keys as they are now, so the cached path
    // finally returns the changed 7.
    model.getWorldMatrix(cached, model.nodes[0]);
    EXPECT_EQ(cached.m[12], 7.0f);
}

TEST(PodWorld, OtherFramesAreCachedPerFrame) {
    OwnedScene scene;
    buildScene(scene.s, 4, movingNodes());
    PodModel model;
    load(model, scene.s);
    model.setFrame(2.0f);
    matrix4x4 w;
    model.getWorldMatrix(w, model.nodes[0]);
    EXPECT_EQ(w.m[12], 20.0f);
    // Offset 6 is the x of key 2, as each position key takes three floats. The change goes
    // straight into the model's keys, without telling the cache.
    model.nodes[0].position[6] = 8.0f;
    model.getWorldMatrix(w, model.nodes[0]);
    EXPECT_EQ(w.m[12], 20.0f);  // still the entry computed for frame 2
    // Asking for the matrix at frame 1 displaces the entry for frame 2. On returning, the matrix
    // is computed afresh and picks up the changed key.
    model.setFrame(1.0f);
    model.getWorldMatrix(w, model.nodes[0]);
    model.setFrame(2.0f);
    model.getWorldMatrix(w, model.nodes[0]);
    EXPECT_EQ(w.m[12], 8.0f);
}

// ---------------------------------------------------------------- bones and lights

TEST(PodBones, BoneThatDoesNotMoveGivesTheMeshFrameZeroWorld) {
    NodePlan meshNode, bone;
    meshNode.position = {0, 0, 1};
    meshNode.rotation = quat(turn(1, 0, 0, 0.5f));
    // Any pose will do for the bone: when it never leaves its rest pose, the inverse rest matrix
    // and the current matrix cancel and only the mesh node's matrix remains.
    bone.position = {3, 4, 5};
    bone.rotation = quat(turn(0, 1, 0, 1.0f));
    OwnedScene scene;
    buildScene(scene.s, 4, {meshNode, bone}, /*meshNodes=*/1);
    PodModel model;
    load(model, scene.s);
    model.setFrame(2.5f);
    matrix4x4 mesh0;
    // The mesh node is not animated, so its matrix at frame 2.5 equals the one at frame 0 that the
    // bone matrix is built from.
    model.getWorldMatrixNoCache(mesh0, model.nodes[0]);
    expectMatrixNear(mesh0, model.getBoneWorldMatrix(model.nodes[0], model.nodes[1]), 1e-5f);
}

TEST(PodBones, AnimatedBoneComposesMeshThenInverseRestThenCurrent) {
    NodePlan meshNode, bone;
    meshNode.position = {0, 0, 1};
    bone.flags = POD_ANIM_POSITION | POD_ANIM_ROTATION;
    // Key 0 is the rest pose at x = 1; frame 2 reads x = 3. The loop below adds turns of 0.5 and 1
    // to the unturned first rotation key, giving three keys for three frames.
    bone.position = {1, 0, 0, 2, 0, 0, 3, 0, 0};
    bone.rotation = quat(turn(0, 0, 1, 0.0f));
    for (float a : {0.5f, 1.0f}) {
        const std::vector<float> q = quat(turn(0, 0, 1, a));
        bone.rotation.insert(bone.rotation.end(), q.begin(), q.end());
    }
    OwnedScene scene;
    buildScene(scene.s, 3, {meshNode, bone}, 1);
    PodModel model;
    load(model, scene.s);
    model.setFrame(2.0f);
    const matrix4x4 m = model.getBoneWorldMatrix(model.nodes[0], model.nodes[1]);
    // Rest pose at (1, 0, 0) unturned; now at (3, 0, 0) turned by 1 about z.
    matrix4x4 want;
    // The first operand is applied first: the mesh node's offset, then the move by -1 that undoes
    // the bone's rest position.
    MatrixMultiplyF(want, translation(0, 0, 1), translation(-1, 0, 0));
    matrix4x4 now;
    MatrixMultiplyF(now, matrix4x4::RotationZ(1.0f), translation(3, 0, 0));
    // The output is also the first operand here, which relies on MatrixMultiplyF allowing that
    // overlap.
    MatrixMultiplyF(want, want, now);
    expectMatrixNear(want, m, 1e-5f);
    // The frame is restored afterwards.
    EXPECT_EQ(model.frameState()->frame, 2.0f);
    EXPECT_EQ(model.frameState()->frameIndex, 2);
}

TEST(PodLights, DirectionIsTheNegatedLocalYAxisInWorldSpace) {
    NodePlan meshNode, lamp;
    // Turning by -90 degrees about x takes the local y axis to +z.
    lamp.rotation = quat(turn(1, 0, 0, float(-M_PI / 2)));
    lamp.parent = 2;
    NodePlan group;
    group.position = {4, 5, 6};  // a translated parent does not change a direction
    OwnedScene scene;
    // The lamp is light 0 but node 1, because the mesh node comes first. Looking up the light
    // number directly among the nodes would find the unturned mesh node and give (0, -1, 0).
    buildScene(scene.s, 0, {meshNode, lamp, group}, 1, 1);
    PodModel model;
    load(model, scene.s);
    const vector4 d = model.getLightDirection(0);
    EXPECT_NEAR(d.x, 0.0f, 1e-6f);
    EXPECT_NEAR(d.y, 0.0f, 1e-6f);
    EXPECT_NEAR(d.z, -1.0f, 1e-6f);
    // w is 0 because this is a direction, which the group's offset of (4, 5, 6) must not shift.
    EXPECT_EQ(d.w, 0.0f);
    // The scene has one light, so number 1 is out of range and yields a zero vector.
    const vector4 none = model.getLightDirection(1);
    EXPECT_EQ(none.x + none.y + none.z + none.w, 0.0f);
}

}  // namespace
