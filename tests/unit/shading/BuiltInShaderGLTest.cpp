// Built-in shader states on Mesa:
//  - every type 0..20 builds and links its own pair of library texts, and each location field
//    holds what GL reports for the name when the type looks that name up, -1 otherwise (so a
//    name the texts use but the type does not list stays -1, as UVMatrix in type 12);
//  - types 21..25, negative and out-of-range values build nothing and say so;
//  - a new built-in state is DEFAULT, has no sources until its first build;
//  - live counting: one build for two users, the program goes with the last one; preDraw makes
//    the program current and raises a queued GL error under its label; built-in capabilities.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "ShadingTestSupport.h"
#include "bridge/GlError.h"
#include "shading/ShaderLibrary.h"
#include "shading/ShaderState.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"

using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

// Every location field with the built-in name it stands for (null: never looked up by a
// built-in program, so it must stay -1).
struct LocationField {
    const char* name;
    // Attributes and uniforms have separate locations in GL, so this flag decides which of the two
    // queries gives the expected value. A wrong flag would make GL answer -1 for an active name
    // and fail the row.
    bool attribute;
    // A lambda without captures converts to this plain function pointer. A pointer to member could
    // not name a field inside one element of an array, such as lightDefs[0].color.
    GLint (*read)(const ShaderState&);
};

#define FIELD(name, attribute, member)                                           \
    {                                                                            \
        name, attribute, [](const ShaderState& s) { return s.locations.member; } \
    }

// The GLSL name and the field it fills do not always match in wording: Tile1 goes to tile0Loc and
// envMap to sampler1Loc. A row only says which name belongs to the field; whether a given type
// looks it up comes from kTypes. Lights 1 to 3 are sampled by a few fields, all expected to stay
// -1.
const LocationField kFields[] = {
    FIELD("g_Position", true, positionLoc),
    FIELD("g_Normals", true, normalLoc),
    FIELD(nullptr, true, binormalLoc),
    FIELD(nullptr, true, tangentLoc),
    FIELD("g_Texture0", true, texCoord0Loc),
    FIELD("g_Texture1", true, texCoord1Loc),
    FIELD("g_Texture2", true, texCoord2Loc),
    FIELD("g_Colors", true, colorLoc),
    FIELD("BaseTexture", false, sampler0Loc),
    FIELD("envMap", false, sampler1Loc),
    FIELD("MaskMap", false, sampler2Loc),
    FIELD("Plasto", false, sampler3Loc),
    FIELD("MVPMatrix", false, mvpMatrixLoc),
    FIELD("MMatrix", false, modelMatrixLoc),
    FIELD("MVMatrix", false, mvMatrixLoc),
    FIELD("MVITMatrix", false, mvitMatrixLoc),
    FIELD("EyePosition", false, eyePositionLoc),
    FIELD("EyePosModel", false, eyePosModelLoc),
    FIELD("cShininess", false, shininessLoc),
    FIELD("UVMatrix", false, uvMatrixLoc),
    FIELD("Tile", false, tileLoc),
    FIELD("Tile1", false, tile0Loc),
    FIELD("ShadowOff", false, shadowOffsetLoc),
    FIELD("PlastoOffset", false, plastoOffsetLoc),
    FIELD("ambientColor", false, ambientColorLoc),
    FIELD(nullptr, false, diffuseColorLoc),
    FIELD(nullptr, false, specularColorLoc),
    FIELD("Material", false, materialLoc),
    FIELD(nullptr, false, sceneAmbientColorLoc),
    FIELD(nullptr, true, boneIndexLoc),
    FIELD(nullptr, true, boneWeightsLoc),
    FIELD(nullptr, false, boneCountLoc),
    FIELD(nullptr, false, boneMatrixArrayLoc),
    FIELD(nullptr, false, boneMatrixArrayITLoc),
    FIELD("LightPosition", false, lightDefs[0].position),
    FIELD("LightColor", false, lightDefs[0].color),
    FIELD(nullptr, false, lightDefs[0].direction),
    FIELD(nullptr, false, lightDefs[0].constantAttenuation),
    FIELD(nullptr, false, lightDefs[0].linearAttenuation),
    FIELD(nullptr, false, lightDefs[0].quadraticAttenuation),
    FIELD(nullptr, false, lightDefs[0].falloffAngle),
    FIELD(nullptr, false, lightDefs[0].falloffExponent),
    FIELD(nullptr, false, lightDefs[0].visible),
    FIELD(nullptr, false, lightDefs[1].color),
    FIELD(nullptr, false, lightDefs[1].position),
    FIELD(nullptr, false, lightDefs[2].color),
    FIELD(nullptr, false, lightDefs[3].color),
};

