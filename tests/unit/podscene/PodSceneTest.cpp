// What the managed side reads from a loaded scene before anything moves:
// - counts, the wrappers' kinds and node indices, groups by node index (and none elsewhere),
//   the group array's order, parent ids, the animation modifier a parent mesh node gives up;
// - names, texture names (null ones included), materials, blending, texture ids;
// - light types, colours and optional terms, light data; the camera frustum in degrees;
// - an unreadable file, and indices outside the scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "PodSceneFixture.h"
#include "pod/PodCamera.h"
#include "pod/PodGroup.h"
#include "pod/PodLight.h"
#include "pod/PodMesh.h"
#include "pod/PodShape.h"
#include "support/LogCapture.h"

using namespace podscenetest;
using testsupport::LogCapture;

namespace {

// Takes the wrapper twice, once as each of its base types, and looks for its modifier by address,
// whatever else the node carries.
bool carriesItsModifier(Node& node, PodNode& pod) {
    const std::vector<Modifier*>& modifiers = node.getModifiers();
    return std::find(modifiers.begin(), modifiers.end(), pod.getModifier()) != modifiers.end();
}

// Loads a fresh showcase scene for each test, so nothing one test does to it reaches the next.
class PodSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = loadShowcase();
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
        // scene's pointers without checking them again.
        ASSERT_TRUE(scene->isLoaded());
    }
    std::unique_ptr<PodScene> scene;
};

// The numbers are written out instead of taken from the fixture's constants. Of the six plain
// nodes, kHand and kBone2 have no children and therefore add no group.
TEST_F(PodSceneTest, CountsFollowTheModel) {
    EXPECT_EQ(scene->getNumShapes(), 4);
    EXPECT_EQ(scene->getNumMeshes(), 3);
    EXPECT_EQ(scene->getNumFrames(), 4);
    EXPECT_EQ(scene->getNumTextures(), 2);
    EXPECT_EQ(scene->getNumLights(), 4);
    EXPECT_EQ(scene->getNumCameras(), 1);
    EXPECT_EQ(scene->getNumMaterials(), 3);
    // Parents: kPair (of left, right, sun, eye), kArm (of hand), kBone0, kBone1.
    EXPECT_EQ(scene->getNumGroups(), 4);
}

// The wrappers follow node order within their kind: shape i is node i, because mesh nodes come
// first, and light i is node 4 + i.
TEST_F(PodSceneTest, WrappersStandForTheirNodesInOrder) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene->getShape(i)->getPodId(), i);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(scene->getLight(i)->getPodId(), kLamp + i);
        EXPECT_EQ(scene->getLight(i)->getLightIndex(), i);
    }
    EXPECT_EQ(scene->getCamera(0)->getPodId(), kEye);
    EXPECT_EQ(scene->getCamera(0)->getCameraIndex(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scene->getMesh(i)->getMeshData(), &scene->getModel()->meshes[i]);
    }
    // Shape and mesh indices part ways here: left and right share mesh 0, so shape 2 draws mesh 1.
    EXPECT_EQ(scene->getShape(kArm)->getMesh(), &scene->getModel()->meshes[1]);
    EXPECT_EQ(scene->getShape(kArm)->getMeshId(), 1);
}

TEST_F(PodSceneTest, GroupsExistExactlyForParentNodeIndices) {
    const int parents[] = {kArm, kPair, kBone0, kBone1};
    // The range runs from -1 to 14, one step beyond the nodes on either side, and both ends must
    // answer null.
    for (int i = -1; i <= kShowcaseNodes; ++i) {
        const bool isParent =
            std::find(std::begin(parents), std::end(parents), i) != std::end(parents);
        PodGroup* group = scene->getGroup(i);
        EXPECT_EQ(group != nullptr, isParent) << "node " << i;
        if (group != nullptr) {
            EXPECT_EQ(group->getPodId(), i);
        }
    }
    // getGroupAt takes a position in the group array, while getGroup takes a node index. The array
    // is sorted by node index, so position 1 is the group of node 9.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene->getGroupAt(i), scene->getGroup(parents[i]));
}

