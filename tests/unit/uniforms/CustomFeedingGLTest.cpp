// setShaderConstants for custom programs on Mesa, driven by the capability flags and read back
// with glGetUniform*. The source declares every u_ name with the type the feeding sends and
// uses them all, so GL keeps them active:
//  - a table of flag sets: each active uniform holds its step's value or the sentinel; the
//    texture units of the texture bits hold their textures; with bits 5 and 7 the UV matrix and
//    u_Tile end with texture 2's values (the later step);
//  - u_MVITMatrix only together with u_MVMatrix;
//  - four lights on slots 0..3: directional, point with attenuation, spot with falloff and
//    attenuation, and a hidden spot without either; falloff only for spots, attenuation only
//    for point and spot lights, the direction normalised and pointing towards the light;
//  - a light with an id outside 0..3 and a fifth light contribute nothing;
//  - without a material the four material uniforms are white and shininess 1;
//  - a u_Tile0 that Mesa places at location 0 is still fed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "UniformsFixture.h"

using namespace uniformstest;

namespace {

const char* const kSuffixes[4] = {"", "1", "2", "3"};

// Every custom uniform with its contract type, all contributing to the output.
std::string customVertexSource() {
    return "attribute vec4 a_Position;\n"
           "attribute vec2 a_TexCoords;\n"
           "uniform mat4 u_MVPMatrix;\n"
           "uniform mat4 u_MVMatrix;\n"
           "uniform mat3 u_MVITMatrix;\n"
           "uniform mat4 u_UVMatrix;\n"
           "uniform vec3 u_EyePosition;\n"
           "varying vec4 v_Sum;\n"
           "varying vec2 v_Uv;\n"
           "void main() {\n"
           "  v_Uv = (u_UVMatrix * vec4(a_TexCoords, 0.0, 1.0)).xy;\n"
           "  v_Sum = u_MVMatrix * a_Position + vec4(u_MVITMatrix * u_EyePosition, 0.0);\n"
           "  gl_Position = u_MVPMatrix * a_Position;\n"
           "}\n";
}

std::string customFragmentSource() {
    std::string declarations;
    std::string sum;
    for (const char* suffix : kSuffixes) {
        const std::string s = suffix;
        declarations +=
            "uniform vec3 u_LightColor" + s + ";\n" + "uniform vec4 u_LightPosition" + s + ";\n" +
            "uniform vec3 u_LightDirection" + s + ";\n" + "uniform float u_ConstantAttenuation" +
            s + ";\n" + "uniform float u_LinearAttenuation" + s + ";\n" +
            "uniform float u_QuadraticAttenuation" + s + ";\n" + "uniform float u_FalloffAngle" +
            s + ";\n" + "uniform float u_FalloffExponent" + s + ";\n" +
            // Light 3's flag is a bool: an int uniform call sets either.
            (s == "3" ? "uniform bool u_LightVisible3;\n"
                      : "uniform int u_LightVisible" + s + ";\n");
        sum +=
            " + vec4(u_LightColor" + s + " + u_LightDirection" + s + ", 0.0) + u_LightPosition" +
            s + " + vec4(u_ConstantAttenuation" + s + " + u_LinearAttenuation" + s +
            " + u_QuadraticAttenuation" + s + " + u_FalloffAngle" + s + " + u_FalloffExponent" + s +
            (s == "3" ? " + (u_LightVisible3 ? 1.0 : 0.0)" : " + float(u_LightVisible" + s + ")") +
            ")";
    }
    return "precision mediump float;\n"
           "uniform sampler2D u_TextureSampler0;\n"
           "uniform sampler2D u_TextureSampler1;\n"
           "uniform sampler2D u_TextureSampler2;\n"
           "uniform sampler2D u_TextureSampler3;\n"
           "uniform vec2 u_Tile0;\n"
           "uniform vec2 u_Tile;\n"
           "uniform vec2 u_ShadowOffset;\n"
           "uniform vec2 u_PlastoOffset;\n"
           "uniform vec3 u_AmbientColor;\n"
           "uniform vec4 u_DiffuseColor;\n"
           "uniform vec3 u_SpecularColor;\n"
           "uniform float u_Shininess;\n"
           "uniform vec3 u_SceneAmbientColor;\n" +
           declarations +
           "varying vec4 v_Sum;\n"
           "varying vec2 v_Uv;\n"
           "void main() {\n"
           "  vec2 uv = v_Uv * u_Tile0 + u_Tile + u_ShadowOffset + u_PlastoOffset;\n"
           "  gl_FragColor = v_Sum + texture2D(u_TextureSampler0, uv)\n"
           "      + texture2D(u_TextureSampler1, uv) + texture2D(u_TextureSampler2, uv)\n"
           "      + texture2D(u_TextureSampler3, uv) + vec4(u_AmbientColor + u_SpecularColor\n"
           "      + u_SceneAmbientColor, u_Shininess) + u_DiffuseColor" +
           sum + ";\n}\n";
}

// The four lights of the lit cases and what each sends, worked out with the view
// (x, y, z, 1) -> (-y + 1, x + 2, z + 3, 1), directions (x, y, z, 0) -> (-y, x, z, 0).
struct LightCase {
    LightType type;
    float position[3];
    float localDirection[3];
    float color[3];
    bool setAttenuation;
    bool setFalloff;
    bool visible;
    Values eyePosition;
    Values towardsLight;  // minus the normalised eye-space direction
    bool sendsAttenuation;
    bool sendsFalloff;
};

constexpr float kAttenuation[3] = {1, 0.5f, 0.25f};
constexpr float kFalloffAngle = 1.0471976f;  // 60 degrees: its cosine is 0.5
constexpr float kFalloffExponent = 4;

const LightCase kLights[4] = {
    // Directional: the direction's length (2) is divided out; attenuation and falloff are set
    // but never sent for this type.
    {LIGHT_DIRECTIONAL,
     {4, 5, 6},
     {2, 0, 0},
     {0.9f, 0.8f, 0.7f},
     true,
     true,
     true,
     {-4, 6, 9, 1},
     {0, -1, 0},
     false,
     false},
    // Point: attenuation, never falloff.
    {LIGHT_POINT,
     {1, 0, 0},
     {0, 0, -1},
     {0.1f, 0.2f, 0.3f},
     true,
     true,
     true,
     {1, 3, 3, 1},
     {0, 0, 1},
     true,
     false},
    // Spot with both.
    {LIGHT_SPOT,
     {0, 0, -10},
     {0, 1, 0},
     {0.4f, 0.5f, 0.6f},
     true,
     true,
     true,
     {1, 2, -7, 1},
     {1, 0, 0},
     true,
     true},
    // Spot with neither, hidden: it still lights, only its visible flag says 0.
    {LIGHT_SPOT,
     {0, 0, 0},
     {0, 0, -1},
     {0.7f, 0.7f, 0.1f},
     false,
     false,
     false,
     {1, 2, 3, 1},
     {0, 0, 1},
     false,
     false},
};

void configure(Light& light, const LightCase& c, int id) {
    light.setId(id);
    light.setLightType(c.type);
    light.setLocalDirection(c.localDirection[0], c.localDirection[1], c.localDirection[2]);
    light.setColor(c.color[0], c.color[1], c.color[2]);
    if (c.setAttenuation) light.setAttenuation(kAttenuation[0], kAttenuation[1], kAttenuation[2]);
    if (c.setFalloff) light.setFalloff(kFalloffAngle, kFalloffExponent);
    light.setVisible(c.visible);
    // The world direction follows the local one at the next world matrix.
    light.setWorldTransform(translation(c.position[0], c.position[1], c.position[2]));
}

void expectLight(std::map<std::string, Values>& sent, const LightCase& c, int slot) {
    const std::string s = kSuffixes[slot];
    sent["u_LightColor" + s] = {c.color[0], c.color[1], c.color[2]};
    sent["u_LightPosition" + s] = c.eyePosition;
    sent["u_LightDirection" + s] = c.towardsLight;
    sent["u_LightVisible" + s] = {c.visible ? 1.0f : 0.0f};
    if (c.sendsAttenuation) {
        sent["u_ConstantAttenuation" + s] = {kAttenuation[0]};
        sent["u_LinearAttenuation" + s] = {kAttenuation[1]};
        sent["u_QuadraticAttenuation" + s] = {kAttenuation[2]};
    }
    if (c.sendsFalloff) {
        sent["u_FalloffAngle" + s] = {0.5f};
        sent["u_FalloffExponent" + s] = {kFalloffExponent};
    }
}

class CustomFeedingGLTest : public FeedingGLTest {
protected:
    GLuint buildCustom(uint32_t flags) {
        return build(std::make_unique<ShaderState>(customVertexSource().c_str(),
                                                   customFragmentSource().c_str(), flags,
                                                   binaryPath().c_str()));
    }