#undef FIELD

// The leading blank matters, because rows append this to other words: "envMap" + kLighting has to
// split into envMap and BaseTexture, not into one word envMapBaseTexture. Both strings must also
// stay above kTypes, whose dynamic initialization reads them.
const std::string kLighting =
    " BaseTexture LightColor MVITMatrix MVMatrix EyePosition LightPosition Material cShininess"
    " ambientColor";
const std::string kComposite =
    " UVMatrix Material g_Texture1 g_Texture2 PlastoOffset Tile ShadowOff MaskMap Plasto envMap";

struct TypeCase {
    const char* name;
    int type;
    const char* vertex;
    const char* fragment;
    std::string
        lookups;  // beyond the common g_Position g_Texture0 g_Normals g_Colors MVPMatrix Tile1
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing parameter
// would be printed as a dump of its raw bytes.
void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

// A row lists the names the type asks GL for, not names its texts are known to use, so a listed
// name may still come back as -1. Type 0 has three names of its own and six common ones, nine
// lookups in all. Texts are shared between rows: types 2, 4 and 5 differ only in the fragment
// text.
const TypeCase kTypes[] = {
    {"DEFAULT", 0, gVertexShaderColorNoLit, gFragmentShaderColorNoLit,
     "BaseTexture Material UVMatrix"},
    {"NOLITNOTEXTURE", 1, gVertexShaderColorNoLitNoTexture, gFragmentShaderColorNoLitNoTexture,
     "g_Texture1 g_Texture2 Material"},
    {"PHONG", 2, gVertexShaderPhong, gFragmentShaderPhong, "envMap" + kLighting},
    {"ENVMAP", 3, gVertexShaderSphereMap, gFragmentShaderSphereMap,
     "Material BaseTexture envMap EyePosModel MMatrix"},
    {"PHONGSPECMASK", 4, gVertexShaderPhong, gFragmentShaderPhongSpecMask, "envMap" + kLighting},
    {"PHONGATTEN", 5, gVertexShaderPhong, gFragmentShaderPPAtten, "envMap" + kLighting},
    {"NOLITNOMAT", 6, gVertexShaderColorNoLitNoMat, gFragmentShaderColorNoLitNoMaterial,
     "BaseTexture"},
    {"PERVERTEX", 7, gVertexShaderPerVertex, gFragmentShaderPerVertex, kLighting},
    {"COMPOSITWIDGET", 8, gVertexShaderCompositPerVertex,
     gFragmentShaderCompositPerVertexDropShadow, kComposite + kLighting},
    {"ALPHADESAT", 9, gVertexShaderColorNoLit, gFragmentShaderColorNoLitAlphaDesat,
     "BaseTexture Material UVMatrix"},
    {"NOLITADD", 10, gVertexShaderColorNoLit, gFragmentShaderColorNoLitAdd,
     "BaseTexture Material UVMatrix"},
    {"NINEPATCH", 11, gVertexShaderNinePatchDefault, gFragmentShaderNinePatchDefault,
     "g_Texture1 g_Texture2 BaseTexture Material"},
    {"NINEPATCHVERTEXLIGHT", 12, gVertexShaderCompositPerVertex,
     gFragmentShaderCompositPerVertexLighting, kLighting + " envMap g_Texture1 g_Texture2"},
    {"NINEPATCHNOTEXTURE", 13, gVertexNinePatchNoTexture, gFragmentNinePatchNoTexture,
     "g_Texture1 g_Texture2 Material"},
    {"COMPOSITWIDGETMASK", 14, gVertexShaderCompositPerVertexMask,
     gFragmentShaderCompositPerVertexDropShadowMask, kComposite + kLighting},
    {"NINEPATCHPANEL", 15, gVertexShaderNinePatchPanel, gFragmentShaderNinePatchPanel,
     "Material BaseTexture envMap g_Texture1 g_Texture2"},
    {"ALPHADESATMODULATE", 16, gVertexShaderColorNoLit, gFragmentShaderColorNoLitAlphaDesatModulate,
     "BaseTexture Material UVMatrix"},
    {"PERVERTEXALPHALIGHT", 17, gVertexShaderPerVertexAlphaLight,
     gFragmentShaderPerVertexAlphaLight, kLighting},
    {"QUADPANEL", 18, gVertexShaderPerVertex, gFragmentShaderQuadPanel,
     "BaseTexture envMap LightColor MVITMatrix MVMatrix LightPosition EyePosition Material"
     " cShininess ambientColor"},
    {"PERVERTEXNOCOLOR", 19, gVertexShaderPerVertexNoColor, gFragmentShaderPerVertexNoColor,
     kLighting},
    {"SPECMASKPERVERTEX", 20, gVertexShaderPerVertex, gFragmentShaderSpecMaskPerVertex,
     "envMap" + kLighting},
};

std::set<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> result;
    for (std::string word; in >> word;) result.insert(word);
    return result;
}

