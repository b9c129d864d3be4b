// What each capability flag of a custom shader state promises: the a_/u_ inputs its build looks
// up and the step that feeds them at each draw. The build (ShaderState::mapCustomShaderAttributes)
// and the draw (ShaderState::setCustomShaderConstants) both walk this one table, so that a flag
// cannot be looked up under one name and fed under another.
//
// a_Position and u_MVPMatrix belong to no flag: every custom build looks them up.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <iterator>

#include "shading/ShaderState.h"
#include "shading/ShaderType.h"

// The per-draw step of a flag; None for flags whose inputs are vertex streams (the geometry
// feeds them) or are fed by another flag's step.
enum class CustomFeed : uint8_t {
    None,
    Texture0,     // applyTextureData
    Texture1,     // applyTexture1Data
    Texture2,     // applyTexture2Data
    Texture3,     // applyTexture3Data
    ModelView,    // u_MVMatrix, and u_MVITMatrix when CUSTOM_MVIT_MATRIX is set too
    Material,     // applyMaterialData
    EyePosition,  // the camera's position in world space
    Lights,       // applyLightData
};

struct CustomInput {
    const char* name;
    bool isAttribute;
    GLint ProgramLocations::*location;
    // Looked up only when these flags are set as well; 0 for none.
    uint32_t alsoNeeds;
};

struct CustomCapability {
    CustomShaderFlag flag;
    const CustomInput* inputs;
    int inputCount;
    // The four lights' uniforms as well, named with ShaderState::getUniformsForLight.
    bool lightDefs;
    CustomFeed feed;
};

namespace custom_inputs {
using L = ProgramLocations;
inline constexpr CustomInput kNormals[] = {{"a_Normals", true, &L::normalLoc, 0}};
inline constexpr CustomInput kColors[] = {{"a_Colors", true, &L::colorLoc, 0}};
inline constexpr CustomInput kBinormals[] = {{"a_Binormals", true, &L::binormalLoc, 0}};
inline constexpr CustomInput kTangents[] = {{"a_Tangents", true, &L::tangentLoc, 0}};
inline constexpr CustomInput kTexCoords[] = {{"a_TexCoords", true, &L::texCoord0Loc, 0}};
inline constexpr CustomInput kTexture0[] = {{"u_TextureSampler0", false, &L::sampler0Loc, 0},
                                            {"u_Tile0", false, &L::tile0Loc, 0}};
inline constexpr CustomInput kTexture1[] = {{"u_TextureSampler1", false, &L::sampler1Loc, 0},
                                            {"u_ShadowOffset", false, &L::shadowOffsetLoc, 0},
                                            {"u_Tile", false, &L::tileLoc, 0}};
inline constexpr CustomInput kTexture2[] = {{"u_TextureSampler2", false, &L::sampler2Loc, 0},
                                            {"u_Tile", false, &L::tileLoc, 0}};
inline constexpr CustomInput kTexture3[] = {{"u_TextureSampler3", false, &L::sampler3Loc, 0},
                                            {"u_PlastoOffset", false, &L::plastoOffsetLoc, 0}};
inline constexpr CustomInput kMvMatrix[] = {{"u_MVMatrix", false, &L::mvMatrixLoc, 0}};
inline constexpr CustomInput kMvitMatrix[] = {{"u_MVITMatrix", false, &L::mvitMatrixLoc, 0}};
inline constexpr CustomInput kUvMatrix[] = {{"u_UVMatrix", false, &L::uvMatrixLoc, 0}};
inline constexpr CustomInput kMaterial[] = {{"u_AmbientColor", false, &L::ambientColorLoc, 0},
                                            {"u_DiffuseColor", false, &L::diffuseColorLoc, 0},
                                            {"u_SpecularColor", false, &L::specularColorLoc, 0},
                                            {"u_Shininess", false, &L::shininessLoc, 0}};
inline constexpr CustomInput kEyePosition[] = {{"u_EyePosition", false, &L::eyePositionLoc, 0}};
inline constexpr CustomInput kLighting[] = {
    {"u_SceneAmbientColor", false, &L::sceneAmbientColorLoc, 0}};
// The bone indices and weights are attributes under u_ names: the contract's names, kept.
inline constexpr CustomInput kBones[] = {
    {"u_inBoneIndex", true, &L::boneIndexLoc, 0},
    {"u_inBoneWeights", true, &L::boneWeightsLoc, 0},
    {"u_BoneCount", false, &L::boneCountLoc, 0},
    {"u_BoneMatrixArray", false, &L::boneMatrixArrayLoc, 0},
    {"u_BoneMatrixArrayIT", false, &L::boneMatrixArrayITLoc, CUSTOM_LIGHTING}};
}  // namespace custom_inputs

