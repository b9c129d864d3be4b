/*
 * Describes the built-in shader types in constant tables, so that building and feeding a program
 * is a matter of reading a row. A type number goes through builtInShader() to its row, which joins
 * two GLSL texts, the inputs to look up after linking and the recipe that
 * ShaderState::setShaderConstants runs at each draw. Two helpers translate an input into its GLSL
 * name and tell attributes from uniforms. Nothing changes at run time, so calls need no order and
 * returned pointers stay valid. Compile-time assertions tie the place of a row to its type.
 */
#include "shading/ShaderLibrary.h"

#include <iterator>

#include "shading/ShaderType.h"

namespace {

using I = BuiltInInput;

// The lists spell out the shared sets (lighting, composite) in place so that each type's
// lookups read in the order they are made.
constexpr BuiltInInput kUnlitLookups[] = {I::BaseTexture, I::Material, I::UVMatrix};
// Texture1 and Texture2 in these lists are vertex attributes, g_Texture1 and g_Texture2. The
// samplers of units 1 and 2 are EnvMap and MaskMap.
constexpr BuiltInInput kNoTextureLookups[] = {I::Texture1, I::Texture2, I::Material};
// For the types fed by kPerVertexSteps: there is no EnvMap because that recipe has no step for
// unit 1.
constexpr BuiltInInput kLightingLookups[] = {I::BaseTexture, I::LightColor,  I::MVITMatrix,
                                             I::MVMatrix,    I::EyePosition, I::LightPosition,
                                             I::Material,    I::Shininess,   I::AmbientColor};
// The lighting set with unit 1's sampler in front. The types that use it are fed by kPhongSteps,
// whose Texture1 step fills that sampler.
constexpr BuiltInInput kEnvMapLightingLookups[] = {
    I::EnvMap,      I::BaseTexture,   I::LightColor, I::MVITMatrix, I::MVMatrix,
    I::EyePosition, I::LightPosition, I::Material,   I::Shininess,  I::AmbientColor};
// EyePosModel and MMatrix are what the EnvMap step sends. There are no light inputs, as that step
// reads the light itself.
constexpr BuiltInInput kSphereMapLookups[] = {I::Material, I::BaseTexture, I::EnvMap,
                                              I::EyePosModel, I::MMatrix};
constexpr BuiltInInput kNoMaterialLookups[] = {I::BaseTexture};
// Material occurs twice, once from the composite set and once from the lighting set. Asking a
// linked program again for the same name gives the same location, so the repeat changes nothing.
constexpr BuiltInInput kCompositeLightingLookups[] = {
    I::UVMatrix,      I::Material,   I::Texture1,   I::Texture2,    I::PlastoOffset,
    I::Tile,          I::ShadowOff,  I::MaskMap,    I::Plasto,      I::EnvMap,
    I::BaseTexture,   I::LightColor, I::MVITMatrix, I::MVMatrix,    I::EyePosition,
    I::LightPosition, I::Material,   I::Shininess,  I::AmbientColor};
constexpr BuiltInInput kNinePatchLookups[] = {I::Texture1, I::Texture2, I::BaseTexture,
                                              I::Material};
// Type 12 draws with the composite vertex text but was never given that text's UVMatrix,
// ShadowOff and PlastoOffset: they keep their link-time zero.
constexpr BuiltInInput kNinePatchVertexLightLookups[] = {
    I::BaseTexture, I::LightColor, I::MVITMatrix,   I::MVMatrix, I::EyePosition, I::LightPosition,
    I::Material,    I::Shininess,  I::AmbientColor, I::EnvMap,   I::Texture1,    I::Texture2};
constexpr BuiltInInput kNinePatchPanelLookups[] = {I::Material, I::BaseTexture, I::EnvMap,
                                                   I::Texture1, I::Texture2};
// The ten names of kEnvMapLightingLookups, then the skinning inputs. Of those, BoneIndices and
// BoneWeights are attributes and the other four uniforms.
constexpr BuiltInInput kPhongSkinnedLookups[] = {
    I::EnvMap,    I::BaseTexture,     I::LightColor,        I::MVITMatrix,
    I::MVMatrix,  I::EyePosition,     I::LightPosition,     I::Material,
    I::Shininess, I::AmbientColor,    I::BoneIndices,       I::BoneWeights,
    I::BoneCount, I::BoneMatrixArray, I::BoneMatrixArrayIT, I::WorldInverse};
// The same ten names as kEnvMapLightingLookups in a different order.
constexpr BuiltInInput kQuadPanelLookups[] = {
    I::BaseTexture,   I::EnvMap,      I::LightColor, I::MVITMatrix, I::MVMatrix,
    I::LightPosition, I::EyePosition, I::Material,   I::Shininess,  I::AmbientColor};

using F = FeedStep;

// Feeding recipes, each shared by the types whose row names it. The order of the steps is part
// of the recipe: where two steps write the same uniform (UVMatrix, Tile) the later one wins.
constexpr FeedStep kUnlitSteps[] = {F::Material, F::Texture0};
constexpr FeedStep kMaterialSteps[] = {F::Material};
constexpr FeedStep kTextureSteps[] = {F::Texture0};
// Lights and Material can stand in either order: with a Material uniform present, the light step
// writes ambient colour and shininess and the material step only the diffuse colour.
constexpr FeedStep kPhongSteps[] = {F::Texture1, F::Texture0, F::Lights, F::Material, F::ModelView};
// Has no Lights step: the EnvMap step fetches the light's position through getLightData().
constexpr FeedStep kEnvMapSteps[] = {F::Texture0, F::Texture1, F::EnvMap};
constexpr FeedStep kPerVertexSteps[] = {F::Texture0, F::Lights, F::Material, F::ModelView};
// Unit 0 runs after unit 2 and unit 1 after unit 2, so with all slots filled UVMatrix ends up with
// unit 0's transform and Tile with unit 1's factors.
constexpr FeedStep kCompositeSteps[] = {F::Texture2, F::Texture3, F::Texture1, F::Texture0,
                                        F::Lights,   F::Material, F::ModelView};
// Here unit 2 comes last of the textures, so both UVMatrix and Tile end up with its values.
// Reordering these steps to match kCompositeSteps would change what is drawn.
constexpr FeedStep kCompositeMaskSteps[] = {F::Texture0, F::Texture1, F::Texture2,
                                            F::Lights,   F::Material, F::ModelView};
constexpr FeedStep kPanelSteps[] = {F::Texture0, F::Texture1, F::Material};
// PHONG's steps, then the inverse world matrix and a bone count of 0, which the skinned draw
// replaces per batch: a draw without palettes takes the vertices as they are.
constexpr FeedStep kPhongSkinnedSteps[] = {F::Texture1, F::Texture0,  F::Lights,
                                           F::Material, F::ModelView, F::Skinning};
// Units 0 and 1 are swapped against kPhongSteps. The two steps share no uniform, so the values
// sent are the same; only the unit left active differs.
constexpr FeedStep kQuadPanelSteps[] = {F::Texture0, F::Texture1, F::Lights, F::Material,
                                        F::ModelView};

// The check labels are the system's own, misspellings included: they appear in GLException
// messages that the managed side may match.
constexpr const char* kFeedCheckPhong = "ShaderState::setShaderConstatns PHONG";

// Expands to two initialisers, the pointer and the length, so a count cannot drift from its list.
// The argument must be the array itself: std::size does not compile for a pointer.
#define STEPS(list) list, static_cast<int>(std::size(list))

constexpr FeedRecipe kFeedUnlit = {STEPS(kUnlitSteps), nullptr};
constexpr FeedRecipe kFeedMaterial = {STEPS(kMaterialSteps), nullptr};
constexpr FeedRecipe kFeedTexture = {STEPS(kTextureSteps), nullptr};
constexpr FeedRecipe kFeedPhong = {STEPS(kPhongSteps), kFeedCheckPhong};
constexpr FeedRecipe kFeedEnvMap = {STEPS(kEnvMapSteps), "ShaderState::setShaderConstants ENVMAP"};
// Reports under PHONG's label, as the composite recipe does, so an error with that label may come
// from a draw of another type.
constexpr FeedRecipe kFeedPerVertex = {STEPS(kPerVertexSteps), kFeedCheckPhong};
constexpr FeedRecipe kFeedComposite = {STEPS(kCompositeSteps), kFeedCheckPhong};
constexpr FeedRecipe kFeedCompositeMask = {STEPS(kCompositeMaskSteps),
                                           "ShaderState::setShaderConstatns COMPOSITWIDGETMASK"};
constexpr FeedRecipe kFeedPanel = {STEPS(kPanelSteps), nullptr};
constexpr FeedRecipe kFeedQuadPanel = {STEPS(kQuadPanelSteps),
                                       "ShaderState::setShaderConstants QUADPANEL"};
constexpr FeedRecipe kFeedPhongSkinned = {STEPS(kPhongSkinnedSteps),
                                          "ShaderState::setShaderConstants PHONG_SKINNED"};

#undef STEPS

// Shared by the unlit types that use kUnlitLookups, so the label alone does not name the type
// whose build failed.
constexpr const char* kCheckDefault = "ShaderState::createProgram DEFAULT";
constexpr const char* kCheckPhong = "ShaderState::createProgram PHONG";

// Fills lookups and lookupCount the way STEPS fills a recipe's first two fields, with the same
// need for a real array.
#define LOOKUPS(list) list, static_cast<int>(std::size(list))

// Types 0..kLastBuiltInShader, row i of type i. A new type takes its enum value past the last
// one added after CUSTOM, its texts and one row in kAddedShaders.
constexpr BuiltInShader kBuiltInShaders[] = {
    {DEFAULT, gVertexShaderColorNoLit, gFragmentShaderColorNoLit, LOOKUPS(kUnlitLookups),
     kCheckDefault, kFeedUnlit},
    {NOLITNOTEXTURE, gVertexShaderColorNoLitNoTexture, gFragmentShaderColorNoLitNoTexture,
     LOOKUPS(kNoTextureLookups), nullptr, kFeedMaterial},
    {PHONG, gVertexShaderPhong, gFragmentShaderPhong, LOOKUPS(kEnvMapLightingLookups), kCheckPhong,
     kFeedPhong},
    {ENVMAP, gVertexShaderSphereMap, gFragmentShaderSphereMap, LOOKUPS(kSphereMapLookups),
     "ShaderState::createProgram ENVMAP", kFeedEnvMap},
    {PHONGSPECMASK, gVertexShaderPhong, gFragmentShaderPhongSpecMask,
     LOOKUPS(kEnvMapLightingLookups), kCheckPhong, kFeedPhong},
    {PHONGATTEN, gVertexShaderPhong, gFragmentShaderPPAtten, LOOKUPS(kEnvMapLightingLookups),
     kCheckPhong, kFeedPhong},
    {NOLITNOMAT, gVertexShaderColorNoLitNoMat, gFragmentShaderColorNoLitNoMaterial,
     LOOKUPS(kNoMaterialLookups), "ShaderState::createProgram NOLITNOMAT", kFeedTexture},
    {PERVERTEX, gVertexShaderPerVertex, gFragmentShaderPerVertex, LOOKUPS(kLightingLookups),
     kCheckPhong, kFeedPerVertex},
    {COMPOSITWIDGET, gVertexShaderCompositPerVertex, gFragmentShaderCompositPerVertexDropShadow,
     LOOKUPS(kCompositeLightingLookups), kCheckPhong, kFeedComposite},
    {ALPHADESAT, gVertexShaderColorNoLit, gFragmentShaderColorNoLitAlphaDesat,
     LOOKUPS(kUnlitLookups), kCheckDefault, kFeedUnlit},
    {NOLITADD, gVertexShaderColorNoLit, gFragmentShaderColorNoLitAdd, LOOKUPS(kUnlitLookups),
     kCheckDefault, kFeedUnlit},
    {NINEPATCH, gVertexShaderNinePatchDefault, gFragmentShaderNinePatchDefault,
     LOOKUPS(kNinePatchLookups), nullptr, kFeedUnlit},
    {NINEPATCHVERTEXLIGHT, gVertexShaderCompositPerVertex, gFragmentShaderCompositPerVertexLighting,
     LOOKUPS(kNinePatchVertexLightLookups), "ShaderState::createProgram NINEPATCHVERTEXLIGHT",
     kFeedPhong},
    {NINEPATCHNOTEXTURE, gVertexNinePatchNoTexture, gFragmentNinePatchNoTexture,
     LOOKUPS(kNoTextureLookups), nullptr, kFeedMaterial},
    {COMPOSITWIDGETMASK, gVertexShaderCompositPerVertexMask,
     gFragmentShaderCompositPerVertexDropShadowMask, LOOKUPS(kCompositeLightingLookups),
     kCheckPhong, kFeedCompositeMask},
    {NINEPATCHPANEL, gVertexShaderNinePatchPanel, gFragmentShaderNinePatchPanel,
     LOOKUPS(kNinePatchPanelLookups), nullptr, kFeedPanel},
    {ALPHADESATMODULATE, gVertexShaderColorNoLit, gFragmentShaderColorNoLitAlphaDesatModulate,
     LOOKUPS(kUnlitLookups), kCheckDefault, kFeedUnlit},
    {PERVERTEXALPHALIGHT, gVertexShaderPerVertexAlphaLight, gFragmentShaderPerVertexAlphaLight,
     LOOKUPS(kLightingLookups), kCheckPhong, kFeedPerVertex},
    {QUADPANEL, gVertexShaderPerVertex, gFragmentShaderQuadPanel, LOOKUPS(kQuadPanelLookups),
     nullptr, kFeedQuadPanel},
    {PERVERTEXNOCOLOR, gVertexShaderPerVertexNoColor, gFragmentShaderPerVertexNoColor,
     LOOKUPS(kLightingLookups), kCheckPhong, kFeedPerVertex},
    {SPECMASKPERVERTEX, gVertexShaderPerVertex, gFragmentShaderSpecMaskPerVertex,
     LOOKUPS(kEnvMapLightingLookups), kCheckPhong, kFeedPhong},
};

// The types the library added past CUSTOM, row j of type CUSTOM + 1 + j. PHONG_SKINNED: PHONG's
// fragment text on a vertex text that blends the position and normal by the batch's palette.
constexpr BuiltInShader kAddedShaders[] = {
    {PHONG_SKINNED, gVertexShaderPhongSkinned, gFragmentShaderPhong, LOOKUPS(kPhongSkinnedLookups),
     "ShaderState::createProgram PHONG_SKINNED", kFeedPhongSkinned},
};

#undef LOOKUPS

// A row in the wrong place builds and feeds another type's program while every count still
// agrees, so the place of each row is checked against the type it names.
constexpr bool rowsInTypeOrder() {
    // The count is compared first because the loop sees only rows that exist: a table that lost
    // its last row would pass it, and builtInShader() would then index past the end.
    if (std::size(kBuiltInShaders) != kLastBuiltInShader + 1) return false;
    for (size_t i = 0; i < std::size(kBuiltInShaders); ++i) {
        // Swapping the PHONG and ENVMAP rows, for example, stops the build at i = 2, where the row
        // would name ENVMAP.
        if (kBuiltInShaders[i].type != static_cast<int>(i)) return false;
    }
    for (size_t j = 0; j < std::size(kAddedShaders); ++j) {
        // Row 0 must name CUSTOM + 1, the same offset that builtInShader() subtracts.
        if (kAddedShaders[j].type != CUSTOM + 1 + static_cast<int>(j)) return false;
    }
    return true;
}
static_assert(rowsInTypeOrder(),
              "row i of kBuiltInShaders is type i up to kLastBuiltInShader, row j of "
              "kAddedShaders type CUSTOM + 1 + j");
// Keeps the two number ranges apart, so that a type can match only one table and CUSTOM itself
// matches neither.
static_assert(kLastBuiltInShader < CUSTOM, "the types without texts lie between the two tables");

}  // namespace