    // Checks every active uniform against `sent` (others must hold the sentinel); returns how
    // many sent values were seen.
    int expectUniforms(GLuint program, const std::map<std::string, Values>& sent) {
        int seen = 0;
        for (const ActiveUniform& u : activeUniforms(program)) {
            const Values value = readUniform(program, u);
            const auto expected = sent.find(u.name);
            if (expected == sent.end()) {
                EXPECT_TRUE(near(sentinelOf(u), value)) << u.name << " was not to be sent";
            } else {
                EXPECT_TRUE(near(expected->second, value)) << u.name;
                ++seen;
            }
        }
        return seen;
    }

    void addFourLights() {
        for (int i = 0; i < 4; ++i) {
            configure(lightObjects[i], kLights[i], i);
            lights.addLight(&lightObjects[i]);
        }
        shape.setState(&lights, STATE_LIGHTS, 0);
    }

    Light lightObjects[4];
};

struct FlagsCase {
    const char* name;
    uint32_t flags;
};

constexpr uint32_t kAllTextureBits =
    CUSTOM_TEXTURE0 | CUSTOM_TEXTURE1 | CUSTOM_TEXTURE2 | CUSTOM_TEXTURE3;
const FlagsCase kFlagsCases[] = {
    {"None", 0},
    {"Everything", 0xFFE0},
    {"TexturesWithUvMatrix", kAllTextureBits | CUSTOM_UV_MATRIX},
    {"TextureZeroWithUvMatrix", CUSTOM_TEXTURE0 | CUSTOM_UV_MATRIX},
    {"TexturesWithoutUvMatrix", kAllTextureBits},
    {"ModelView", CUSTOM_MV_MATRIX},
    {"NormalMatrixWithoutModelView", CUSTOM_MVIT_MATRIX | CUSTOM_EYE_POSITION},
    {"MaterialAndLighting", CUSTOM_MATERIAL | CUSTOM_LIGHTING},
};

class CustomFlagsGLTest : public CustomFeedingGLTest,
                          public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(CustomFlagsGLTest, EachUniformHoldsTheValueOfItsFlagOrIsUntouched) {
    const uint32_t flags = GetParam().flags;
    useTextures({0, 1, 2, 3});
    shape.setState(&material, STATE_MATERIAL, 0);
    addFourLights();
    const GLuint program = buildCustom(flags);
    ASSERT_NE(program, 0u);

    shader->setShaderConstants(&shape, &camera, 0);

    std::map<std::string, Values> sent;
    const auto tileOf = [](int unit) {
        return Values{kTextures[unit].tile[0], kTextures[unit].tile[1]};
    };
    const bool uv = (flags & CUSTOM_UV_MATRIX) != 0;
    if (flags & CUSTOM_TEXTURE0) {
        sent["u_TextureSampler0"] = {0};
        sent["u_Tile0"] = tileOf(0);
        if (uv) sent["u_UVMatrix"] = kUv0;
    }
    if (flags & CUSTOM_TEXTURE1) {
        sent["u_TextureSampler1"] = {1};
        sent["u_Tile"] = tileOf(1);
        sent["u_ShadowOffset"] = {kTextures[1].shadow[0], kTextures[1].shadow[1]};
    }
    if (flags & CUSTOM_TEXTURE2) {
        // Texture step 2 runs after steps 0 and 1.
        sent["u_TextureSampler2"] = {2};
        sent["u_Tile"] = tileOf(2);
        if (uv) sent["u_UVMatrix"] = kUv2;
    }
    if (flags & CUSTOM_TEXTURE3) {
        sent["u_TextureSampler3"] = {3};
        sent["u_PlastoOffset"] = {kTextures[3].sheen[0], kTextures[3].sheen[1]};
    }
    if (flags & CUSTOM_MV_MATRIX) {
        sent["u_MVMatrix"] = kModelView;
        if (flags & CUSTOM_MVIT_MATRIX) sent["u_MVITMatrix"] = kNormalMatrix;
    }
    if (flags & CUSTOM_EYE_POSITION) sent["u_EyePosition"] = kEyeWorld;
    if (flags & CUSTOM_MATERIAL) {
        // No light overrides these in a custom program.
        sent["u_AmbientColor"] = kMaterialAmbient;
        sent["u_DiffuseColor"] = kMaterialDiffuse;
        sent["u_SpecularColor"] = kMaterialSpecular;
        sent["u_Shininess"] = {kMaterialShininess};
    }
    if (flags & CUSTOM_LIGHTING) {
        sent["u_SceneAmbientColor"] = kSceneAmbient;
        for (int i = 0; i < 4; ++i) expectLight(sent, kLights[i], i);
    }

    const int seen = expectUniforms(program, sent);
    EXPECT_EQ(seen, static_cast<int>(sent.size())) << "a value to be sent is not in the program";
    for (int unit = 0; unit < 4; ++unit) {
        const bool bound = (flags & (CUSTOM_TEXTURE0 << unit)) != 0;
        EXPECT_EQ(boundTexture(unit),
                  static_cast<GLint>(bound ? images[unit].getTextureId() : sentinelTexture))
            << "unit " << unit;
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, CustomFlagsGLTest, ::testing::ValuesIn(kFlagsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomFeedingGLTest, LightsOutsideTheSlotsOrBeyondTheFourthContributeNothing) {
    // Walked: id 5 (skipped), then lights for slots 0, 1, 2. The fifth entry (slot 3) is not.
    Light outside;
    configure(outside, kLights[0], 5);
    lights.addLight(&outside);
    for (int i = 0; i < 4; ++i) {
        configure(lightObjects[i], kLights[i], i);
        lights.addLight(&lightObjects[i]);
    }
    shape.setState(&lights, STATE_LIGHTS, 0);
    const GLuint program = buildCustom(CUSTOM_LIGHTING);
    ASSERT_NE(program, 0u);

    shader->setShaderConstants(&shape, &camera, 0);

    std::map<std::string, Values> sent;
    sent["u_SceneAmbientColor"] = kSceneAmbient;
    for (int i = 0; i < 3; ++i) expectLight(sent, kLights[i], i);
    EXPECT_EQ(expectUniforms(program, sent), static_cast<int>(sent.size()));
}

TEST_F(CustomFeedingGLTest, LaterLightWithTheSameIdWins) {
    configure(lightObjects[0], kLights[0], 1);
    configure(lightObjects[1], kLights[1], 1);
    lights.addLight(&lightObjects[0]);
    lights.addLight(&lightObjects[1]);
    shape.setState(&lights, STATE_LIGHTS, 0);
    const GLuint program = buildCustom(CUSTOM_LIGHTING);
    ASSERT_NE(program, 0u);
    shader->setShaderConstants(&shape, &camera, 0);
    EXPECT_TRUE(near(kLights[1].eyePosition, read("u_LightPosition1")));
    EXPECT_TRUE(near(Values{0.1f, 0.2f, 0.3f}, read("u_LightColor1")));
    // Light 0's attenuation was never sent (directional); light 1's was.
    EXPECT_TRUE(near(Values{kAttenuation[0]}, read("u_ConstantAttenuation1")));
}

TEST_F(CustomFeedingGLTest, WithoutMaterialTheMaterialUniformsAreWhite) {
    const GLuint program = buildCustom(CUSTOM_MATERIAL);
    ASSERT_NE(program, 0u);
    shader->setShaderConstants(&shape, &camera, 0);
    EXPECT_TRUE(near(Values{1, 1, 1}, read("u_AmbientColor")));
    EXPECT_TRUE(near(Values{1, 1, 1, 1}, read("u_DiffuseColor")));
    EXPECT_TRUE(near(Values{1, 1, 1}, read("u_SpecularColor")));
    EXPECT_TRUE(near(Values{1}, read("u_Shininess")));
}

TEST_F(CustomFeedingGLTest, TileAtLocationZeroIsFed) {
    // The only uniform besides the MVP matrix, declared first: Mesa gives it location 0.
    const char* vertex =
        "uniform vec2 u_Tile0;\n"
        "attribute vec4 a_Position;\n"
        "uniform mat4 u_MVPMatrix;\n"
        "varying vec2 v_Tile;\n"
        "void main() { v_Tile = u_Tile0; gl_Position = u_MVPMatrix * a_Position; }\n";
    const char* fragment =
        "precision mediump float;\n"
        "varying vec2 v_Tile;\n"
        "void main() { gl_FragColor = vec4(v_Tile, 0.0, 1.0); }\n";
    build(std::make_unique<ShaderState>(vertex, fragment, CUSTOM_TEXTURE0, binaryPath().c_str()));
    ASSERT_NE(shader->getProgram(), 0u);
    if (shader->locations.tile0Loc != 0)
        GTEST_SKIP() << "the driver placed u_Tile0 at " << shader->locations.tile0Loc;
    useTextures({0});
    shader->setShaderConstants(&shape, &camera, 0);
    EXPECT_TRUE(near(Values{2, 3}, read("u_Tile0")));
}

}  // namespace
