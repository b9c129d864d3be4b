// The plain structures a POD model file is read into. PodModel (PodModel.h) holds one
// PodSceneData; its reader fills it and its destructor frees every array in it.
//
// Conventions that hold for every structure here:
// - Every array belongs to the scene that holds it and is allocated with calloc/malloc, so
//   whoever fills a scene by hand (tests, tools) must allocate the same way and leave the
//   freeing to podFreeScene() or to PodModel.
// - Indices are 32-bit signed and -1 means "none"; counts are 32-bit unsigned.
// - A field whose block a file does not give is 0 or null, except the material defaults
//   (podInitMaterial) and a mesh's unpack matrix (identity).
// - After a successful read every count, index, offset and stride that the library
//   dereferences has been checked against the data it refers to; see PodModel.h.
#pragma once

#include <cstddef>
#include <cstdint>

// Type codes of PodChannel::type. Only codes 1..16 exist; anything else has size 0.
enum PodDataType : unsigned int {
    POD_TYPE_NONE = 0,
    POD_TYPE_FLOAT = 1,
    POD_TYPE_INT = 2,             // 32-bit integer; index data maps to GL_UNSIGNED_INT
    POD_TYPE_UNSIGNED_SHORT = 3,  // index data maps to GL_UNSIGNED_SHORT
    POD_TYPE_PACKED_4_A = 4,      // codes 4..7: four one-byte components in one 32-bit word
    POD_TYPE_PACKED_4_B = 5,
    POD_TYPE_PACKED_4_C = 6,
    POD_TYPE_PACKED_4_D = 7,
    POD_TYPE_PACKED_3 = 8,  // three components in one 32-bit word
    POD_TYPE_FIXED = 9,
    POD_TYPE_UNSIGNED_BYTE = 10,
    POD_TYPE_SHORT = 11,
    POD_TYPE_SHORT_NORM = 12,
    POD_TYPE_BYTE = 13,
    POD_TYPE_BYTE_NORM = 14,
    POD_TYPE_UNSIGNED_BYTE_NORM = 15,
    POD_TYPE_UNSIGNED_SHORT_NORM = 16,
    POD_TYPE_LAST = 16,
};

// One vertex channel or the index data of a mesh.
struct PodChannel {
    unsigned int type;    // PodDataType code
    unsigned int n;       // components per element; 0 = the channel is absent
    unsigned int stride;  // bytes from one element to the next
    // The channel's own bytes (owned by the scene), or, for a vertex channel of a mesh with
    // interleaved data, the byte offset of the channel inside one vertex carried in the
    // pointer (read it with podChannelOffset). Index data is always its own bytes.
    unsigned char* data;
};

// Bits of PodNodeData::animationFlags.
enum PodAnimationFlag : unsigned int {
    POD_ANIM_POSITION = 1u,
    POD_ANIM_ROTATION = 2u,
    POD_ANIM_SCALE = 4u,
    POD_ANIM_MATRIX = 8u,
};

// Key sizes in floats of the four node channels.
constexpr unsigned int kPodPositionKeySize = 3;
constexpr unsigned int kPodRotationKeySize = 4;  // quaternion x, y, z, w
constexpr unsigned int kPodScaleKeySize = 7;     // x, y, z used; the other four carried along
constexpr unsigned int kPodMatrixKeySize = 16;

// Node order of a scene: mesh nodes first, then one node per light, then one per camera, then
// everything else (groups, bones, dummies).
struct PodNodeData {
    int index;  // mesh index of a mesh node; light or camera index of a light or camera node
    char* name;
    int materialIndex;  // -1 for none; handed on as stored (may exceed the material count)
    int parentIndex;    // -1 for a root
    unsigned int animationFlags;  // PodAnimationFlag bits

    // Each channel: key k starts at keys + index[k] when the index array is present, else at
    // keys + k * key size. A channel whose flag bit is clear holds one key (its static value).
    int* positionIndex;
    float* position;
    int* rotationIndex;
    float* rotation;
    int* scaleIndex;
    float* scale;
    int* matrixIndex;
    float* matrix;
};

