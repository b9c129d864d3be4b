// The built-in shader library: the fixed GLSL ES 1.00 texts that built-in shader states are made
// of, and for each ShaderType the pair of texts it builds, the names it looks up afterwards and
// the steps that feed its uniforms at each draw.
//
// The texts are constant for the life of the process and the program-binary cache is keyed on
// their exact characters: editing one invalidates every cache file written from it (the next
// build notices the checksum, deletes the file and writes a new one). Nothing here touches GL.
#pragma once

#include <cstdint>

// The inputs a built-in text may declare, by the plain name it declares them under. Each maps
// to one location field of ShaderState; the two light names fill the first light's entry.
enum class BuiltInInput : uint8_t {
    Position,     // g_Position (attribute)
    Normals,      // g_Normals (attribute)
    Colors,       // g_Colors (attribute)
    Texture0,     // g_Texture0 (attribute)
    Texture1,     // g_Texture1 (attribute)
    Texture2,     // g_Texture2 (attribute)
    BaseTexture,  // sampler of texture unit 0
    EnvMap,       // sampler of texture unit 1
    MaskMap,      // sampler of texture unit 2
    Plasto,       // sampler of texture unit 3
    MVPMatrix,
    MMatrix,
    MVMatrix,
    MVITMatrix,
    EyePosition,
    EyePosModel,
    Shininess,  // cShininess
    UVMatrix,
    Tile,
    Tile1,
    ShadowOff,
    PlastoOffset,
    AmbientColor,  // ambientColor
    Material,
    LightPosition,
    LightColor,
    BoneIndices,        // g_BoneIndices (attribute)
    BoneWeights,        // g_BoneWeights (attribute)
    BoneCount,          // influences per vertex, 0 for a draw without palettes
    BoneMatrixArray,    // the batch's palette
    BoneMatrixArrayIT,  // its normal matrices
    WorldInverse,       // the shape's inverse world matrix
};

const char* builtInInputName(BuiltInInput input);
bool isBuiltInAttribute(BuiltInInput input);

// One step of a built-in type's per-draw feeding; each is one of ShaderState's apply*Data calls.
enum class FeedStep : uint8_t {
    Texture0,   // applyTextureData
    Texture1,   // applyTexture1Data
    Texture2,   // applyTexture2Data
    Texture3,   // applyTexture3Data
    Material,   // applyMaterialData
    Lights,     // applyLightData
    ModelView,  // applyModelViewData
    EnvMap,     // applyEnvMapData
    Skinning,   // applySkinningData
};

// What a type feeds at each draw after the geometry sent the MVP matrix: the steps in the order
// they run (a later step overwrites a uniform an earlier one shares with it), then a raising GL
// error check under checkTag unless that is null.
struct FeedRecipe {
    const FeedStep* steps;
    int stepCount;
    const char* checkTag;
};

// What a built-in type is built from, what its build looks up beyond the names every built-in
// program is asked for (g_Position, g_Texture0, g_Normals, g_Colors, MVPMatrix, Tile1), and what
// each draw feeds it.
struct BuiltInShader {
    int type;  // the ShaderType of the row, checked against its place at compile time
    const char* vertexSource;
    const char* fragmentSource;
    const BuiltInInput* lookups;
    int lookupCount;
    // Label of the raising GL error check after the lookups; null when the type has none.
    const char* checkTag;
    FeedRecipe feeding;
};

// The entry of a type 0..kLastBuiltInShader or of one added past CUSTOM; null for CUSTOM (its
// texts are the state's own) and for every value without texts.
const BuiltInShader* builtInShader(int shaderType);

// Bones a PHONG_SKINNED palette holds: the batch size the model import and pod-convert make.
constexpr int kSkinnedPaletteBones = 8;

// The vertex texts.
extern const char gVertexShaderColorNoLit[];
extern const char gVertexShaderColorNoLitNoTexture[];
extern const char gVertexShaderColorNoLitNoMat[];
extern const char gVertexShaderPhong[];
extern const char gVertexShaderPerVertex[];
extern const char gVertexShaderPerVertexAlphaLight[];
extern const char gVertexShaderPerVertexNoColor[];
extern const char gVertexShaderCompositPerVertex[];
extern const char gVertexShaderCompositPerVertexMask[];
extern const char gVertexShaderNinePatchDefault[];
extern const char gVertexShaderNinePatchPanel[];
extern const char gVertexNinePatchNoTexture[];
extern const char gVertexShaderSphereMap[];
extern const char gVertexShaderPhongSkinned[];

// The fragment texts.
extern const char gFragmentShaderColorNoLit[];
extern const char gFragmentShaderColorNoLitAlphaDesat[];
extern const char gFragmentShaderColorNoLitAlphaDesatModulate[];
extern const char gFragmentShaderColorNoLitAdd[];
extern const char gFragmentShaderColorNoLitNoMaterial[];
extern const char gFragmentShaderColorNoLitNoTexture[];
extern const char gFragmentShaderNinePatchDefault[];
extern const char gFragmentNinePatchNoTexture[];
extern const char gFragmentShaderPhong[];
extern const char gFragmentShaderPhongSpecMask[];
extern const char gFragmentShaderPPAtten[];
extern const char gFragmentShaderPerVertex[];
extern const char gFragmentShaderPerVertexNoColor[];
extern const char gFragmentShaderSpecMaskPerVertex[];
extern const char gFragmentShaderPerVertexAlphaLight[];
extern const char gFragmentShaderQuadPanel[];
extern const char gFragmentShaderCompositPerVertexDropShadow[];
extern const char gFragmentShaderCompositPerVertexDropShadowMask[];
extern const char gFragmentShaderCompositPerVertexLighting[];
extern const char gFragmentShaderNinePatchPanel[];
extern const char gFragmentShaderSphereMap[];
