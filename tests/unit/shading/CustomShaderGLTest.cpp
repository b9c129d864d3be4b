// Custom shader states on Mesa, with sources that declare and use every a_/u_ name:
//  - each capability bit looks up exactly its names (a_Position and u_MVPMatrix always), bits
//    16..31 nothing; the capability answers follow the bits; u_BoneMatrixArrayIT only with
//    lighting;
//  - the light-name rule: light 0 without a suffix or with "0", lights 1..3 with theirs;
//  - modifySource on a live state (one user and two), on a non-live state, and the render
//    manager's slot being released so that the new program is applied;
//  - CUSTOM without sources builds nothing and says so once.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ShadingTestSupport.h"
#include "render/RenderManager.h"
#include "shading/ShaderState.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "support/RenderManagerTest.h"

using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

// Links programs in which every custom input is in use, makes a ShaderState live so that it
// builds, and compares the locations it stored with those GL reports for the same program. Tables
// drive the parameterised tests, one row per capability mask or per way of naming light 0. The
// remaining tests replace the sources of live and idle states, watch the render manager's shader
// slot and read the log. Building happens in setLive(true), and each test that runs to its end
// balances every such call with a setLive(false).
const char* const kLightBases[] = {
    "u_LightColor",          "u_LightPosition",     "u_LightDirection",
    "u_ConstantAttenuation", "u_LinearAttenuation", "u_QuadraticAttenuation",
    "u_FalloffAngle",        "u_FalloffExponent",   "u_LightVisible"};

// Light 0 is declared with `light0Suffix`; `light0PositionSuffix` lets the position differ.
std::string lightDeclarations(const std::string& light0Suffix,
                              const std::string& light0PositionSuffix, std::string* sum) {
    // Returns the uniform declarations of four lights with nine names each, 36 in all, and appends
    // the same names to *sum as terms of an addition. The caller must splice both into one shader:
    // a uniform that is declared but not used may be dropped by the linker.
    std::string text;
    for (int light = 0; light < 4; ++light) {
        for (const char* base : kLightBases) {
            std::string suffix = light == 0 ? light0Suffix : std::to_string(light);
            // Overrides the suffix for the position of light 0 alone. With light0Suffix "0" and an
            // empty light0PositionSuffix the text declares u_LightColor0 but u_LightPosition.
            if (light == 0 && std::string(base) == "u_LightPosition") suffix = light0PositionSuffix;
            const std::string name = base + suffix;
            text += "uniform vec4 " + name + ";\n";
            *sum += " + " + name;
        }
    }
    return text;
}

// Every custom input in use, so that GL keeps them all active.
struct CustomSources {
    std::string vertex;
    std::string fragment;
};

