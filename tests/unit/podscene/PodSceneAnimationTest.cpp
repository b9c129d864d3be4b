// A loaded scene in motion, with the hierarchy built from its parent ids as the managed side
// builds it:
// - world matrices after computeTransform equal the model's at every frame (before, between
//   and after the keys), matrix-keyed and scaled parents included;
// - setFrame re-evaluates exactly the animated wrappers; local transforms at the current frame;
// - the camera's view is the inverse of its model world matrix with the quarter turn, also with
//   a local transform of the managed side's; nodes below a camera or a shape still compute;
// - light positions and directions, directional lights far along their direction;
// - bone palettes (matrices and normal matrices) after each computation, batches of more than
//   8 bones, bones that move only through an ancestor;
// - a group's setFrame reaching POD children and skipping other nodes.
#include <gtest/gtest.h>

#include <cmath>

#include "PodSceneFixture.h"
#include "math/Matrix3x3.h"
#include "pod/PodCamera.h"
#include "pod/PodGroup.h"
#include "pod/PodLight.h"
#include "pod/PodShape.h"
#include "scene/Node.h"

using namespace podscenetest;

namespace {

constexpr float kTolerance = 1e-4f;

class PodSceneAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = loadShowcase();
        ASSERT_TRUE(scene->isLoaded());
        attachHierarchy(*scene, root);
        root.computeTransform(false);
    }
    void TearDown() override { root.removeAllChildren(); }

    void goTo(float frame) {
        scene->setFrame(frame);
        root.computeTransform(false);
    }
    PodModel& model() { return *scene->getModel(); }

    std::unique_ptr<PodScene> scene;
    Node root;
};

class PodSceneFrameTest : public PodSceneAnimationTest,
                          public ::testing::WithParamInterface<float> {};

TEST_P(PodSceneFrameTest, WorldMatricesEqualTheModels) {
    goTo(GetParam());
    for (int i = 0; i < scene->getNumShapes(); ++i) {
        EXPECT_TRUE(matricesNear(*scene->getShape(i)->getWorldTransform(), modelWorld(*scene, i),
                                 kTolerance))
            << "shape " << i;
    }
    for (int i = 0; i < scene->getNumGroups(); ++i) {
        PodGroup* group = scene->getGroupAt(i);
        EXPECT_TRUE(matricesNear(*group->getWorldTransform(), modelWorld(*scene, group->getPodId()),
                                 kTolerance))
            << "group " << group->getPodId();
    }
    for (int light : {0, 1, 3}) {
        EXPECT_TRUE(matricesNear(*scene->getLight(light)->getWorldTransform(),
                                 modelWorld(*scene, kLamp + light), kTolerance))
            << "light " << light;
    }
    // A directional light carries no transform of its own: it sits where its group does.
    EXPECT_TRUE(matricesNear(*scene->getLight(2)->getWorldTransform(), modelWorld(*scene, kPair),
                             kTolerance));
}

INSTANTIATE_TEST_SUITE_P(Frames, PodSceneFrameTest, ::testing::Values(0.0f, 1.0f, 2.5f, 3.0f, 7.0f),
                         [](const auto& info) {
                             std::string name = "Frame" + std::to_string(info.param);
                             for (char& c : name) c = (c == '.') ? '_' : c;
                             return name;
                         });

TEST_F(PodSceneAnimationTest, SetFrameReevaluatesOnlyAnimatedWrappers) {
    const struct {
        const char* name;
        Node* node;
        PodNode* pod;
        bool animated;
    } cases[] = {
        {"left", scene->getShape(kLeft), scene->getShape(kLeft), false},
        {"right", scene->getShape(kRight), scene->getShape(kRight), true},
        {"arm", scene->getShape(kArm), scene->getShape(kArm), true},
        // Still itself, but its bones move and its palettes must follow.
        {"skin", scene->getShape(kSkin), scene->getShape(kSkin), true},
        {"group arm", scene->getGroup(kArm), scene->getGroup(kArm), true},
        {"group pair", scene->getGroup(kPair), scene->getGroup(kPair), true},
        {"group bone0", scene->getGroup(kBone0), scene->getGroup(kBone0), true},
        {"group bone1", scene->getGroup(kBone1), scene->getGroup(kBone1), false},
        {"lamp", scene->getLight(0), scene->getLight(0), true},
        {"spot", scene->getLight(1), scene->getLight(1), false},
        {"sun", scene->getLight(2), scene->getLight(2), false},
        {"eye", scene->getCamera(0), scene->getCamera(0), true},
    };
    for (const auto& c : cases) ASSERT_FALSE(c.node->isDirty()) << c.name;
    scene->setFrame(2.5f);
    for (const auto& c : cases) {
        EXPECT_EQ(c.pod->hasAnimation(), c.animated) << c.name;
        EXPECT_EQ(c.node->isDirty(), c.animated) << c.name;
    }
}