// The arm shape names its own node as parent, while the arm group reports the node's real parent,
// -1. The chain is thus root, group, shape, and it does not loop.
TEST_F(PodSceneTest, ParentIdsNameTheGroupToHangBelow) {
    const struct {
        const char* name;
        PodNode* node;
        int parentId;
    } cases[] = {
        {"left", scene->getShape(kLeft), kPair},
        {"right", scene->getShape(kRight), kPair},
        // A parent mesh node hangs below the group made for itself.
        {"arm", scene->getShape(kArm), kArm},
        {"skin", scene->getShape(kSkin), -1},
        {"lamp", scene->getLight(0), -1},
        {"sun", scene->getLight(2), kPair},
        {"eye", scene->getCamera(0), kPair},
        {"group arm", scene->getGroup(kArm), -1},
        {"group pair", scene->getGroup(kPair), -1},
        {"group bone1", scene->getGroup(kBone1), kBone0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.node->getParentId(), c.parentId) << c.name;
}

TEST_F(PodSceneTest, AParentMeshNodeLeavesItsAnimationToItsGroup) {
    PodShape* arm = scene->getShape(kArm);
    // Group and shape stand for the same node, one below the other. If both carried the animation
    // it would apply twice: at frame 3 the arm would sit at y = 6 instead of 3.
    EXPECT_TRUE(arm->getModifiers().empty());
    // The shape still has a modifier object, but it is attached to no node.
    EXPECT_EQ(arm->getModifier()->getOwner(), nullptr);
    EXPECT_TRUE(carriesItsModifier(*scene->getGroup(kArm), *scene->getGroup(kArm)));
    EXPECT_TRUE(scene->getGroup(kArm)->getModifier()->isPre());
    for (int i : {kLeft, kRight, kSkin}) {
        EXPECT_TRUE(carriesItsModifier(*scene->getShape(i), *scene->getShape(i))) << i;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(carriesItsModifier(*scene->getLight(i), *scene->getLight(i))) << i;
    }
    // The camera computes its own view and carries none.
    EXPECT_TRUE(scene->getCamera(0)->getModifiers().empty());
}

TEST_F(PodSceneTest, WrappersStartDirtyWithTheirFrameZeroTransform) {
    PodShape* right = scene->getShape(kRight);
    EXPECT_TRUE(right->isDirty());
    // Starting from neutral() gives every field a defined value before the byte comparison below,
    // whichever of them getTransform3D writes.
    Transform3D atZero = Transform3D::neutral();
    right->getTransform3D(atZero, 0.0f);
    EXPECT_EQ(0, std::memcmp(&right->getTransform(), &atZero, sizeof atZero));
    // The node has rotation keys, but the one at frame 0 is the identity, so the rotation flag is
    // absent.
    EXPECT_EQ(atZero.flags, Transform3D::SCALE | Transform3D::TRANSLATION);
    EXPECT_EQ(atZero.scale[0], 2.0f);
    EXPECT_TRUE(scene->getGroup(kPair)->isDirty());
    EXPECT_TRUE(scene->getLight(0)->isDirty());
    EXPECT_TRUE(scene->getCamera(0)->isDirty());
}

TEST_F(PodSceneTest, NamesComeFromTheNodes) {
    EXPECT_STREQ(scene->getShape(kLeft)->getName(), "left");
    EXPECT_STREQ(scene->getGroup(kPair)->getName(), "pair");
    EXPECT_STREQ(scene->getLight(1)->getName(), "spot");
    // A node without a name gives null, not an empty string, so callers must test for it.
    EXPECT_EQ(scene->getLight(3)->getName(), nullptr);
    // The camera answers as a plain node; its POD part knows the name.
    EXPECT_EQ(scene->getCamera(0)->getName(), nullptr);
    EXPECT_STREQ(scene->getCamera(0)->getNodeName(), "eye");
}

TEST_F(PodSceneTest, TextureNamesPointIntoTheModel) {
    EXPECT_STREQ(scene->getTextureName(0), "skin.png");
    // Compares addresses: the name is not copied and is valid only while the scene's model lives.
    EXPECT_EQ(scene->getTextureName(0), scene->getModel()->textures[0].fileName);
    EXPECT_EQ(scene->getTextureName(1), nullptr);
}

// The caller provides 11 floats: ambient at 0 to 2, diffuse at 3 to 5, specular at 6 to 8, then
// shininess and opacity.
TEST_F(PodSceneTest, MaterialDataInTheManagedOrder) {
    float out[11];
    ASSERT_TRUE(scene->getMaterialData(0, out));
    const float plain[11] = {0.25f, 0.25f, 0.25f, 0.75f, 0.5f, 0.25f,
                             1.0f,  1.0f,  0.5f,  16.0f, 1.0f};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(out[i], plain[i]) << i;
    ASSERT_TRUE(scene->getMaterialData(1, out));
    EXPECT_EQ(out[10], 0.5f);
}

TEST_F(PodSceneTest, BlendDataOnlyForBlendingMaterials) {
    // The -7 marks every slot so that the loop below can show a refused call leaves the output
    // untouched.
    int out[6] = {-7, -7, -7, -7, -7, -7};
    EXPECT_FALSE(scene->getBlendData(0, out));
    // Material 2 has factors set but its flags say no blending.
    EXPECT_FALSE(scene->getBlendData(2, out));
    for (int v : out) EXPECT_EQ(v, -7);
    ASSERT_TRUE(scene->getBlendData(1, out));
    const int glass[6] = {0x302, 0x303, 1, 0x303, 0x8006, 0x800A};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], glass[i]) << i;
}

