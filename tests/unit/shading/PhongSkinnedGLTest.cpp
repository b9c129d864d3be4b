// The built-in PHONG_SKINNED type (27) on Mesa:
//  - it builds PHONG's fragment text on its own vertex text and looks up PHONG's names plus the
//    bone attributes, the palettes, the influence count and the inverse world matrix, each
//    location what GL reports for the name; it takes bones, lighting and texture coordinates;
//  - its texts go through the program-binary cache: the second build compiles nothing;
//  - the feeding sends the shape's inverse world matrix and a bone count of 0 (the skinned draw
//    replaces it per batch);
//  - a shape with bones drawn by a state that takes none is said once per shape, at warning
//    priority; states that take bones, and shapes without, say nothing.
// Its pixels against the demo's custom skinning program: PhongSkinnedCoverageTest (JUnit).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShadingTestSupport.h"
#include "math/Matrix4x4.h"
#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/Shape3D.h"
#include "shading/ShaderLibrary.h"
#include "shading/ShaderState.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"

using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

class PhongSkinnedGLTest : public testsupport::GlTest {
protected:
    shadingtest::TempDir dir;
    std::string cachePath = dir.file("phong-skinned.bin");
};

TEST_F(PhongSkinnedGLTest, BuildsPhongLightingOnASkinningVertexText) {
    ShaderState state(cachePath.c_str());
    state.setShaderType(PHONG_SKINNED);
    state.setLive(true, nullptr);
    ASSERT_NE(state.getProgram(), 0u);
    EXPECT_EQ(shadingtest::linkStatus(state.getProgram()), GL_TRUE);
    EXPECT_EQ(state.getLastCompileError(), nullptr);
    EXPECT_EQ(state.getVertexSource(), gVertexShaderPhongSkinned);
    EXPECT_EQ(state.getFragmentSource(), gFragmentShaderPhong);
    const GLuint p = state.getProgram();
    const struct {
        const char* name;
        bool attribute;
        GLint location;
    } inputs[] = {
        {"g_BoneIndices", true, state.locations.boneIndexLoc},
        {"g_BoneWeights", true, state.locations.boneWeightsLoc},
        {"BoneCount", false, state.locations.boneCountLoc},
        {"BoneMatrixArray", false, state.locations.boneMatrixArrayLoc},
        {"BoneMatrixArrayIT", false, state.locations.boneMatrixArrayITLoc},
        {"WorldInverse", false, state.locations.worldInverseLoc},
        {"MVMatrix", false, state.locations.mvMatrixLoc},
        {"MVITMatrix", false, state.locations.mvitMatrixLoc},
        {"LightPosition", false, state.locations.lightDefs[0].position},
        {"BaseTexture", false, state.locations.sampler0Loc},
    };
    for (const auto& input : inputs) {
        const GLint expected = input.attribute ? glGetAttribLocation(p, input.name)
                                               : glGetUniformLocation(p, input.name);
        EXPECT_NE(expected, -1) << input.name << ": the text uses it, the driver keeps it";
        EXPECT_EQ(input.location, expected) << input.name;
    }
    // The palette's size as the driver reports it: what the draw holds a bone batch against.
    EXPECT_EQ(state.locations.boneMatrixArraySize, kSkinnedPaletteBones);
    EXPECT_TRUE(state.acceptsBones());
    EXPECT_TRUE(state.acceptsLighting());
    EXPECT_TRUE(state.acceptsTextureCoords());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    state.setLive(false, nullptr);
}

TEST_F(PhongSkinnedGLTest, TheSecondBuildComesFromTheBinaryCache) {
    if (shadingtest::programBinaryOffer() != shadingtest::ProgramBinaryOffer::Usable) {
        GTEST_SKIP() << "the driver gives no program binaries";
    }
    {
        ShaderState first(cachePath.c_str());
        first.setShaderType(PHONG_SKINNED);
        first.setLive(true, nullptr);
        ASSERT_NE(first.getProgram(), 0u);
        first.setLive(false, nullptr);
    }
    ASSERT_TRUE(shadingtest::fileExists(cachePath));
    ShaderState second(cachePath.c_str());
    second.setShaderType(PHONG_SKINNED);
    second.setLive(true, nullptr);
    ASSERT_NE(second.getProgram(), 0u);
    EXPECT_EQ(second.vertexShader, 0u);
    EXPECT_EQ(second.fragmentShader, 0u);
    EXPECT_NE(second.locations.boneMatrixArrayLoc, -1);
    EXPECT_EQ(second.locations.boneMatrixArraySize, kSkinnedPaletteBones);
    second.setLive(false, nullptr);
}

