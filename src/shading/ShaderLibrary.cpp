#include "shading/ShaderLibrary.h"

#include <iterator>

#include "shading/ShaderType.h"

namespace {

using I = BuiltInInput;

// The lists spell out the shared sets (lighting, composite) in place so that each type's
// lookups read in the order they are made.
constexpr BuiltInInput kUnlitLookups[] = {I::BaseTexture, I::Material, I::UVMatrix};
constexpr BuiltInInput kNoTextureLookups[] = {I::Texture1, I::Texture2, I::Material};
constexpr BuiltInInput kLightingLookups[] = {I::BaseTexture, I::LightColor,  I::MVITMatrix,
                                             I::MVMatrix,    I::EyePosition, I::LightPosition,
                                             I::Material,    I::Shininess,   I::AmbientColor};
constexpr BuiltInInput kEnvMapLightingLookups[] = {
    I::EnvMap,      I::BaseTexture,   I::LightColor, I::MVITMatrix, I::MVMatrix,
    I::EyePosition, I::LightPosition, I::Material,   I::Shininess,  I::AmbientColor};
constexpr BuiltInInput kSphereMapLookups[] = {I::Material, I::BaseTexture, I::EnvMap,
                                              I::EyePosModel, I::MMatrix};
constexpr BuiltInInput kNoMaterialLookups[] = {I::BaseTexture};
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
constexpr BuiltInInput kQuadPanelLookups[] = {
    I::BaseTexture,   I::EnvMap,      I::LightColor, I::MVITMatrix, I::MVMatrix,
    I::LightPosition, I::EyePosition, I::Material,   I::Shininess,  I::AmbientColor};

constexpr const char* kCheckDefault = "ShaderState::createProgram DEFAULT";
constexpr const char* kCheckPhong = "ShaderState::createProgram PHONG";

#define LOOKUPS(list) list, static_cast<int>(std::size(list))

// Indexed by ShaderType 0..20.
const BuiltInShader kBuiltInShaders[] = {
    {gVertexShaderColorNoLit, gFragmentShaderColorNoLit, LOOKUPS(kUnlitLookups), kCheckDefault},
    {gVertexShaderColorNoLitNoTexture, gFragmentShaderColorNoLitNoTexture,
     LOOKUPS(kNoTextureLookups), nullptr},
    {gVertexShaderPhong, gFragmentShaderPhong, LOOKUPS(kEnvMapLightingLookups), kCheckPhong},
    {gVertexShaderSphereMap, gFragmentShaderSphereMap, LOOKUPS(kSphereMapLookups),
     "ShaderState::createProgram ENVMAP"},
    {gVertexShaderPhong, gFragmentShaderPhongSpecMask, LOOKUPS(kEnvMapLightingLookups),
     kCheckPhong},
    {gVertexShaderPhong, gFragmentShaderPPAtten, LOOKUPS(kEnvMapLightingLookups), kCheckPhong},
    {gVertexShaderColorNoLitNoMat, gFragmentShaderColorNoLitNoMaterial, LOOKUPS(kNoMaterialLookups),
     "ShaderState::createProgram NOLITNOMAT"},
    {gVertexShaderPerVertex, gFragmentShaderPerVertex, LOOKUPS(kLightingLookups), kCheckPhong},
    {gVertexShaderCompositPerVertex, gFragmentShaderCompositPerVertexDropShadow,
     LOOKUPS(kCompositeLightingLookups), kCheckPhong},
    {gVertexShaderColorNoLit, gFragmentShaderColorNoLitAlphaDesat, LOOKUPS(kUnlitLookups),
     kCheckDefault},
    {gVertexShaderColorNoLit, gFragmentShaderColorNoLitAdd, LOOKUPS(kUnlitLookups), kCheckDefault},
    {gVertexShaderNinePatchDefault, gFragmentShaderNinePatchDefault, LOOKUPS(kNinePatchLookups),
     nullptr},
    {gVertexShaderCompositPerVertex, gFragmentShaderCompositPerVertexLighting,
     LOOKUPS(kNinePatchVertexLightLookups), "ShaderState::createProgram NINEPATCHVERTEXLIGHT"},
    {gVertexNinePatchNoTexture, gFragmentNinePatchNoTexture, LOOKUPS(kNoTextureLookups), nullptr},
    {gVertexShaderCompositPerVertexMask, gFragmentShaderCompositPerVertexDropShadowMask,
     LOOKUPS(kCompositeLightingLookups), kCheckPhong},
    {gVertexShaderNinePatchPanel, gFragmentShaderNinePatchPanel, LOOKUPS(kNinePatchPanelLookups),
     nullptr},
    {gVertexShaderColorNoLit, gFragmentShaderColorNoLitAlphaDesatModulate, LOOKUPS(kUnlitLookups),
     kCheckDefault},
    {gVertexShaderPerVertexAlphaLight, gFragmentShaderPerVertexAlphaLight,
     LOOKUPS(kLightingLookups), kCheckPhong},
    {gVertexShaderPerVertex, gFragmentShaderQuadPanel, LOOKUPS(kQuadPanelLookups), nullptr},
    {gVertexShaderPerVertexNoColor, gFragmentShaderPerVertexNoColor, LOOKUPS(kLightingLookups),
     kCheckPhong},
    {gVertexShaderPerVertex, gFragmentShaderSpecMaskPerVertex, LOOKUPS(kEnvMapLightingLookups),
     kCheckPhong},
};

#undef LOOKUPS

static_assert(std::size(kBuiltInShaders) == SPECMASKPERVERTEX + 1,
              "one entry per built-in type, in type order");

}  // namespace

const BuiltInShader* builtInShader(int shaderType) {
    if (shaderType < 0 || shaderType >= static_cast<int>(std::size(kBuiltInShaders))) {
        return nullptr;
    }
    return &kBuiltInShaders[shaderType];
}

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
    }
    return "";
}

bool isBuiltInAttribute(BuiltInInput input) {
    switch (input) {
        case I::Position:
        case I::Normals:
        case I::Colors:
        case I::Texture0:
        case I::Texture1:
        case I::Texture2: return true;
        default: return false;
    }
}