TEST_F(PodSceneTest, TextureIdOfTheNodesMaterial) {
    EXPECT_EQ(scene->getShape(kLeft)->getTextureId(), 0);
    // The id comes by way of the node's material: right uses material 1, whose diffuse texture is
    // 1. That texture has no name, which does not affect its id.
    EXPECT_EQ(scene->getShape(kRight)->getTextureId(), 1);
    // No material (-1) and a material index past the materials: never read, -1 and the line.
    for (int i : {kArm, kSkin}) {
        // Created anew in each pass, so each lookup is held to exactly one logged line.
        LogCapture log;
        EXPECT_EQ(scene->getShape(i)->getTextureId(), -1) << i;
        EXPECT_EQ(log.lines(),
                  (std::vector<testsupport::LogLine>{
                      {LogCapture::kError, "PODSHAPE", "returning -1 for texture id"}}));
    }
    // The material id itself is returned as the file has it, even when no such material exists.
    EXPECT_EQ(scene->getShape(kArm)->getMaterialId(), -1);
    EXPECT_EQ(scene->getShape(kSkin)->getMaterialId(), 7);
}

// podType is the number stored in the file and type is what the wrapper makes of it. The two flags
// say whether the wrapper must offer that optional term.
struct LightCase {
    const char* name;
    int light;
    int podType;
    LightType type;
    bool attenuation, falloff;
};

// Derives from PodSceneTest for its SetUp, so each light case loads its own scene.
class PodLightKindTest : public PodSceneTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(PodLightKindTest, TypeAndTermsFromTheFile) {
    const LightCase& c = GetParam();
    PodLight* light = scene->getLight(c.light);
    const PodLightData& data = scene->getModel()->lights[c.light];
    // The scene reports the file's number unchanged, so the odd light gives 5 here while its
    // wrapper says directional.
    EXPECT_EQ(scene->getLightType(c.light), c.podType);
    EXPECT_EQ(light->getLightType(), c.type);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(light->getColor()[i], data.color[i]);
    // Fatal on purpose: the lines below read through the pointer, which is null when the term is
    // absent.
    ASSERT_EQ(light->getAttenuation() != nullptr, c.attenuation);
    if (c.attenuation) {
        EXPECT_EQ(light->getAttenuation()[0], data.constantAttenuation);
        EXPECT_EQ(light->getAttenuation()[1], data.linearAttenuation);
        EXPECT_EQ(light->getAttenuation()[2], data.quadraticAttenuation);
    }
    ASSERT_EQ(light->getFalloff() != nullptr, c.falloff);
    if (c.falloff) {
        EXPECT_EQ(light->getFalloff()[0], data.falloffAngle);
        EXPECT_EQ(light->getFalloff()[1], data.falloffExponent);
    }
    // The first three values are the ambient colour of the whole scene, the same for each light;
    // the last three are this light's own.
    float out[6];
    light->getLightData(out);
    const float* ambient = scene->getModel()->ambientColor;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i], ambient[i]);
        EXPECT_EQ(out[3 + i], data.color[i]);
    }
    // Only the spot light has a target, kPair; the other three give -1.
    EXPECT_EQ(light->getTargetId(), data.targetIndex);
}