TEST_F(PodSceneAnimationTest, LocalTransformAtTheCurrentFrame) {
    scene->setFrame(2.5f);
    for (PodNode* node : {static_cast<PodNode*>(scene->getShape(kRight)),
                          static_cast<PodNode*>(scene->getGroup(kPair))}) {
        Transform3D current = Transform3D::neutral(), atFrame = Transform3D::neutral(),
                    atZero = Transform3D::neutral();
        node->getTransform3D(current, -1.0f);
        node->getTransform3D(atFrame, 2.5f);
        node->getTransform3D(atZero, 0.0f);
        EXPECT_EQ(0, std::memcmp(&current, &atFrame, sizeof current)) << node->getNodeName();
        EXPECT_NE(0, std::memcmp(&current, &atZero, sizeof current)) << node->getNodeName();
        EXPECT_EQ(0, std::memcmp(&node->getTransform(), &atFrame, sizeof current));
    }
    // Matrix keys are not interpolated: frame 2.5 is key 2, the one scaled by 1.5.
    Transform3D pair = Transform3D::neutral();
    scene->getGroup(kPair)->getTransform3D(pair, -1.0f);
    EXPECT_EQ(pair.flags, Transform3D::ROTATION | Transform3D::SCALE | Transform3D::TRANSLATION);
    EXPECT_NEAR(pair.scale[0], 1.5f, 1e-6f);
    const float* key2 = model().nodes[kPair].matrix + 32;
    matrix4x4 key;
    std::memcpy(key.m, key2, sizeof key.m);
    EXPECT_TRUE(matricesNear(pair.toMatrix4x4(), key, 1e-6f));
}

TEST_F(PodSceneAnimationTest, CameraViewIsTheInverseOfItsTurnedWorld) {
    const matrix4x4 turn = PodCamera::quarterTurn().toMatrix4x4();
    uint32_t bits;
    std::memcpy(&bits, &turn.m[5], 4);
    EXPECT_EQ(bits, 0x38425111u);
    EXPECT_EQ(turn.m[9], 1.0f);
    EXPECT_EQ(turn.m[6], -1.0f);
    for (float frame : {0.0f, 1.5f, 2.0f}) {
        goTo(frame);
        const matrix4x4 expected = (modelWorld(*scene, kEye) * turn).inverse();
        EXPECT_TRUE(matricesNear(*scene->getCamera(0)->getViewMatrix(), expected, kTolerance))
            << "frame " << frame;
    }
    // A local transform of the managed side's comes after the file's.
    Transform3D local = Transform3D::neutral();
    local.translation[0] = 2.0f;
    local.flags = Transform3D::TRANSLATION;
    scene->getCamera(0)->setLocalTransform(local);
    root.computeTransform(false);
    const matrix4x4 expected = (modelWorld(*scene, kEye) * local.toMatrix4x4() * turn).inverse();
    EXPECT_TRUE(matricesNear(*scene->getCamera(0)->getViewMatrix(), expected, kTolerance));
}

TEST_F(PodSceneAnimationTest, NodesBelowACameraOrAShapeStillCompute) {
    Node belowCamera, belowShape;
    Transform3D local = Transform3D::neutral();
    local.translation[1] = 3.0f;
    local.flags = Transform3D::TRANSLATION;
    scene->getCamera(0)->addChild(&belowCamera);
    scene->getShape(kLeft)->addChild(&belowShape);
    root.computeTransform(false);
    // Both parents are clean now; only the children are dirty.
    belowCamera.setLocalTransform(local);
    belowShape.setLocalTransform(local);
    root.computeTransform(false);
    const matrix4x4 turn = PodCamera::quarterTurn().toMatrix4x4();
    EXPECT_TRUE(matricesNear(*belowCamera.getWorldTransform(),
                             modelWorld(*scene, kEye) * turn * local.toMatrix4x4(), kTolerance));
    EXPECT_TRUE(matricesNear(*belowShape.getWorldTransform(),
                             modelWorld(*scene, kLeft) * local.toMatrix4x4(), kTolerance));
    scene->getCamera(0)->removeChild(&belowCamera);
    scene->getShape(kLeft)->removeChild(&belowShape);
}

vector3 modelDirection(PodScene& scene, int node) {
    const matrix4x4 w = modelWorld(scene, node);
    return {-w.m[4], -w.m[5], -w.m[6]};
}