#define NR_CUSTOM_INPUTS(list) custom_inputs::list, static_cast<int>(std::size(custom_inputs::list))

// One row per flag, in the order the draw feeds them: where two steps write the same uniform
// (u_UVMatrix by textures 0 and 2, u_Tile by textures 1 and 2) the later one wins.
inline constexpr CustomCapability kCustomCapabilities[] = {
    {CUSTOM_NORMALS, NR_CUSTOM_INPUTS(kNormals), false, CustomFeed::None},
    {CUSTOM_COLORS, NR_CUSTOM_INPUTS(kColors), false, CustomFeed::None},
    {CUSTOM_BINORMALS, NR_CUSTOM_INPUTS(kBinormals), false, CustomFeed::None},
    {CUSTOM_TANGENTS, NR_CUSTOM_INPUTS(kTangents), false, CustomFeed::None},
    {CUSTOM_TEXCOORDS, NR_CUSTOM_INPUTS(kTexCoords), false, CustomFeed::None},
    {CUSTOM_TEXTURE0, NR_CUSTOM_INPUTS(kTexture0), false, CustomFeed::Texture0},
    {CUSTOM_TEXTURE1, NR_CUSTOM_INPUTS(kTexture1), false, CustomFeed::Texture1},
    {CUSTOM_TEXTURE2, NR_CUSTOM_INPUTS(kTexture2), false, CustomFeed::Texture2},
    {CUSTOM_TEXTURE3, NR_CUSTOM_INPUTS(kTexture3), false, CustomFeed::Texture3},
    {CUSTOM_MV_MATRIX, NR_CUSTOM_INPUTS(kMvMatrix), false, CustomFeed::ModelView},
    // The normal matrix is derived from the model-view one, so it is sent only with it.
    {CUSTOM_MVIT_MATRIX, NR_CUSTOM_INPUTS(kMvitMatrix), false, CustomFeed::None},
    // Sent by the texture steps, from the texture of unit 0 or 2.
    {CUSTOM_UV_MATRIX, NR_CUSTOM_INPUTS(kUvMatrix), false, CustomFeed::None},
    {CUSTOM_MATERIAL, NR_CUSTOM_INPUTS(kMaterial), false, CustomFeed::Material},
    {CUSTOM_EYE_POSITION, NR_CUSTOM_INPUTS(kEyePosition), false, CustomFeed::EyePosition},
    {CUSTOM_LIGHTING, NR_CUSTOM_INPUTS(kLighting), true, CustomFeed::Lights},
    // Sent by the skinned draw, per batch.
    {CUSTOM_BONES, NR_CUSTOM_INPUTS(kBones), false, CustomFeed::None},
};

#undef NR_CUSTOM_INPUTS

namespace custom_inputs {
// Each of the 16 bits has exactly one row, and no row names a bit past them.
constexpr bool everyFlagOnce() {
    uint32_t seen = 0;
    for (const CustomCapability& row : kCustomCapabilities) {
        const uint32_t bit = row.flag;
        if (bit == 0 || (bit & (bit - 1)) != 0 || bit > CUSTOM_BONES || (seen & bit) != 0) {
            return false;
        }
        seen |= bit;
    }
    return seen == (CUSTOM_BONES << 1) - 1;
}
static_assert(everyFlagOnce(), "one row per capability flag");
}  // namespace custom_inputs
