// Blend data of a file's materials is checked when the scene loads: a factor or equation GL ES
// 2 does not take is replaced by the material default (source GL_ONE, destination GL_ZERO,
// equation GL_FUNC_ADD), with one log line naming the material, and the valid values stay.
// - a table of damaged values in a written material, and car1.pod from the real files with
//   blending switched on and a NaN's bits as its destination alpha factor;
// - on screen: a repaired material and a valid additive one, each on a quad, drawn through the
//   blend states the managed side makes from the blend data; pixels and GL errors checked.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "PodSceneFixture.h"
#include "mesh/InterleavedGeometryBuffers.h"
#include "pod/PodCamera.h"
#include "pod/PodMesh.h"
#include "pod/PodShape.h"
#include "pod/PodTags.h"
#include "render/BlendState.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/RenderManager.h"
#include "scene/Node.h"
#include "shading/ShaderState.h"
#include "shading/ShaderType.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "support/PodBlocks.h"
#include "support/RealPodFiles.h"
#include "support/RenderManagerTest.h"

using namespace podscenetest;
using testsupport::LogCapture;

namespace {

using Blend = std::array<unsigned int, 6>;  // the order of getBlendData
constexpr unsigned int kNanBits = 0x7fc00000u;
constexpr float kQuarter = 1.5707963f;

void setBlend(PodMaterialData& m, const Blend& b) {
    m.blendSrcRgb = b[0];
    m.blendDstRgb = b[1];
    m.blendSrcAlpha = b[2];
    m.blendDstAlpha = b[3];
    m.blendOpRgb = b[4];
    m.blendOpAlpha = b[5];
    m.flags = 1;
}

std::string repairedLine(int material, const char* name) {
    return "Material " + std::to_string(material) + " \"" + name +
           "\": invalid blend factors or equations replaced by the defaults";
}

// Mesh nodes 0 and 1: the fixture's quad 2 units in front of the camera, 1 unit left and right
// of the view axis, with materials 0 and 1. Node 2: the camera, looking down -z.
Bytes twoQuads(const Blend& left, const Blend& right) {
    OwnedScene owned;
    PodSceneData& s = owned.s;
    makeBareScene(s, 0, 2, 3);
    makeQuadMesh(s.meshes[0]);
    makeQuadMesh(s.meshes[1]);
    s.nodes[0].position = carray<float>({-1, 0, -2});
    s.nodes[1].position = carray<float>({1, 0, -2});
    s.numMaterials = 2;
    s.materials = static_cast<PodMaterialData*>(std::calloc(2, sizeof(PodMaterialData)));
    const char* names[2] = {"left", "right"};
    const Blend* blends[2] = {&left, &right};
    for (int i = 0; i < 2; ++i) {
        podInitMaterial(s.materials[i]);
        s.materials[i].name = testsupport::cstring(names[i]);
        setBlend(s.materials[i], *blends[i]);
        s.nodes[i].materialIndex = i;
    }
    s.numCameras = 1;
    s.cameras = carray<PodCameraData>({{-1, kQuarter, 100.0f, 0.5f, nullptr}});
    s.nodes[2].index = 0;
    s.nodes[2].rotation = carray(turn(1, 0, 0, -kQuarter));
    return writeScene(s);
}

const Blend kAlpha = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA,
                      GL_FUNC_ADD,  GL_FUNC_SUBTRACT};

struct BlendCase {
    const char* name;
    Blend stored;
    Blend loaded;
};

const BlendCase kBlendCases[] = {
    {"ValidValuesStay", kAlpha, kAlpha},
    {"NanBitsAsDestinationAlpha",
     {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, kNanBits, GL_FUNC_ADD, GL_FUNC_ADD},
     {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD}},
    {"SaturateIsASourceFactorOnly",
     {GL_SRC_ALPHA_SATURATE, GL_SRC_ALPHA_SATURATE, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD},
     {GL_SRC_ALPHA_SATURATE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD}},
    {"EquationsOutsideTheCore",
     {GL_ONE, GL_ONE, GL_ONE, GL_ONE, 0x8007 /* MIN */, GL_BLEND_EQUATION},
     {GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_FUNC_ADD, GL_FUNC_ADD}},
    {"EveryValueBad",
     {GL_TEXTURE_2D, 7, kNanBits, 0xffffffffu, GL_ONE, GL_ZERO},
     {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD}},
};

class PodBlendDataTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(PodBlendDataTest, InvalidValuesAreReplacedWithOneLine) {
    const BlendCase& c = GetParam();
    LogCapture log;
    std::unique_ptr<PodScene> scene = loadScene(twoQuads(c.stored, kAlpha));
    ASSERT_TRUE(scene->isLoaded());
    int out[6] = {};
    ASSERT_TRUE(scene->getBlendData(0, out));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(unsigned(out[i]), c.loaded[i]) << "value " << i;
    ASSERT_TRUE(scene->getBlendData(1, out));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(unsigned(out[i]), kAlpha[i]) << "value " << i;
    const bool repaired = c.stored != c.loaded;
    std::vector<testsupport::LogLine> expected;
    if (repaired) expected.push_back({LogCapture::kError, "POD", repairedLine(0, "left")});
    EXPECT_EQ(log.lines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Materials, PodBlendDataTest, ::testing::ValuesIn(kBlendCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PodBlendDataRealFile, Car1WithANanDestinationAlphaLoadsTheDefault) {
    const auto file = testsupport::realPodFolder() / "car1.pod";
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) GTEST_SKIP() << "no " << file;
    Bytes f = testsupport::fileBytes(file);
    const std::pair<uint32_t, int> material[] = {{kPodScene, 0}, {kPodMaterial, 0}};
    const testsupport::BlockRef flags =
        testsupport::findBlock(f, {material[0], material[1], {kPodMatFlags, 0}});
    const testsupport::BlockRef dstAlpha =
        testsupport::findBlock(f, {material[0], material[1], {kPodMatBlendDstAlpha, 0}});
    ASSERT_TRUE(flags.found && dstAlpha.found);
    testsupport::setU32(f, flags.content, 1);
    testsupport::setU32(f, dstAlpha.content, kNanBits);

    LogCapture log;
    std::unique_ptr<PodScene> scene = loadScene(f);
    ASSERT_TRUE(scene->isLoaded());
    int out[6] = {};
    ASSERT_TRUE(scene->getBlendData(0, out));
    // The file's own factors are GL_ONE, GL_ZERO, GL_ONE and equations GL_FUNC_ADD.
    const int expected[6] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << "value " << i;
    const char* name = scene->getModel()->materials[0].name;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(log.lines(), std::vector<testsupport::LogLine>(
                               {{LogCapture::kError, "POD", repairedLine(0, name)}}));
}

class PodBlendDrawGLTest : public testsupport::RenderManagerGLTest {
protected:
    void SetUp() override {
        RenderManagerGLTest::SetUp();
        env->PushLocalFrame(16);
        char pattern[] = "/tmp/lumenx-podblend-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        cacheDir = pattern;
    }
    void TearDown() override {
        RenderManagerGLTest::TearDown();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        unlink((cacheDir + "/program").c_str());
        rmdir(cacheDir.c_str());
        env->PopLocalFrame(nullptr);
    }

    std::string cacheDir;
};

TEST_F(PodBlendDrawGLTest, ARepairedMaterialDrawsBesideAValidOne) {
    // Left: a source RGB factor that is no enumerant, replaced by GL_ONE with GL_ZERO: the quad's
    // colour as it is. Right: additive blending over the clear colour.
    const Blend broken = {kNanBits, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD};
    const Blend additive = {GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_FUNC_ADD, GL_FUNC_ADD};
    std::unique_ptr<PodScene> scene = loadScene(twoQuads(broken, additive));
    ASSERT_TRUE(scene->isLoaded());
    Node root;
    attachHierarchy(*scene, root);
    PodCamera& camera = *scene->getCamera(0);
    Es2ActivityNativeRenderTarget target;
    camera.setRenderTarget(&target);
    target.setSize(64, 64);
    target.setClearColor(0.25f, 0.25f, 0.25f, 1);
    camera.setLive(true, renderManager.get());
    ShaderState shader((cacheDir + "/program").c_str());
    shader.setShaderType(ShaderType::NOLITNOTEXTURE);
    shader.setLive(true, renderManager.get());

    InterleavedGeometryBuffers geometry[2];
    BlendState blend[2];
    for (int i = 0; i < 2; ++i) {
        PodShape& shape = *scene->getShape(i);
        geometry[i].setInterleavedBuffer(scene->getMesh(i));
        geometry[i].setLive(true);
        int b[6];
        ASSERT_TRUE(scene->getBlendData(shape.getMaterialId(), b));
        blend[i].setBlendFunc(b[0], b[1], b[2], b[3]);
        blend[i].setBlendOp(b[4], b[5]);
        blend[i].setLive(true, renderManager.get());
        shape.setGeometryBuffer(&geometry[i]);
        shape.setState(&blend[i], STATE_SLOT4, 0);
        shape.setState(&shader, STATE_SHADER, 0);
        shape.setLive(true, renderManager.get());
    }
    root.computeTransform(false);
    camera.preDraw(nullptr);
    camera.setActiveCameraPass(0);
    for (int i = 0; i < 2; ++i) scene->getShape(i)->draw(0, &camera);
    camera.postDraw(nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The unlit shader draws the vertex colour (1, 0.5, 0.25); 16 pixels a unit at depth 2, so
    // the left quad covers x 0..31 and the right one 32..63. Additive: colour + 0.25, clamped.
    auto pixel = [](int x, int y) {
        std::array<int, 3> rgb;
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        for (int i = 0; i < 3; ++i) rgb[i] = p[i];
        return rgb;
    };
    const std::array<int, 3> left = pixel(16, 32), right = pixel(48, 32);
    const std::array<int, 3> wantLeft = {255, 128, 64}, wantRight = {255, 128 + 64, 64 + 64};
    // Within 2: the blend adds two values each rounded to 8 bits first; softpipe lands 1 off the
    // sum where llvmpipe is exact.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(left[i], wantLeft[i], 2) << "left, channel " << i;
        EXPECT_NEAR(right[i], wantRight[i], 2) << "right, channel " << i;
    }

    for (int i = 0; i < 2; ++i) {
        scene->getShape(i)->setLive(false, renderManager.get());
        blend[i].setLive(false, renderManager.get());
        geometry[i].setLive(false);
    }
    shader.setLive(false, renderManager.get());
    camera.setLive(false, renderManager.get());
    root.removeAllChildren();
}

}  // namespace