CustomSources allInputsSources(const std::string& light0Suffix = "",
                               const std::string& light0PositionSuffix = "") {
    CustomSources s;
    // Each attribute and uniform here feeds gl_Position or v_Sum, and the fragment shader reads
    // v_Sum. An input with no effect on the output could be optimised away, and GL would then
    // report -1 for its location.
    s.vertex =
        "attribute vec4 a_Position;\n"
        "attribute vec3 a_Normals;\n"
        "attribute vec4 a_Colors;\n"
        "attribute vec3 a_Binormals;\n"
        "attribute vec3 a_Tangents;\n"
        "attribute vec2 a_TexCoords;\n"
        "attribute vec4 u_inBoneIndex;\n"
        "attribute vec4 u_inBoneWeights;\n"
        "uniform mat4 u_MVPMatrix;\n"
        "uniform mat4 u_MVMatrix;\n"
        "uniform mat3 u_MVITMatrix;\n"
        "uniform mat4 u_UVMatrix;\n"
        "uniform vec3 u_EyePosition;\n"
        "uniform int u_BoneCount;\n"
        "uniform mat4 u_BoneMatrixArray[4];\n"
        "uniform mat3 u_BoneMatrixArrayIT[4];\n"
        "varying vec4 v_Sum;\n"
        "void main() {\n"
        "  vec4 skinned = u_BoneMatrixArray[int(u_inBoneIndex.x)] * a_Position * "
        "u_inBoneWeights.x;\n"
        "  vec3 skinnedNormal = u_BoneMatrixArrayIT[int(u_inBoneIndex.y)] * a_Normals;\n"
        "  v_Sum = a_Colors + u_UVMatrix * vec4(a_TexCoords, 0.0, 1.0) + u_MVMatrix * a_Position\n"
        "      + skinned + vec4(a_Binormals + a_Tangents + u_MVITMatrix * a_Normals\n"
        "      + skinnedNormal + u_EyePosition, float(u_BoneCount));\n"
        "  gl_Position = u_MVPMatrix * a_Position;\n"
        "}\n";
    // Filled by lightDeclarations() on the next line, so that call has to run before the fragment
    // text is put together.
    std::string lightSum;
    const std::string lights = lightDeclarations(light0Suffix, light0PositionSuffix, &lightSum);
    // The light declarations go in before main() and the light sum after the final operand of
    // gl_FragColor. The tile and offset uniforms stay in use through uv, which all four samplers
    // are read with.
    s.fragment =
        "precision mediump float;\n"
        "uniform sampler2D u_TextureSampler0;\n"
        "uniform sampler2D u_TextureSampler1;\n"
        "uniform sampler2D u_TextureSampler2;\n"
        "uniform sampler2D u_TextureSampler3;\n"
        "uniform vec2 u_Tile0;\n"
        "uniform vec2 u_Tile;\n"
        "uniform vec2 u_ShadowOffset;\n"
        "uniform vec2 u_PlastoOffset;\n"
        "uniform vec4 u_AmbientColor;\n"
        "uniform vec4 u_DiffuseColor;\n"
        "uniform vec4 u_SpecularColor;\n"
        "uniform float u_Shininess;\n"
        "uniform vec4 u_SceneAmbientColor;\n" +
        lights +
        "varying vec4 v_Sum;\n"
        "void main() {\n"
        "  vec2 uv = v_Sum.xy * u_Tile0 + u_Tile + u_ShadowOffset + u_PlastoOffset;\n"
        "  gl_FragColor = v_Sum + texture2D(u_TextureSampler0, uv) + texture2D(u_TextureSampler1, "
        "uv)\n"
        "      + texture2D(u_TextureSampler2, uv) + texture2D(u_TextureSampler3, uv)\n"
        "      + u_AmbientColor + u_DiffuseColor + u_SpecularColor + vec4(u_Shininess)\n"
        "      + u_SceneAmbientColor" +
        lightSum + ";\n}\n";
    return s;
}

// Every custom location field with its name and the bits that make the build look it up.
struct CustomField {
    // Null marks a field that no custom name fills; it is expected to stay -1 whatever the flags
    // are.
    const char* name;
    // Selects between glGetAttribLocation and glGetUniformLocation when the test asks GL for the
    // expected value.
    bool attribute;
    uint32_t anyOf;  // looked up when one of these bits is set (0: always)
    uint32_t allOf;  // ... and all of these
    // A function rather than a pointer to member, because some rows read nested elements such as
    // lightDefs[3].visible.
    GLint (*read)(const ShaderState&);
};

// The member argument is pasted after "s.locations.", so it can be any access path. The lambda
// captures nothing, which is what lets it convert to the plain function pointer in CustomField.
#define FIELD(name, attribute, anyOf, allOf, member)                                           \
    {                                                                                          \
        name, attribute, anyOf, allOf, [](const ShaderState& s) { return s.locations.member; } \
    }