const BuiltInShader* builtInShader(int shaderType) {
    // Both ends are tested because the type arrives as a plain int; a negative one must not reach
    // the index.
    if (shaderType >= 0 && shaderType <= kLastBuiltInShader) return &kBuiltInShaders[shaderType];
    // CUSTOM + 1 gives 0, the first added row. CUSTOM gives -1 and the unassigned values below it
    // give less, so they fall through to null, which callers have to test for.
    const int added = shaderType - (CUSTOM + 1);
    if (added >= 0 && added < static_cast<int>(std::size(kAddedShaders))) {
        return &kAddedShaders[added];
    }
    return nullptr;
}

// The strings must match the declarations in the GLSL texts letter for letter, case included: GL
// answers an unknown name with location -1, and sends to that are silently ignored. The spelling
// follows no single pattern (envMap beside MaskMap, cShininess for Shininess), so a name cannot be
// derived from its enumerator.
const char* builtInInputName(BuiltInInput input) {
    switch (input) {
        case I::Position: return "g_Position";
        case I::Normals: return "g_Normals";
        case I::Colors: return "g_Colors";
        case I::Texture0: return "g_Texture0";
        case I::Texture1: return "g_Texture1";
        case I::Texture2: return "g_Texture2";
        case I::BaseTexture: return "BaseTexture";
        case I::EnvMap: return "envMap";
        case I::MaskMap: return "MaskMap";
        case I::Plasto: return "Plasto";
        case I::MVPMatrix: return "MVPMatrix";
        case I::MMatrix: return "MMatrix";
        case I::MVMatrix: return "MVMatrix";
        case I::MVITMatrix: return "MVITMatrix";
        case I::EyePosition: return "EyePosition";
        case I::EyePosModel: return "EyePosModel";
        case I::Shininess: return "cShininess";
        case I::UVMatrix: return "UVMatrix";
        case I::Tile: return "Tile";
        case I::Tile1: return "Tile1";
        case I::ShadowOff: return "ShadowOff";
        case I::PlastoOffset: return "PlastoOffset";
        case I::AmbientColor: return "ambientColor";
        case I::Material: return "Material";
        case I::LightPosition: return "LightPosition";
        case I::LightColor: return "LightColor";
        case I::BoneIndices: return "g_BoneIndices";
        case I::BoneWeights: return "g_BoneWeights";
        case I::BoneCount: return "BoneCount";
        case I::BoneMatrixArray: return "BoneMatrixArray";
        case I::BoneMatrixArrayIT: return "BoneMatrixArrayIT";
        case I::WorldInverse: return "WorldInverse";
    }
    // Reached only by a value that is no enumerator. With no default case in the switch, a
    // compiler that warns about unhandled enumerators can point to a forgotten name.
    return "";
}

// Attributes and uniforms are looked up through different GL calls, so the answer decides which
// one fits an input.
bool isBuiltInAttribute(BuiltInInput input) {
    switch (input) {
        case I::Position:
        case I::Normals:
        case I::Colors:
        case I::Texture0:
        case I::Texture1:
        case I::Texture2:
        case I::BoneIndices:
        case I::BoneWeights: return true;
        // An input not listed above counts as a uniform. A new attribute must be added to the
        // cases, as the compiler gives no hint here.
        default: return false;
    }
}