class BuiltInShaderGLTest : public testsupport::GlTest {
protected:
    // Must stay above cachePath: members are initialized in order of declaration, and cachePath's
    // initializer calls dir.file(). GoogleTest creates a new fixture object for each test, so each
    // parameter starts with its own pair.
    shadingtest::TempDir dir;
    std::string cachePath = dir.file("program.bin");
};

// The fixture already derives from the GoogleTest base class through GlTest, so only the parameter
// interface is added; TestWithParam would bring in a second copy of that base.
class BuiltInTypes : public BuiltInShaderGLTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(BuiltInTypes, BuildsItsPairAndLooksUpExactlyItsNames) {
    const TypeCase& c = GetParam();
    ShaderState state(cachePath.c_str());
    state.setShaderType(c.type);
    // The first user triggers the build, so the type has to be set before. The null argument is
    // the place of the render manager, which this test does without.
    state.setLive(true, nullptr);
    ASSERT_NE(state.getProgram(), 0u);
    EXPECT_EQ(shadingtest::linkStatus(state.getProgram()), GL_TRUE);
    // On const char* this compares addresses, so the state has to hand back the library's text
    // itself; an equal copy would fail.
    EXPECT_EQ(state.getVertexSource(), c.vertex);
    EXPECT_EQ(state.getFragmentSource(), c.fragment);
    EXPECT_EQ(state.getLastCompileError(), nullptr);

    std::set<std::string> looked = words(c.lookups);
    for (const std::string& common :
         words("g_Position g_Texture0 g_Normals g_Colors MVPMatrix Tile1")) {
        looked.insert(common);
    }
    int found = 0;
    for (const LocationField& f : kFields) {
        // Covers both ways of not being looked up: a null name and a name the type does not list.
        // Such a field must be -1 even when the name is active in the program.
        GLint expected = -1;
        if (f.name != nullptr && looked.count(f.name) != 0) {
            // GL is asked directly, and its answer may be -1 when the name is listed but not
            // active in the linked pair. Then the field must be -1 too, and the row does not count
            // as found.
            expected = f.attribute ? glGetAttribLocation(state.getProgram(), f.name)
                                   : glGetUniformLocation(state.getProgram(), f.name);
        }
        if (expected != -1) ++found;
        EXPECT_EQ(f.read(state), expected) << (f.name ? f.name : "(never looked up)");
    }
    // Every pair declares a position and an MVP matrix at least.
    EXPECT_GE(found, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    state.setLive(false, nullptr);
}

INSTANTIATE_TEST_SUITE_P(, BuiltInTypes, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return std::string(info.param.name); });