// Two rows show how the masks combine: u_Tile is looked up for 0x40 or 0x80, while
// u_BoneMatrixArrayIT needs both 0x8000 and 0x2000. The lights are sampled with one name of light
// 0 and one of light 3; the LightNaming test goes through the rest.
const CustomField kCustomFields[] = {
    FIELD("a_Position", true, 0, 0, positionLoc),
    FIELD("a_Normals", true, 0x1, 0, normalLoc),
    FIELD("a_Colors", true, 0x2, 0, colorLoc),
    FIELD("a_Binormals", true, 0x4, 0, binormalLoc),
    FIELD("a_Tangents", true, 0x8, 0, tangentLoc),
    FIELD("a_TexCoords", true, 0x10, 0, texCoord0Loc),
    FIELD("u_TextureSampler0", false, 0x20, 0, sampler0Loc),
    FIELD("u_Tile0", false, 0x20, 0, tile0Loc),
    FIELD("u_TextureSampler1", false, 0x40, 0, sampler1Loc),
    FIELD("u_ShadowOffset", false, 0x40, 0, shadowOffsetLoc),
    FIELD("u_Tile", false, 0x40 | 0x80, 0, tileLoc),
    FIELD("u_TextureSampler2", false, 0x80, 0, sampler2Loc),
    FIELD("u_TextureSampler3", false, 0x100, 0, sampler3Loc),
    FIELD("u_PlastoOffset", false, 0x100, 0, plastoOffsetLoc),
    FIELD("u_MVPMatrix", false, 0, 0, mvpMatrixLoc),
    FIELD("u_MVMatrix", false, 0x200, 0, mvMatrixLoc),
    FIELD("u_MVITMatrix", false, 0x400, 0, mvitMatrixLoc),
    FIELD("u_UVMatrix", false, 0x800, 0, uvMatrixLoc),
    FIELD("u_AmbientColor", false, 0x1000, 0, ambientColorLoc),
    FIELD("u_DiffuseColor", false, 0x1000, 0, diffuseColorLoc),
    FIELD("u_SpecularColor", false, 0x1000, 0, specularColorLoc),
    FIELD("u_Shininess", false, 0x1000, 0, shininessLoc),
    FIELD("u_SceneAmbientColor", false, 0x2000, 0, sceneAmbientColorLoc),
    FIELD("u_LightColor", false, 0x2000, 0, lightDefs[0].color),
    FIELD("u_LightVisible3", false, 0x2000, 0, lightDefs[3].visible),
    FIELD("u_EyePosition", false, 0x4000, 0, eyePositionLoc),
    FIELD("u_inBoneIndex", true, 0x8000, 0, boneIndexLoc),
    FIELD("u_inBoneWeights", true, 0x8000, 0, boneWeightsLoc),
    FIELD("u_BoneCount", false, 0x8000, 0, boneCountLoc),
    FIELD("u_BoneMatrixArray", false, 0x8000, 0, boneMatrixArrayLoc),
    FIELD("u_BoneMatrixArrayIT", false, 0x8000, 0x2000, boneMatrixArrayITLoc),
    // Built-in-only fields are never looked up in a custom program.
    FIELD(nullptr, true, 0, 0, texCoord1Loc),
    FIELD(nullptr, true, 0, 0, texCoord2Loc),
    FIELD(nullptr, false, 0, 0, modelMatrixLoc),
    FIELD(nullptr, false, 0, 0, eyePosModelLoc),
    FIELD(nullptr, false, 0, 0, materialLoc),
};

#undef FIELD

// Traced for u_BoneMatrixArrayIT: flags 0x8000 satisfy anyOf, but 0x8000 & 0x2000 is 0, so the
// answer is false; flags 0xA000 satisfy both masks and give true.
bool looksUp(const CustomField& f, uint32_t flags) {
    // Must come first. The nameless rows have both masks at 0, which would otherwise count as
    // looked up always and hand a null name to GL.
    if (f.name == nullptr) return false;
    const bool any = f.anyOf == 0 || (flags & f.anyOf) != 0;
    return any && (flags & f.allOf) == f.allOf;
}

// The name becomes part of the test name, so it must be unique in the table and contain just
// letters, digits and underscores.
struct FlagCase {
    const char* name;
    uint32_t flags;
};

// GoogleTest finds this overload through the namespace of FlagCase and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.name;
}

// Each of the low sixteen bits has a row of its own, so a name tied to the wrong bit shows up in
// isolation. The row with just the high bits expects the same lookups as None.
const FlagCase kFlagCases[] = {
    {"None", 0},
    {"Normals", 0x1},
    {"Colors", 0x2},
    {"Binormals", 0x4},
    {"Tangents", 0x8},
    {"TexCoords", 0x10},
    {"Texture0", 0x20},
    {"Texture1", 0x40},
    {"Texture2", 0x80},
    {"Texture3", 0x100},
    {"MvMatrix", 0x200},
    {"MvitMatrix", 0x400},
    {"UvMatrix", 0x800},
    {"Material", 0x1000},
    {"Lighting", 0x2000},
    {"EyePosition", 0x4000},
    {"BonesWithoutLighting", 0x8000},
    {"BonesWithLighting", 0x8000 | 0x2000},
    {"HighBitsMeanNothing", 0xFFFF0000u},
    {"Everything", 0xFFFFu},
};