// A camera on a 64 x 64 target and a shape moved by (1, 2, 3) and scaled by 2.
class SkinnedFeedingGLTest : public PhongSkinnedGLTest {
protected:
    void SetUp() override {
        PhongSkinnedGLTest::SetUp();
        camera.setFrustum(1.0f, 100.0f, 1.5707964f);
        camera.setRenderTarget(&target);
        target.setSize(64, 64);
        camera.setWorldTransform(matrix4x4::Identity());
        matrix4x4 world = matrix4x4::Identity();
        world.m[0] = world.m[5] = world.m[10] = 2.0f;
        world.m[12] = 1.0f;
        world.m[13] = 2.0f;
        world.m[14] = 3.0f;
        shape.setWorldTransform(world);
    }
    void giveBones(Shape3D& s) {
        palette = std::vector<float>(16 * kSkinnedPaletteBones, 0.0f);
        normals = std::vector<float>(9 * kSkinnedPaletteBones, 0.0f);
        palettes[0] = palette.data();
        normalPalettes[0] = normals.data();
        s.setBoneTransforms(palettes, normalPalettes);
    }
    Es2ActivityNativeRenderTarget target;
    Camera camera;
    Shape3D shape;
    std::vector<float> palette, normals;
    float* palettes[1] = {};
    float* normalPalettes[1] = {};
};

TEST_F(SkinnedFeedingGLTest, SendsTheInverseWorldMatrixAndNoBones) {
    ShaderState state(cachePath.c_str());
    state.setShaderType(PHONG_SKINNED);
    state.setLive(true, nullptr);
    ASSERT_NE(state.getProgram(), 0u);
    state.preDraw();
    glUniform1i(state.locations.boneCountLoc, 3);
    state.setShaderConstants(&shape, &camera, 0);
    // The inverse of scale 2 then move (1, 2, 3): scale 1/2, move (-0.5, -1, -1.5).
    const float expected[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -0.5f, -1, -1.5f, 1};
    float sent[16];
    glGetUniformfv(state.getProgram(), state.locations.worldInverseLoc, sent);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(sent[i], expected[i], 1e-6f) << i;
    GLint count = -1;
    glGetUniformiv(state.getProgram(), state.locations.boneCountLoc, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    state.setLive(false, nullptr);
}

struct BonesNoteCase {
    const char* name;
    int type;
    long customFlags;  // for CUSTOM
    bool shapeHasBones;
    bool noted;
};

const BonesNoteCase kBonesNotes[] = {
    {"PhongDrawingBones", PHONG, 0, true, true},
    {"CustomWithoutBonesDrawingBones", CUSTOM, CUSTOM_NORMALS, true, true},
    {"PhongSkinnedDrawingBones", PHONG_SKINNED, 0, true, false},
    {"CustomWithBonesDrawingBones", CUSTOM, CUSTOM_BONES, true, false},
    {"PhongDrawingNoBones", PHONG, 0, false, false},
};

class BonesNote : public SkinnedFeedingGLTest,
                  public ::testing::WithParamInterface<BonesNoteCase> {};

TEST_P(BonesNote, OnceForEachShapeWhoseBonesTheStateIgnores) {
    const BonesNoteCase& c = GetParam();
    ShaderState builtIn(cachePath.c_str());
    ShaderState custom(shadingtest::kSolidVertex, shadingtest::kSolidFragment, c.customFlags,
                       dir.file("custom.bin").c_str());
    ShaderState& state = c.type == CUSTOM ? custom : builtIn;
    if (c.type != CUSTOM) builtIn.setShaderType(c.type);
    state.setLive(true, nullptr);
    ASSERT_NE(state.getProgram(), 0u);
    Shape3D other;
    other.setWorldTransform(matrix4x4::Identity());
    if (c.shapeHasBones) {
        giveBones(shape);
        other.setBoneTransforms(palettes, normalPalettes);
    }
    LogCapture log;
    state.preDraw();
    for (int frame = 0; frame < 3; ++frame) {
        state.setShaderConstants(&shape, &camera, 0);
        state.setShaderConstants(&other, &camera, 0);
    }
    const LogLine note{LogCapture::kWarn, "ShaderState",
                       "a shape with bones is drawn by a shader state that takes none: it shows "
                       "its bind pose (use PHONG_SKINNED, or CUSTOM with CUSTOM_BONES)"};
    std::vector<LogLine> notes;
    for (const LogLine& line : log.lines()) {
        if (line.tag == note.tag && line.priority == LogCapture::kWarn) notes.push_back(line);
    }
    const std::vector<LogLine> expected =
        c.noted ? std::vector<LogLine>{note, note} : std::vector<LogLine>{};
    EXPECT_EQ(notes, expected);
    glGetError();
    state.setLive(false, nullptr);
}

INSTANTIATE_TEST_SUITE_P(States, BonesNote, ::testing::ValuesIn(kBonesNotes),
                         [](const ::testing::TestParamInfo<BonesNoteCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