// The composite vertex text of type 12 reads UVMatrix, ShadowOff and PlastoOffset, but the
// type never looks them up: they keep their link-time zero.
TEST_F(BuiltInShaderGLTest, NinePatchVertexLightLeavesTheCompositeTextureUniformsAlone) {
    ShaderState state(cachePath.c_str());
    state.setShaderType(NINEPATCHVERTEXLIGHT);
    state.setLive(true, nullptr);
    ASSERT_NE(state.getProgram(), 0u);
    // Proves the name is active in the program, so the -1 in the field comes from the missing
    // lookup and not from GL having dropped an unused uniform.
    EXPECT_NE(glGetUniformLocation(state.getProgram(), "UVMatrix"), -1);
    EXPECT_EQ(state.locations.uvMatrixLoc, -1);
    state.setLive(false, nullptr);
}

class UnsupportedTypes : public BuiltInShaderGLTest, public ::testing::WithParamInterface<int> {};

TEST_P(UnsupportedTypes, BuildNothingAndSaySo) {
    LogCapture log;
    ShaderState state(cachePath.c_str());
    state.setShaderType(GetParam());
    state.setLive(true, nullptr);
    EXPECT_EQ(state.getProgram(), 0u);
    EXPECT_EQ(state.getVertexSource(), nullptr);
    const std::string text =
        "Support for shader not implemented " + std::to_string(GetParam()) + "\n";
    // The whole list is compared, so one message and no other is accepted. For type -1 the text
    // ends in "implemented -1" and a newline. The inner parentheses keep the macro from splitting
    // the braced list at its commas.
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "ShaderState", text}}));
    EXPECT_FALSE(shadingtest::fileExists(cachePath));
    state.setLive(false, nullptr);
}

INSTANTIATE_TEST_SUITE_P(, UnsupportedTypes, ::testing::Values(21, 22, 23, 24, 25, -1, 28, 1000),
                         [](const auto& info) {
                             return info.param < 0
                                        ? std::string("Minus") + std::to_string(-info.param)
                                        : "Type" + std::to_string(info.param);
                         });

TEST_F(BuiltInShaderGLTest, NewStateIsDefaultWithoutSourcesUntilBuilt) {
    ShaderState state(cachePath.c_str());
    EXPECT_EQ(state.getShaderType(), DEFAULT);
    EXPECT_EQ(state.getVertexSource(), nullptr);
    EXPECT_EQ(state.getFragmentSource(), nullptr);
    state.setLive(true, nullptr);
    EXPECT_EQ(state.getVertexSource(), gVertexShaderColorNoLit);
    EXPECT_EQ(state.getFragmentSource(), gFragmentShaderColorNoLit);
    state.setLive(false, nullptr);
    // The texts of the last build stay readable.
    EXPECT_EQ(state.getVertexSource(), gVertexShaderColorNoLit);
}

TEST_F(BuiltInShaderGLTest, SetShaderTypeTakesEffectAtTheNextBuild) {
    ShaderState state(cachePath.c_str());
    state.setShaderType(PHONG);
    state.setLive(true, nullptr);
    const GLuint phong = state.getProgram();
    // Changing the type of a live state leaves program and texts alone: both checks below still
    // see the PHONG build. The new type counts once the last user leaves and the next one arrives.
    state.setShaderType(ENVMAP);
    EXPECT_EQ(state.getProgram(), phong);
    EXPECT_EQ(state.getVertexSource(), gVertexShaderPhong);
    state.setLive(false, nullptr);
    state.setLive(true, nullptr);
    EXPECT_EQ(state.getVertexSource(), gVertexShaderSphereMap);
    // Among the types in kTypes only ENVMAP looks up EyePosModel, so a location here shows that
    // the lookups were redone along with the sources.
    EXPECT_NE(state.locations.eyePosModelLoc, -1);
    state.setLive(false, nullptr);
}