::testing::AssertionResult near3(const vector3& a, const vector3& b, float tolerance) {
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
        std::fabs(a.z - b.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST_F(PodSceneAnimationTest, LightsShineAlongTheirModelDirection) {
    goTo(2.0f);
    // The spot is turned a quarter about x: its local -y ends up along z, not along -y where the
    // light's own matrix taken through once more would put it.
    PodLight* spot = scene->getLight(1);
    const vector3 spotDirection = modelDirection(*scene, kSpot);
    EXPECT_TRUE(near3(spot->getWorldDirection(), spotDirection, 1e-5f));
    EXPECT_NEAR(std::fabs(spotDirection.z), 1.0f, 1e-5f);
    EXPECT_TRUE(near3(spot->getWorldPosition(), vector3{0, 2, 3}, 1e-6f));

    // The sun is below the turned and scaled pair: its direction includes the pair's turn, and
    // it stands 100000 units back along it.
    PodLight* sun = scene->getLight(2);
    const vector3 sunDirection = modelDirection(*scene, kSun);
    EXPECT_TRUE(near3(sun->getWorldDirection(), sunDirection, 1e-5f));
    const vector3 far = {-sunDirection.x * 100000.0f, -sunDirection.y * 100000.0f,
                         -sunDirection.z * 100000.0f};
    EXPECT_TRUE(near3(sun->getWorldPosition(), far, 1.0f));

    // The lamp moves with its keys: x = frame.
    EXPECT_TRUE(near3(scene->getLight(0)->getWorldPosition(), vector3{2, 4, 0}, 1e-6f));
}

// Normal matrices are the inverse transpose of the bone's 3x3: N^T * M3 = I.
::testing::AssertionResult isNormalMatrixOf(const float* n, const matrix4x4& m) {
    const matrix3x3 upper(m);
    float transposed[9], product[9];
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) transposed[3 * c + r] = n[3 * r + c];
    }
    multM3M3(product, transposed, upper.m);
    for (int i = 0; i < 9; ++i) {
        const float identity = (i % 4 == 0) ? 1.0f : 0.0f;
        if (!(std::fabs(product[i] - identity) <= 1e-5f)) {
            return ::testing::AssertionFailure() << "element " << i << " = " << product[i];
        }
    }
    return ::testing::AssertionSuccess();
}

void expectPalettes(PodScene& scene, int meshNode) {
    PodShape* shape = scene.getShape(meshNode);
    PodModel& model = *scene.getModel();
    const PodMeshData& mesh = *shape->getMesh();
    for (int b = 0; b < mesh.numBatches; ++b) {
        const float* matrices = shape->getBoneTransform(b);
        const float* normals = shape->getBoneTransformIT(b);
        ASSERT_NE(matrices, nullptr);
        ASSERT_NE(normals, nullptr);
        for (int k = 0; k < shape->getPaletteSize(); ++k) {
            matrix4x4 entry;
            std::memcpy(entry.m, matrices + 16 * k, sizeof entry.m);
            if (k >= mesh.batchBoneCounts[b]) {
                EXPECT_TRUE(matricesNear(entry, matrix4x4{}, 0.0f))
                    << "batch " << b << " entry " << k;
                continue;
            }
            const int bone = mesh.batchBones[b * mesh.maxBonesPerBatch + k];
            const matrix4x4 expected =
                model.getBoneWorldMatrix(model.nodes[meshNode], model.nodes[bone]);
            EXPECT_TRUE(matricesNear(entry, expected, 0.0f)) << "batch " << b << " bone " << k;
            EXPECT_TRUE(isNormalMatrixOf(normals + 9 * k, expected))
                << "batch " << b << " bone " << k;
        }
    }
}

vector3 origin(const matrix4x4& m) {
    return {m.m[12], m.m[13], m.m[14]};
}