// The unknown type has nonzero attenuation and falloff values in its data, yet both terms must be
// absent, so the type decides and not the numbers. The names become part of the test names and
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Lights, PodLightKindTest,
    ::testing::Values(LightCase{"Point", 0, 0, LIGHT_POINT, true, false},
                      LightCase{"Spot", 1, 2, LIGHT_SPOT, true, true},
                      LightCase{"Directional", 2, 1, LIGHT_DIRECTIONAL, false, false},
                      LightCase{"UnknownType", 3, 5, LIGHT_DIRECTIONAL, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PodSceneTest, ADirectionalLightCarriesNoTransform) {
    // Its modifier is attached but was never given a transform, so it applies nothing.
    EXPECT_FALSE(scene->getLight(2)->getModifier()->isPre());
    EXPECT_TRUE(scene->getLight(1)->getModifier()->isPre());
    EXPECT_TRUE(scene->getLight(3)->getModifier()->isPre());
}

TEST_F(PodSceneTest, CameraFrustumFromTheFile) {
    PodCamera* camera = scene->getCamera(0);
    // The frustum gives the field of view in radians, as stored; only getFieldOfViewDegrees
    // converts it.
    float zNear, zFar, fov;
    camera->getFrustum(&zNear, &zFar, &fov);
    EXPECT_EQ(zNear, kCameraNear);
    EXPECT_EQ(zFar, kCameraFar);
    EXPECT_EQ(fov, kCameraFov);
    EXPECT_EQ(camera->getNearPlane(), kCameraNear);
    EXPECT_EQ(camera->getFarPlane(), kCameraFar);
    // 3.1415, not pi: 57.29747, where pi would give 57.29578.
    EXPECT_EQ(camera->getFieldOfViewDegrees(), static_cast<float>(180.0 / 3.1415));
    EXPECT_NEAR(camera->getFieldOfViewDegrees(), 57.29747f, 1e-4f);
}

TEST_F(PodSceneTest, IndicesOutsideTheSceneAreRefusedWithALine) {
    LogCapture log;
    EXPECT_EQ(scene->getShape(-1), nullptr);
    // The scene has four shapes, so 4 is the first index past the end.
    EXPECT_EQ(scene->getShape(4), nullptr);
    EXPECT_EQ(scene->getMesh(3), nullptr);
    EXPECT_EQ(scene->getLight(4), nullptr);
    EXPECT_EQ(scene->getCamera(1), nullptr);
    EXPECT_EQ(scene->getGroupAt(4), nullptr);
    EXPECT_EQ(scene->getTextureName(2), nullptr);
    EXPECT_EQ(scene->getLightType(-1), -1);
    float material[11] = {};
    EXPECT_FALSE(scene->getMaterialData(3, material));
    int blend[6] = {};
    EXPECT_FALSE(scene->getBlendData(-1, blend));
    // One line for each of the ten refused calls above; adding a call there means raising this
    // number.
    EXPECT_EQ(log.lines().size(), 10u);
    EXPECT_TRUE(log.contains("POD", "No shape 4: the scene has 4"));
    EXPECT_TRUE(log.contains("POD", "getBlendData: no material -1: the scene has 3"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.tag, "POD");
}

TEST(PodSceneLoad, AnUnreadableFileGivesAnEmptyScene) {
    const Bytes garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'o', 'd'};
    // Must exist before the load, because the message is logged while the scene is being
    // constructed.
    LogCapture log;
    std::unique_ptr<PodScene> scene = loadScene(garbage);
    EXPECT_TRUE(log.contains("POD", "Cannot open pod file."));
    EXPECT_FALSE(scene->isLoaded());
    EXPECT_EQ(scene->getNumShapes() + scene->getNumMeshes() + scene->getNumFrames() +
                  scene->getNumTextures() + scene->getNumGroups() + scene->getNumLights() +
                  scene->getNumCameras() + scene->getNumMaterials(),
              0);
    // With no shapes and no groups, even index 0 gives null.
    EXPECT_EQ(scene->getShape(0), nullptr);
    EXPECT_EQ(scene->getGroup(0), nullptr);
    // Starts at 1 so that the 0 expected below proves the getter wrote to it.
    float color[3] = {1, 1, 1};
    scene->getBackgroundColor(color);
    EXPECT_EQ(color[0], 0.0f);
    scene->setFrame(1.0f);  // nothing to move, nothing to crash
}

TEST(PodSceneLoad, NoBytesAtAllIsUnreadableToo) {
    LogCapture log;
    // Built directly and not through loadScene, so that the constructor receives a null pointer
    // itself and not the address of a copy.
    PodScene scene(nullptr, 0);
    EXPECT_FALSE(scene.isLoaded());
    EXPECT_TRUE(log.contains("POD", "Cannot open pod file."));
}

// The two colours have no value in common, so returning one for the other would fail.
TEST_F(PodSceneTest, SceneColours) {
    float background[3], ambient[3];
    scene->getBackgroundColor(background);
    scene->getAmbientColor(ambient);
    EXPECT_EQ(background[0], 0.25f);
    EXPECT_EQ(background[2], 0.75f);
    EXPECT_EQ(ambient[1], 0.0625f);
    EXPECT_EQ(ambient[2], 1.0f);
}

}  // namespace