class CustomShaderGLTest : public testsupport::GlTest {
protected:
    // Has to be declared before cachePath, whose initialiser calls dir.file(); members are
    // initialised in order of declaration.
    shadingtest::TempDir dir;
    std::string cachePath = dir.file("custom.bin");
};

// A class of its own, because TEST_P needs the parameter interface while the plain TEST_F at the
// end uses the base fixture without one.
class CustomFlags : public CustomShaderGLTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(CustomFlags, LookUpExactlyTheNamesOfTheirBits) {
    const uint32_t flags = GetParam().flags;
    // The sources are the same for every mask and contain all the names, so a stored -1 is due to
    // the flags and not to a name missing from the program.
    const CustomSources src = allInputsSources();
    ShaderState state(src.vertex.c_str(), src.fragment.c_str(), flags, cachePath.c_str());
    state.setLive(true, nullptr);
    ASSERT_NE(state.getProgram(), 0u)
        << (state.getLastCompileError() ? state.getLastCompileError() : "");
    for (const CustomField& f : kCustomFields) {
        // A field outside the mask must be -1 even though its name is active in the program.
        if (!looksUp(f, flags)) {
            EXPECT_EQ(f.read(state), -1) << (f.name ? f.name : "built-in only field");
            continue;
        }
        const GLint inProgram = f.attribute ? glGetAttribLocation(state.getProgram(), f.name)
                                            : glGetUniformLocation(state.getProgram(), f.name);
        // Without this check a name the linker dropped would compare -1 with -1 and pass without
        // proving anything.
        ASSERT_NE(inProgram, -1) << f.name << " must be active in the test sources";
        EXPECT_EQ(f.read(state), inProgram) << f.name;
    }
    // These answers are compared with the flags alone, each with a single bit. With 0x8000 set and
    // 0x2000 clear, acceptsBones() is true and acceptsLighting() false.
    EXPECT_EQ(state.acceptsVertexNormals(), (flags & 0x1) != 0);
    EXPECT_EQ(state.acceptsVertexColors(), (flags & 0x2) != 0);
    EXPECT_EQ(state.acceptsVertexBinormals(), (flags & 0x4) != 0);
    EXPECT_EQ(state.acceptsVertexTangents(), (flags & 0x8) != 0);
    EXPECT_EQ(state.acceptsTextureCoords(), (flags & 0x10) != 0);
    EXPECT_EQ(state.acceptsLighting(), (flags & 0x2000) != 0);
    EXPECT_EQ(state.acceptsBones(), (flags & 0x8000) != 0);
    state.setLive(false, nullptr);
}