vector3 apply(const float* m, const vector3& p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

TEST_F(PodSceneAnimationTest, BonePalettesFollowEveryComputation) {
    PodShape* skin = scene->getShape(kSkin);
    ASSERT_TRUE(skin->hasBonePalettes());
    EXPECT_EQ(skin->getPaletteSize(), 8);
    expectPalettes(*scene, kSkin);
    // Batch 1 holds bone1 and bone2. A point where a bone stood at frame 0 must move with it:
    // that is what the skin's vertices do (the skin node itself stays at the origin).
    const vector3 rest[2] = {origin(modelWorld(*scene, kBone1)),
                             origin(modelWorld(*scene, kBone2))};
    for (float frame : {2.0f, 3.0f}) {
        goTo(frame);
        expectPalettes(*scene, kSkin);
        for (int k = 0; k < 2; ++k) {
            const vector3 moved = apply(skin->getBoneTransform(1) + 16 * k, rest[k]);
            const vector3 now = origin(modelWorld(*scene, kBone1 + k));
            EXPECT_NEAR(moved.x, now.x, 1e-5f) << "frame " << frame << " bone " << k;
            EXPECT_NEAR(moved.y, now.y, 1e-5f) << "frame " << frame << " bone " << k;
        }
    }
    EXPECT_GT(std::fabs(origin(modelWorld(*scene, kBone2)).x - rest[1].x), 0.5f);
    // Shapes without batches get no palettes.
    EXPECT_FALSE(scene->getShape(kLeft)->hasBonePalettes());
    EXPECT_EQ(scene->getShape(kLeft)->getBoneTransform(0), nullptr);
}

// One mesh node skinned by ten still bones (nodes 1..10) hanging below an animated root (11):
// more bones than a palette of 8, and bones that move only through their parent.
std::unique_ptr<PodScene> loadTenBoneScene() {
    OwnedScene owned;
    PodSceneData& s = owned.s;
    makeBareScene(s, 2, 1, 12);
    PodMeshData& m = s.meshes[0];
    m.numVertices = 3;
    m.numFaces = 1;
    constexpr unsigned int kSize = 20;  // position, one bone index (padded), one weight
    unsigned char* bytes = static_cast<unsigned char*>(std::calloc(3, kSize));
    for (unsigned int v = 0; v < 3; ++v) {
        const float position[3] = {float(v), 1.0f, 0.0f};
        std::memcpy(bytes + v * kSize, position, 12);
        bytes[v * kSize + 12] = static_cast<unsigned char>(9 - v);
        const float weight = 1.0f;
        std::memcpy(bytes + v * kSize + 16, &weight, 4);
    }
    m.interleaved = bytes;
    m.positions = {POD_TYPE_FLOAT, 3, kSize, offset(0)};
    m.boneIndices = {POD_TYPE_UNSIGNED_BYTE, 1, kSize, offset(12)};
    m.boneWeights = {POD_TYPE_FLOAT, 1, kSize, offset(16)};
    m.faces = {POD_TYPE_UNSIGNED_SHORT, 1, 2,
               reinterpret_cast<unsigned char*>(carray<uint16_t>({0, 1, 2}))};
    m.numBatches = 1;
    m.maxBonesPerBatch = 10;
    m.batchBones = carray<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    m.batchBoneCounts = carray<int>({10});
    m.batchOffsets = carray<int>({0});
    for (int bone = 1; bone <= 10; ++bone) {
        s.nodes[bone].parentIndex = 11;
        s.nodes[bone].position = carray<float>({float(bone), 0.0f, 0.0f});
    }
    s.nodes[11].animationFlags = POD_ANIM_ROTATION;
    std::vector<float> keys = turn(0, 0, 1, 0.0f);
    const std::vector<float> quarter = turn(0, 0, 1, 1.5707963f);
    keys.insert(keys.end(), quarter.begin(), quarter.end());
    s.nodes[11].rotation = carray(keys);
    return loadScene(writeScene(s));
}

TEST(PodShapeBones, BatchesOfMoreThanEightBonesGetAPaletteThatHoldsThem) {
    std::unique_ptr<PodScene> scene = loadTenBoneScene();
    ASSERT_TRUE(scene->isLoaded());
    PodShape* shape = scene->getShape(0);
    EXPECT_EQ(shape->getPaletteSize(), 10);
    EXPECT_TRUE(shape->hasAnimation());
    shape->computeTransform(false);
    expectPalettes(*scene, 0);
    EXPECT_EQ(shape->getBoneTransform(0)[16 * 9], 1.0f);
    scene->setFrame(1.0f);
    EXPECT_TRUE(shape->isDirty());
    shape->computeTransform(false);
    expectPalettes(*scene, 0);
    // The tenth bone, past a palette of 8, turns a quarter with the root.
    EXPECT_NEAR(shape->getBoneTransform(0)[16 * 9], 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(shape->getBoneTransform(0)[16 * 9 + 1]), 1.0f, 1e-6f);
}

TEST_F(PodSceneAnimationTest, AGroupSetsTheFrameOfItsPodChildrenAndSkipsOthers) {
    Node plain;
    Shape3D foreignShape;
    PodGroup* pair = scene->getGroup(kPair);
    pair->addChild(&plain);
    pair->addChild(&foreignShape);
    pair->setFrame(1.0f);
    for (PodNode* node :
         {static_cast<PodNode*>(pair), static_cast<PodNode*>(scene->getShape(kLeft)),
          static_cast<PodNode*>(scene->getShape(kRight))}) {
        Transform3D atOne = Transform3D::neutral();
        node->getTransform3D(atOne, 1.0f);
        EXPECT_EQ(0, std::memcmp(&node->getTransform(), &atOne, sizeof atOne))
            << node->getNodeName();
    }
    EXPECT_TRUE(scene->getShape(kRight)->isDirty());
    // A light below the group is neither a shape nor a group: left alone (the sun, directional,
    // has no transform to take).
    EXPECT_FALSE(scene->getLight(2)->getModifier()->isPre());
    pair->removeChild(&plain);
    pair->removeChild(&foreignShape);
}

}  // namespace
