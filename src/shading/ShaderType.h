// The vocabulary shared by shader states, the geometry and the uniform feeding: which program
// a built-in state is made of, and which inputs a custom state's sources declare.
#pragma once

#include <cstdint>

// Values 0 to 20 name a pair of texts of the shader library; 21 to 25 are unassigned and, like
// every value outside 0..27, have no texts and are never built. 27 is the library's own
// addition, past CUSTOM: PHONG for meshes with bone batches.
enum ShaderType : int32_t {
    DEFAULT = 0,
    NOLITNOTEXTURE = 1,
    PHONG = 2,
    ENVMAP = 3,
    PHONGSPECMASK = 4,
    PHONGATTEN = 5,
    NOLITNOMAT = 6,
    PERVERTEX = 7,
    COMPOSITWIDGET = 8,
    ALPHADESAT = 9,
    NOLITADD = 10,
    NINEPATCH = 11,
    NINEPATCHVERTEXLIGHT = 12,
    NINEPATCHNOTEXTURE = 13,
    COMPOSITWIDGETMASK = 14,
    NINEPATCHPANEL = 15,
    ALPHADESATMODULATE = 16,
    PERVERTEXALPHALIGHT = 17,
    QUADPANEL = 18,
    PERVERTEXNOCOLOR = 19,
    SPECMASKPERVERTEX = 20,
    CUSTOM = 26,
    PHONG_SKINNED = 27,
};

// Capability bits of a custom state: each bit promises that the sources declare the a_/u_
// inputs named beside it, so that the build looks them up and the draw feeds them. Bits 16 to
// 31 carry nothing.
enum CustomShaderFlag : uint32_t {
    CUSTOM_NORMALS = 0x1,          // a_Normals
    CUSTOM_COLORS = 0x2,           // a_Colors
    CUSTOM_BINORMALS = 0x4,        // a_Binormals
    CUSTOM_TANGENTS = 0x8,         // a_Tangents
    CUSTOM_TEXCOORDS = 0x10,       // a_TexCoords
    CUSTOM_TEXTURE0 = 0x20,        // u_TextureSampler0, u_Tile0
    CUSTOM_TEXTURE1 = 0x40,        // u_TextureSampler1, u_ShadowOffset, u_Tile
    CUSTOM_TEXTURE2 = 0x80,        // u_TextureSampler2, u_Tile
    CUSTOM_TEXTURE3 = 0x100,       // u_TextureSampler3, u_PlastoOffset
    CUSTOM_MV_MATRIX = 0x200,      // u_MVMatrix
    CUSTOM_MVIT_MATRIX = 0x400,    // u_MVITMatrix
    CUSTOM_UV_MATRIX = 0x800,      // u_UVMatrix
    CUSTOM_MATERIAL = 0x1000,      // u_AmbientColor, u_DiffuseColor, u_SpecularColor, u_Shininess
    CUSTOM_LIGHTING = 0x2000,      // u_SceneAmbientColor and four lights' uniforms
    CUSTOM_EYE_POSITION = 0x4000,  // u_EyePosition
    CUSTOM_BONES = 0x8000,         // u_inBoneIndex, u_inBoneWeights, u_BoneCount,
                                   // u_BoneMatrixArray (+ u_BoneMatrixArrayIT with lighting)
};