INSTANTIATE_TEST_SUITE_P(, CustomFlags, ::testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One way of naming light 0 in the sources, with the names whose locations the state should end up
// holding.
struct LightNamingCase {
    const char* name;
    std::string light0Suffix;
    std::string light0PositionSuffix;
    // Names expected in lightDefs[0] (color, position); "" = not found.
    std::string expectColor;
    std::string expectPosition;
};

void PrintTo(const LightNamingCase& c, std::ostream* os) {
    *os << c.name;
}

// In the last row the sources declare u_LightColor0 and u_LightPosition. The suffixed lookup finds
// the colour and takes over the whole light, and as there is no u_LightPosition0 the position ends
// at -1 although the unsuffixed name is active.
const LightNamingCase kLightNaming[] = {
    {"Light0WithoutSuffix", "", "", "u_LightColor", "u_LightPosition"},
    {"Light0WithSuffixZero", "0", "0", "u_LightColor0", "u_LightPosition0"},
    // The suffixed lookup replaces all nine results, found or not.
    {"ColourSuffixedPositionNotIsDropped", "0", "", "u_LightColor0", ""},
};

class LightNaming : public CustomShaderGLTest,
                    public ::testing::WithParamInterface<LightNamingCase> {};

TEST_P(LightNaming, FillsTheFourLightsByTheSuffixRule) {
    const LightNamingCase& c = GetParam();
    const CustomSources src = allInputsSources(c.light0Suffix, c.light0PositionSuffix);
    ShaderState state(src.vertex.c_str(), src.fragment.c_str(), CUSTOM_LIGHTING, cachePath.c_str());
    state.setLive(true, nullptr);
    const GLuint program = state.getProgram();
    ASSERT_NE(program, 0u);
    // An empty name gives -1, the value GL returns for a name it does not find, so "not found"
    // rows go through the same comparison as the others.
    auto location = [program](const std::string& name) {
        return name.empty() ? -1 : glGetUniformLocation(program, name.c_str());
    };
    EXPECT_NE(location(c.expectColor), -1);
    EXPECT_EQ(state.locations.lightDefs[0].color, location(c.expectColor));
    EXPECT_EQ(state.locations.lightDefs[0].position, location(c.expectPosition));
    // A third field of light 0, always declared with light0Suffix, shows that the rule covers more
    // than colour and position.
    EXPECT_EQ(state.locations.lightDefs[0].falloffExponent,
              location("u_FalloffExponent" + c.light0Suffix));
    // Lights 1 to 3 carry their number in every row, so how light 0 is named must not affect them.
    for (int i = 1; i < 4; ++i) {
        const std::string n = std::to_string(i);
        const LightShaderDefs& d = state.locations.lightDefs[i];
        // Both arrays list the nine fields in the same order and are compared by index. A new
        // field has to go to the same place in each, and the bound of the loop below must follow.
        const GLint expected[] = {
            location("u_LightPosition" + n),     location("u_LightDirection" + n),
            location("u_LightColor" + n),        location("u_ConstantAttenuation" + n),
            location("u_LinearAttenuation" + n), location("u_QuadraticAttenuation" + n),
            location("u_FalloffAngle" + n),      location("u_FalloffExponent" + n),
            location("u_LightVisible" + n)};
        const GLint actual[] = {d.position,
                                d.direction,
                                d.color,
                                d.constantAttenuation,
                                d.linearAttenuation,
                                d.quadraticAttenuation,
                                d.falloffAngle,
                                d.falloffExponent,
                                d.visible};
        for (int k = 0; k < 9; ++k) {
            EXPECT_NE(expected[k], -1);
            EXPECT_EQ(actual[k], expected[k]) << "light " << i << " field " << k;
        }
    }
    state.setLive(false, nullptr);
}

INSTANTIATE_TEST_SUITE_P(, LightNaming, ::testing::ValuesIn(kLightNaming),
                         [](const auto& info) { return std::string(info.param.name); });

// A second pair, distinguishable from the solid one by its inputs.
constexpr const char* kOtherVertex =
    "attribute vec4 a_Position;\n"
    "attribute vec4 a_Colors;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "varying vec4 v_Color;\n"
    "void main() { v_Color = a_Colors; gl_Position = u_MVPMatrix * a_Position; }\n";
// Writes v_Color straight out, which keeps a_Colors active in the linked program and gives
// colorLoc something to find.
constexpr const char* kOtherFragment =
    "precision mediump float;\n"
    "varying vec4 v_Color;\n"
    "void main() { gl_FragColor = v_Color; }\n";

// Works with a real render manager, as modifySource() is expected to release the shader slot
// there.
class ModifySourceGLTest : public testsupport::RenderManagerGLTest {
protected:
    void TearDown() override {
        // GL puts off deleting a program for as long as it is the current one, so it is unbound
        // before the base class tears down.
        glUseProgram(0);
        RenderManagerGLTest::TearDown();
    }
    shadingtest::TempDir dir;
    std::string cachePath = dir.file("custom.bin");
};

TEST_F(ModifySourceGLTest, LiveStateIsRebuiltAndReappliedFromTheNewSources) {
    ShaderState state(cachePath.c_str());
    state.setLive(true, renderManager.get());
    // Every slot but the shader's stays null.
    State* slots[STATE_COUNT] = {};
    slots[STATE_SHADER] = &state;
    renderManager->setStates(slots, nullptr);
    // Precondition for the test: the state must occupy the slot first, or finding it empty later
    // would prove nothing.
    ASSERT_EQ(renderManager->currentState(STATE_SHADER), &state);

    std::string vertex = kOtherVertex;  // a copy, to show the state keeps its own
    state.modifySource(vertex.c_str(), kOtherFragment, CUSTOM_COLORS, renderManager.get());
    // Overwrites the caller's buffer in place. Had the state kept the pointer, getVertexSource()
    // would now return blanks and the string comparison below would fail.
    vertex.assign(vertex.size(), ' ');

    EXPECT_TRUE(state.isLive());
    EXPECT_EQ(state.getShaderType(), CUSTOM);
    EXPECT_EQ(state.getCustomFlags(), static_cast<uint32_t>(CUSTOM_COLORS));
    EXPECT_STREQ(state.getVertexSource(), kOtherVertex);
    ASSERT_NE(state.getProgram(), 0u);
    EXPECT_NE(state.locations.colorLoc, -1);
    EXPECT_EQ(state.locations.colorLoc, glGetAttribLocation(state.getProgram(), "a_Colors"));
    // The slot was released, so the next shape applies the new program.
    EXPECT_EQ(renderManager->currentState(STATE_SHADER), nullptr);
    // Passes the same array with the same State pointer as before. The program GL then reports as
    // current must be the rebuilt one.
    renderManager->setStates(slots, nullptr);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), state.getProgram());
    state.setLive(false, renderManager.get());
    EXPECT_EQ(state.getProgram(), 0u);
}