TEST_F(BuiltInShaderGLTest, TwoUsersShareOneProgramThatGoesWithTheLast) {
    ShaderState state(cachePath.c_str());
    state.setLive(true, nullptr);
    const GLuint program = state.getProgram();
    ASSERT_NE(program, 0u);
    state.setLive(true, nullptr);
    EXPECT_EQ(state.getProgram(), program);
    state.setLive(false, nullptr);
    EXPECT_EQ(state.getProgram(), program);
    EXPECT_TRUE(state.isLive());
    state.setLive(false, nullptr);
    EXPECT_EQ(state.getProgram(), 0u);
    EXPECT_FALSE(state.isLive());
    // GL deletes a program at once only when it is not current. This test never calls preDraw(),
    // so a true answer would mean that the program was forgotten without being deleted.
    EXPECT_FALSE(glIsProgram(program));
    // A stray extra withdrawal does not leave the count wrapped: the next user builds again.
    state.setLive(false, nullptr);
    state.setLive(true, nullptr);
    EXPECT_NE(state.getProgram(), 0u);
    state.setLive(false, nullptr);
}

TEST_F(BuiltInShaderGLTest, PreDrawMakesTheProgramCurrentAndSkipsAMissingOne) {
    ShaderState built(cachePath.c_str());
    built.setLive(true, nullptr);
    built.preDraw();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), built.getProgram());

    ShaderState unbuilt(cachePath.c_str());
    // With program 0 preDraw() must leave the binding alone; binding 0 instead would make the
    // query below differ from the program of the built state.
    unbuilt.preDraw();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), built.getProgram());
    // Unbinding comes first because GL keeps a deleted program alive as long as it is current.
    glUseProgram(0);
    built.setLive(false, nullptr);
}

TEST_F(BuiltInShaderGLTest, PreDrawRaisesAGlErrorUnderItsLabel) {
    JNIEnv* env = testsupport::jniEnv();
    recordJavaVm(env, false);
    ShaderState state(cachePath.c_str());
    state.setLive(true, nullptr);
    // Shows that building left no exception behind, so the one taken after preDraw() belongs to
    // the queued error.
    ASSERT_EQ(testsupport::takePendingException(env), "");
    glEnable(0x1234);  // GL_INVALID_ENUM, still queued when the state is applied
    state.preDraw();
    EXPECT_EQ(
        testsupport::takePendingException(env),
        "com.veltrano.lumenx.GLException: GL_ERROR ShaderState::preDraw() GL_INVALID_ENUM\n\n");
    glUseProgram(0);
    state.setLive(false, nullptr);
}

TEST_F(BuiltInShaderGLTest, BuiltInCapabilitiesDoNotDependOnTheType) {
    // The states are never made live here, so the answers come without a program. They also do not
    // follow the lookups: type 13 lists no light name in kTypes and still accepts lighting.
    for (int type : {DEFAULT, PHONG, NINEPATCHNOTEXTURE, SPECMASKPERVERTEX}) {
        ShaderState state(cachePath.c_str());
        state.setShaderType(type);
        EXPECT_TRUE(state.acceptsVertexNormals()) << type;
        EXPECT_TRUE(state.acceptsVertexColors()) << type;
        EXPECT_TRUE(state.acceptsTextureCoords()) << type;
        EXPECT_TRUE(state.acceptsLighting()) << type;
        EXPECT_FALSE(state.acceptsVertexBinormals()) << type;
        EXPECT_FALSE(state.acceptsVertexTangents()) << type;
        EXPECT_FALSE(state.acceptsBones()) << type;
    }
}

}  // namespace
