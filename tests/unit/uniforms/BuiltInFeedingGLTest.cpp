// setShaderConstants for the built-in programs on Mesa, read back with glGetUniform*:
//  - every type 0..20 with textures on units 0..3, a material, a light 0 and the camera: each
//    active uniform holds the value of the step that feeds it, or the sentinel when the type
//    runs no such step (the MVP matrix is the geometry's and stays untouched); the units the
//    type binds hold their textures, the others keep what they had;
//  - which texture a shared uniform ends with when several steps write it (types 8 and 14);
//  - a shape without material is fed white; the light's ambient colour, not the material's,
//    reaches ambientColor; only light 0 lights built-in programs;
//  - ENVMAP's eye position from the single light, and (0, 0, 0) without exactly one;
//  - types 21..25 send nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "UniformsFixture.h"

using namespace uniformstest;

namespace {

enum Step : unsigned {
    T0 = 1u << 0,
    T1 = 1u << 1,
    T2 = 1u << 2,
    T3 = 1u << 3,
    LIGHT = 1u << 4,
    MATERIAL = 1u << 5,
    MODELVIEW = 1u << 6,
    ENV = 1u << 7,
};

struct BuiltInCase {
    const char* name;
    int type;
    unsigned steps;
    int uvFrom;    // texture whose UV matrix UVMatrix ends with, -1 none
    int tileFrom;  // texture whose tile factors Tile ends with, -1 none
};

const BuiltInCase kBuiltInCases[] = {
    {"Default", ShaderType::DEFAULT, MATERIAL | T0, 0, -1},
    {"NoLitNoTexture", ShaderType::NOLITNOTEXTURE, MATERIAL, -1, -1},
    {"Phong", ShaderType::PHONG, T1 | T0 | LIGHT | MATERIAL | MODELVIEW, 0, 1},
    {"EnvMap", ShaderType::ENVMAP, T0 | T1 | ENV, 0, 1},
    {"PhongSpecMask", ShaderType::PHONGSPECMASK, T1 | T0 | LIGHT | MATERIAL | MODELVIEW, 0, 1},
    {"PhongAtten", ShaderType::PHONGATTEN, T1 | T0 | LIGHT | MATERIAL | MODELVIEW, 0, 1},
    {"NoLitNoMat", ShaderType::NOLITNOMAT, T0, 0, -1},
    {"PerVertex", ShaderType::PERVERTEX, T0 | LIGHT | MATERIAL | MODELVIEW, 0, -1},
    // Texture 2 first, then 1 and 0: UVMatrix from 0, Tile from 1.
    {"CompositWidget", ShaderType::COMPOSITWIDGET, T2 | T3 | T1 | T0 | LIGHT | MATERIAL | MODELVIEW,
     0, 1},
    {"AlphaDesat", ShaderType::ALPHADESAT, MATERIAL | T0, 0, -1},
    {"NoLitAdd", ShaderType::NOLITADD, MATERIAL | T0, 0, -1},
    {"NinePatch", ShaderType::NINEPATCH, MATERIAL | T0, 0, -1},
    // Its build does not look UVMatrix up, so the texture step has nowhere to send it.
    {"NinePatchVertexLight", ShaderType::NINEPATCHVERTEXLIGHT,
     T1 | T0 | LIGHT | MATERIAL | MODELVIEW, -1, 1},
    {"NinePatchNoTexture", ShaderType::NINEPATCHNOTEXTURE, MATERIAL, -1, -1},
    // Texture 2 last: both UVMatrix and Tile from 2.
    {"CompositWidgetMask", ShaderType::COMPOSITWIDGETMASK,
     T0 | T1 | T2 | LIGHT | MATERIAL | MODELVIEW, 2, 2},
    {"NinePatchPanel", ShaderType::NINEPATCHPANEL, T0 | T1 | MATERIAL, 0, 1},
    {"AlphaDesatModulate", ShaderType::ALPHADESATMODULATE, MATERIAL | T0, 0, -1},
    {"PerVertexAlphaLight", ShaderType::PERVERTEXALPHALIGHT, T0 | LIGHT | MATERIAL | MODELVIEW, 0,
     -1},
    {"QuadPanel", ShaderType::QUADPANEL, T0 | T1 | LIGHT | MATERIAL | MODELVIEW, 0, 1},
    {"PerVertexNoColor", ShaderType::PERVERTEXNOCOLOR, T0 | LIGHT | MATERIAL | MODELVIEW, 0, -1},
    {"SpecMaskPerVertex", ShaderType::SPECMASKPERVERTEX, T1 | T0 | LIGHT | MATERIAL | MODELVIEW, 0,
     1},
};

// Light 0 of the built-in tests: a point light at world (4, 5, 6).
const Values kLightColor = {0.9f, 0.8f, 0.7f};
const Values kLightAmbient = {0.3f, 0.2f, 0.1f};
constexpr float kLightSpecCoef = 12;
// view * (4, 5, 6, 1) = (-5 + 1, 4 + 2, 6 + 3, 1).
const Values kLightEyePosition = {-4, 6, 9, 1};

class BuiltInFeedingGLTest : public FeedingGLTest {
protected:
    void SetUp() override {
        FeedingGLTest::SetUp();
        light.setLightType(LIGHT_POINT);
        light.setColor(kLightColor[0], kLightColor[1], kLightColor[2]);
        light.setAmbientColor(kLightAmbient[0], kLightAmbient[1], kLightAmbient[2]);
        light.setSpecCoef(kLightSpecCoef);
        light.setWorldTransform(translation(4, 5, 6));
        light.setId(0);
    }