// The state is made live twice, so it takes two releases to drop the program. Rebuilding must
// leave that count as it was.
TEST_F(ModifySourceGLTest, StateWithTwoUsersIsRebuiltAndKeepsBothUsers) {
    ShaderState state(shadingtest::kSolidVertex, shadingtest::kSolidFragment, 0, cachePath.c_str());
    state.setLive(true, renderManager.get());
    state.setLive(true, renderManager.get());
    const GLuint before = state.getProgram();
    state.modifySource(kOtherVertex, kOtherFragment, CUSTOM_COLORS, renderManager.get());
    ASSERT_NE(state.getProgram(), 0u);
    // GL may hand the freed name out again for the new program. When the two names are equal,
    // glIsProgram() would rightly report true, so the old one is checked just when they differ.
    if (state.getProgram() != before) {
        EXPECT_FALSE(glIsProgram(before)) << "old program kept";
    }
    EXPECT_NE(state.locations.colorLoc, -1);
    // The first release leaves one user and the program has to survive it; the second brings the
    // program to 0. A rebuild that reset the count to one would fail at the check in between.
    state.setLive(false, renderManager.get());
    EXPECT_NE(state.getProgram(), 0u);
    state.setLive(false, renderManager.get());
    EXPECT_EQ(state.getProgram(), 0u);
}

TEST_F(ModifySourceGLTest, StateThatIsNotLiveOnlyTakesTheNewSources) {
    LogCapture log;
    ShaderState state(cachePath.c_str());
    state.modifySource(kOtherVertex, kOtherFragment, CUSTOM_COLORS, renderManager.get());
    EXPECT_EQ(state.getProgram(), 0u);
    // No log line and no program: on an idle state the call stores the sources without trying to
    // compile them.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_STREQ(state.getFragmentSource(), kOtherFragment);
    // Compares addresses, not characters. Together with the line above it shows that the state
    // holds an equal text in memory of its own.
    EXPECT_NE(state.getFragmentSource(), kOtherFragment);
    // The build happens now, and from the replaced sources: kOtherVertex declares a_Colors, and
    // CUSTOM_COLORS asks for it.
    state.setLive(true, renderManager.get());
    EXPECT_NE(state.locations.colorLoc, -1);
    state.setLive(false, renderManager.get());
}

TEST_F(CustomShaderGLTest, CustomTypeWithoutSourcesBuildsNothingAndSaysSoOnce) {
    LogCapture log;
    ShaderState state(cachePath.c_str());
    // Selects CUSTOM explicitly on a state that was given nothing but a cache path, so there is no
    // text to build from.
    state.setShaderType(CUSTOM);
    state.setLive(true, nullptr);
    EXPECT_EQ(state.getProgram(), 0u);
    // Compares the whole captured log, so a repeated message or an additional one fails as well as
    // a missing one.
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{LogCapture::kError, "ShaderState",
                                     "custom shader has no source, no program built"}}));
    // With no program built, nothing may be written to the cache path either.
    EXPECT_FALSE(shadingtest::fileExists(cachePath));
    state.setLive(false, nullptr);
}

}  // namespace