struct PodMeshData {
    unsigned int numVertices;
    unsigned int numFaces;  // triangles
    unsigned int numUvSets;
    PodChannel faces;            // index data; data null for a mesh drawn without indices
    unsigned int* stripLengths;  // triangles of each strip
    unsigned int numStrips;      // 0 for an indexed triangle list
    PodChannel positions;        // positions.stride is the size of one interleaved vertex
    PodChannel normals;
    PodChannel tangents;
    PodChannel binormals;
    PodChannel* uvs;  // numUvSets entries
    PodChannel colors;
    PodChannel boneIndices;
    PodChannel boneWeights;
    unsigned char* interleaved;  // interleaved vertex bytes, or null

    // Bone batches: batch b uses the bones batchBones[b * maxBonesPerBatch + k] for
    // k < batchBoneCounts[b] (node indices) and the triangles from batchOffsets[b] up to the
    // next batch's offset (or numFaces).
    int* batchBones;
    int* batchBoneCounts;
    int* batchOffsets;
    int maxBonesPerBatch;
    int numBatches;

    unsigned int reserved;  // never set by the reader; always 0
    float unpackMatrix[16];
};

struct PodCameraData {
    int targetIndex;
    float fov;  // radians
    float farPlane;
    float nearPlane;
    float* fovKeys;  // optional, one per frame
};

struct PodLightData {
    int targetIndex;  // handed on as stored
    float color[3];
    unsigned int type;  // 0 point, 1 directional, 2 spot
    float constantAttenuation;
    float linearAttenuation;
    float quadraticAttenuation;
    float falloffAngle;
    float falloffExponent;
};

struct PodTextureData {
    char* fileName;
};

struct PodMaterialData {
    char* name;
    // Texture indices are handed on as stored; -1 for none.
    int diffuseTexture;
    int ambientTexture;
    int specularColorTexture;
    int specularLevelTexture;
    int bumpTexture;
    int emissiveTexture;
    int glossinessTexture;
    int opacityTexture;
    int reflectionTexture;
    int refractionTexture;
    float opacity;
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float shininess;
    char* effectFile;
    char* effectName;
    // GL enumerants as stored in the file.
    unsigned int blendSrcRgb;
    unsigned int blendSrcAlpha;
    unsigned int blendDstRgb;
    unsigned int blendDstAlpha;
    unsigned int blendOpRgb;
    unsigned int blendOpAlpha;
    float blendColor[4];
    float blendFactor[4];
    unsigned int flags;  // 1: blending enabled
};

// Bit of PodSceneData::flags.
constexpr unsigned int kPodSceneFixedPoint = 1u;

struct PodSceneData {
    float backgroundColor[3];
    float ambientColor[3];
    unsigned int numCameras;
    PodCameraData* cameras;
    unsigned int numLights;
    PodLightData* lights;
    unsigned int numMeshes;
    PodMeshData* meshes;
    unsigned int numNodes;
    unsigned int numMeshNodes;
    PodNodeData* nodes;
    unsigned int numTextures;
    PodTextureData* textures;
    unsigned int numMaterials;
    PodMaterialData* materials;
    unsigned int numFrames;  // 0 = not animated
    unsigned int flags;      // kPodSceneFixedPoint: real values stored as 16.16 fixed point
};

// Bytes of one element of the type, and components packed into that element; 0 for codes
// outside 1..16.
unsigned int podDataTypeSize(unsigned int type);
unsigned int podDataTypeComponentCount(unsigned int type);
// Type size x the channel's component count; 0 for a code outside 1..16.
unsigned int podDataStride(const PodChannel& channel);
// The byte offset of a vertex channel of an interleaved mesh.
inline uintptr_t podChannelOffset(const PodChannel& channel) {
    return reinterpret_cast<uintptr_t>(channel.data);
}
// Sum over strips of (strip length + 2) with strips, else numFaces * 3.
unsigned int podCountIndices(const PodMeshData& mesh);

// Material before its block is read: texture indices -1, blend source 1 (GL_ONE),
// destination 0 (GL_ZERO), operation 0x8006 (GL_FUNC_ADD), everything else 0 / null.
void podInitMaterial(PodMaterialData& material);
// Mesh before its block is read: zero, unpack matrix identity.
void podInitMesh(PodMeshData& mesh);
// Frees every array the scene holds and zeroes it.
void podFreeScene(PodSceneData& scene);