    GLuint buildBuiltIn(int type) {
        auto state = std::make_unique<ShaderState>(binaryPath().c_str());
        state->setShaderType(type);
        return build(std::move(state));
    }

    // EyePosModel for a light at world p: the affine inverse of the view-projection applied to
    // (p, 0) is inverse(3x3 of P * R) p = R^T diag(1/a, 1/b, 1/c) p for a projection whose
    // 3x3 is diag(a, b, c); R^T takes (x, y, z) to (y, -x, z).
    Values eyePosModelFor(float x, float y, float z) {
        const matrix4x4 p = target.getProjectionMatrix();
        for (int i : {1, 2, 4, 6, 8, 9}) EXPECT_EQ(p.m[i], 0.0f) << "projection element " << i;
        const float a = p.m[0], b = p.m[5], c = p.m[10];
        return Values{y / b, -x / a, z / c};
    }

    Light light;
};

class BuiltInFeedingTableGLTest : public BuiltInFeedingGLTest,
                                  public ::testing::WithParamInterface<BuiltInCase> {};

TEST_P(BuiltInFeedingTableGLTest, EachUniformHoldsTheValueOfItsStepOrIsUntouched) {
    const BuiltInCase& c = GetParam();
    useTextures({0, 1, 2, 3});
    shape.setState(&material, STATE_MATERIAL, 0);
    lights.addLight(&light);
    shape.setState(&lights, STATE_LIGHTS, 0);
    const GLuint program = buildBuiltIn(c.type);
    ASSERT_NE(program, 0u);

    shader->setShaderConstants(&shape, &camera, 0);

    const auto tileOf = [](int unit) {
        return Values{kTextures[unit].tile[0], kTextures[unit].tile[1]};
    };
    std::map<std::string, Values> sent;
    if (c.steps & T0) {
        sent["BaseTexture"] = {0};
        sent["Tile1"] = tileOf(0);
    }
    if (c.steps & T1) {
        sent["envMap"] = {1};
        sent["ShadowOff"] = {kTextures[1].shadow[0], kTextures[1].shadow[1]};
    }
    if (c.steps & T2) sent["MaskMap"] = {2};
    if (c.steps & T3) {
        sent["Plasto"] = {3};
        sent["PlastoOffset"] = {kTextures[3].sheen[0], kTextures[3].sheen[1]};
    }
    if (c.uvFrom >= 0) sent["UVMatrix"] = c.uvFrom == 0 ? kUv0 : kUv2;
    if (c.tileFrom >= 0) sent["Tile"] = tileOf(c.tileFrom);
    if (c.steps & MATERIAL) sent["Material"] = kMaterialDiffuse;
    if (c.steps & LIGHT) {
        sent["ambientColor"] = kLightAmbient;
        sent["cShininess"] = {kLightSpecCoef};
        sent["LightColor"] = kLightColor;
        sent["LightPosition"] = kLightEyePosition;
    }
    if (c.steps & MODELVIEW) {
        sent["MVMatrix"] = kModelView;
        sent["MVITMatrix"] = kNormalMatrix;
        sent["EyePosition"] = kEyeWorld;
    }
    if (c.steps & ENV) {
        sent["MMatrix"] = kWorld3x3;
        sent["EyePosModel"] = eyePosModelFor(4, 5, 6);
    }

    int checkedSent = 0;
    for (const ActiveUniform& u : activeUniforms(program)) {
        const auto expected = sent.find(u.name);
        const Values value = readUniform(program, u);
        if (expected == sent.end()) {
            EXPECT_TRUE(near(sentinelOf(u), value)) << u.name << " was not to be sent";
        } else {
            EXPECT_TRUE(near(expected->second, value)) << u.name;
            ++checkedSent;
        }
    }
    // The program declares what its steps feed (Mesa keeps only the uniforms in use).
    EXPECT_GE(checkedSent, 1);
    for (int unit = 0; unit < 4; ++unit) {
        const bool bound = (c.steps & (T0 << unit)) != 0;
        EXPECT_EQ(boundTexture(unit),
                  static_cast<GLint>(bound ? images[unit].getTextureId() : sentinelTexture))
            << "unit " << unit;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, BuiltInFeedingTableGLTest, ::testing::ValuesIn(kBuiltInCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuiltInFeedingGLTest, TypeEightTakesTheUvMatrixOfTextureTwoWhenThereIsNoTextureZero) {
    useTextures({1, 2, 3});
    const GLuint program = buildBuiltIn(ShaderType::COMPOSITWIDGET);
    ASSERT_NE(program, 0u);
    shader->setShaderConstants(&shape, &camera, 0);
    EXPECT_TRUE(near(kUv2, read("UVMatrix")));
}

TEST_F(BuiltInFeedingGLTest, ShapeWithoutMaterialIsFedWhite) {
    useTextures({0});
    const GLuint program = buildBuiltIn(ShaderType::DEFAULT);
    ASSERT_NE(program, 0u);
    shader->setShaderConstants(&shape, &camera, 0);
    EXPECT_TRUE(near(Values{1, 1, 1, 1}, read("Material")));
}

TEST_F(BuiltInFeedingGLTest, OnlyLightZeroLightsBuiltInPrograms) {
    // Light 0 comes after a light with id 1 and a light with an id outside 0..3.
    Light other;
    other.setId(1);
    other.setWorldTransform(translation(40, 50, 60));
    Light outside;
    outside.setId(5);
    outside.setWorldTransform(translation(70, 80, 90));
    lights.addLight(&other);
    lights.addLight(&outside);
    lights.addLight(&light);
    shape.setState(&lights, STATE_LIGHTS, 0);
    const GLuint program = buildBuiltIn(ShaderType::PHONG);
    ASSERT_NE(program, 0u);
    shader->setShaderConstants(&shape, &camera, 0);
    EXPECT_TRUE(near(kLightEyePosition, read("LightPosition")));

    // Without a light 0 the light uniforms keep what the last draw left.
    lights.removeLight(&light);
    fillWithSentinels(program);
    shader->setShaderConstants(&shape, &camera, 0);
    EXPECT_TRUE(near(Values{kSentinel, kSentinel, kSentinel, kSentinel}, read("LightPosition")));
    EXPECT_TRUE(near(Values{kSentinel, kSentinel, kSentinel}, read("LightColor")));
    // The material step still ran, white without a material.
    EXPECT_TRUE(near(Values{1, 1, 1, 1}, read("Material")));
}

TEST_F(BuiltInFeedingGLTest, EnvMapEyePositionNeedsExactlyOneLight) {
    Light second;
    second.setWorldTransform(translation(1, 1, 1));
    shape.setState(&lights, STATE_LIGHTS, 0);
    const GLuint program = buildBuiltIn(ShaderType::ENVMAP);
    ASSERT_NE(program, 0u);

    lights.addLight(&light);
    EXPECT_TRUE(near(Values{4, 5, 6},
                     Values{shader->getLightData(&shape, 0).x, shader->getLightData(&shape, 0).y,
                            shader->getLightData(&shape, 0).z}));
    lights.addLight(&second);
    fillWithSentinels(program);
    shader->setShaderConstants(&shape, &camera, 0);
    EXPECT_TRUE(near(Values{0, 0, 0}, read("EyePosModel")));
    const vector3 none = shader->getLightData(&shape, 0);
    EXPECT_TRUE(near(Values{0, 0, 0}, Values{none.x, none.y, none.z}));

    lights.removeLight(&light);
    lights.removeLight(&second);
    fillWithSentinels(program);
    shader->setShaderConstants(&shape, &camera, 0);
    EXPECT_TRUE(near(Values{0, 0, 0}, read("EyePosModel")));
    EXPECT_TRUE(near(kWorld3x3, read("MMatrix")));
}

TEST_F(BuiltInFeedingGLTest, UnassignedTypesSendNothing) {
    useTextures({0, 1, 2, 3});
    shape.setState(&material, STATE_MATERIAL, 0);
    const GLuint program = buildBuiltIn(ShaderType::DEFAULT);
    ASSERT_NE(program, 0u);
    for (int type = 21; type <= 25; ++type) {
        // The type changes for the next build only; the program stays the DEFAULT one.
        shader->setShaderType(type);
        shader->setShaderConstants(&shape, &camera, 0);
        for (const ActiveUniform& u : activeUniforms(program)) {
            EXPECT_TRUE(near(sentinelOf(u), readUniform(program, u)))
                << "type " << type << " " << u.name;
        }
        for (int unit = 0; unit < 4; ++unit) {
            EXPECT_EQ(boundTexture(unit), static_cast<GLint>(sentinelTexture));
        }
    }
    shader->setShaderType(ShaderType::DEFAULT);
}

}  // namespace
