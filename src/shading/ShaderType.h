// The vocabulary shared by shader states, the geometry and the uniform feeding: which program
// a built-in state is made of, and which inputs a custom state's sources declare.
#pragma once

#include <cstdint>

// Values 0 to kLastBuiltInShader name a pair of texts of the shader library; the values between
// it and CUSTOM are unassigned and, like every value without a row in the library, have no texts
// and are never built. The values past CUSTOM are the library's own additions (PHONG_SKINNED:
// PHONG for meshes with bone batches).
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

// The last of the consecutive types from 0; the shader library checks its rows against it.
constexpr int kLastBuiltInShader = SPECMASKPERVERTEX;

// Capability bits of a custom state: each bit promises that the sources declare the a_/u_
// inputs that kCustomCapabilities (shading/CustomCapabilities.h) names for it, so that the build
// looks them up and the draw feeds them. Bits 16 to 31 carry nothing.
enum CustomShaderFlag : uint32_t {
    CUSTOM_NORMALS = 0x1,
    CUSTOM_COLORS = 0x2,
    CUSTOM_BINORMALS = 0x4,
    CUSTOM_TANGENTS = 0x8,
    CUSTOM_TEXCOORDS = 0x10,
    CUSTOM_TEXTURE0 = 0x20,
    CUSTOM_TEXTURE1 = 0x40,
    CUSTOM_TEXTURE2 = 0x80,
    CUSTOM_TEXTURE3 = 0x100,
    CUSTOM_MV_MATRIX = 0x200,
    CUSTOM_MVIT_MATRIX = 0x400,
    CUSTOM_UV_MATRIX = 0x800,
    CUSTOM_MATERIAL = 0x1000,
    CUSTOM_LIGHTING = 0x2000,
    CUSTOM_EYE_POSITION = 0x4000,
    CUSTOM_BONES = 0x8000,
};
