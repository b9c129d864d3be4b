/*
 * Answers size questions about channel types, sets the starting values of materials and meshes,
 * and releases a whole scene. The size queries share one table lookup in which an unknown type
 * code reads as zero, so a caller gets size 0 and not an error. Releasing walks from the scene to
 * its entries and frees what each one holds before the array it sits in. Memory goes back through
 * free, so it must come from the malloc family.
 */
#include "pod/PodSceneData.h"

#include <cstdlib>
#include <cstring>

namespace {

struct TypeInfo {
    unsigned char size;
    unsigned char components;
};

// Indexed by type code; entry 0 stands for every code outside 1..16.
constexpr TypeInfo kTypes[POD_TYPE_LAST + 1] = {
    {0, 0},                                  // none
    {4, 1}, {4, 1}, {2, 1},                  // 1..3
    {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 3},  // 4..8: packed in one word
    {4, 1}, {1, 1}, {2, 1}, {2, 1},          // 9..12
    {1, 1}, {1, 1}, {1, 1}, {2, 1},          // 13..16
};

// The code is unsigned, so one upper bound is enough: 16 reads the last entry and 17 falls back to
// entry 0.
const TypeInfo& typeInfo(unsigned int type) {
    return type <= POD_TYPE_LAST ? kTypes[type] : kTypes[0];
}

constexpr unsigned int kGlOne = 1;
constexpr unsigned int kGlZero = 0;
constexpr unsigned int kGlFuncAdd = 0x8006;

// With ownsData false the pointer is really a byte offset, such as 12, and must not reach free.
void freeChannel(PodChannel& c, bool ownsData) {
    if (ownsData) std::free(c.data);
    c.data = nullptr;
}

void freeMesh(PodMeshData& mesh) {
    // The vertex channels of an interleaved mesh carry offsets, not memory; the reader never
    // lets a mesh hold both (see PodReader).
    const bool ownVertexData = mesh.interleaved == nullptr;
    freeChannel(mesh.faces, true);
    freeChannel(mesh.positions, ownVertexData);
    freeChannel(mesh.normals, ownVertexData);
    freeChannel(mesh.tangents, ownVertexData);
    freeChannel(mesh.binormals, ownVertexData);
    freeChannel(mesh.colors, ownVertexData);
    freeChannel(mesh.boneIndices, ownVertexData);
    freeChannel(mesh.boneWeights, ownVertexData);
    // The set count alone does not prove that the array exists. The entries are released before
    // the array that holds them.
    if (mesh.uvs != nullptr) {
        for (unsigned int i = 0; i < mesh.numUvSets; ++i) freeChannel(mesh.uvs[i], ownVertexData);
    }
    std::free(mesh.uvs);
    std::free(mesh.stripLengths);
    std::free(mesh.interleaved);
    std::free(mesh.batchBones);
    std::free(mesh.batchBoneCounts);
    std::free(mesh.batchOffsets);
}

void freeNode(PodNodeData& node) {
    std::free(node.name);
    std::free(node.positionIndex);
    std::free(node.position);
    std::free(node.rotationIndex);
    std::free(node.rotation);
    std::free(node.scaleIndex);
    std::free(node.scale);
    std::free(node.matrixIndex);
    std::free(node.matrix);
}

}  // namespace

unsigned int podDataTypeSize(unsigned int type) {
    return typeInfo(type).size;
}

unsigned int podDataTypeComponentCount(unsigned int type) {
    return typeInfo(type).components;
}

unsigned int podDataStride(const PodChannel& channel) {
    return podDataTypeSize(channel.type) * channel.n;
}

// A strip of t triangles takes t + 2 indices: strips of 3 and 5 triangles give 5 + 7 = 12, as does
// a plain list of 4 faces. Strips counted without their lengths are treated as a list.
unsigned int podCountIndices(const PodMeshData& mesh) {
    if (mesh.numStrips == 0 || mesh.stripLengths == nullptr) return mesh.numFaces * 3;
    unsigned int count = 0;
    for (unsigned int s = 0; s < mesh.numStrips; ++s) count += mesh.stripLengths[s] + 2;
    return count;
}

void podInitMaterial(PodMaterialData& m) {
    std::memset(&m, 0, sizeof m);
    // Zero is a valid texture index, so the memset alone would point each slot at the first
    // texture.
    m.diffuseTexture = m.ambientTexture = m.specularColorTexture = m.specularLevelTexture = -1;
    m.bumpTexture = m.emissiveTexture = m.glossinessTexture = m.opacityTexture = -1;
    m.reflectionTexture = m.refractionTexture = -1;
    m.blendSrcRgb = m.blendSrcAlpha = kGlOne;
    m.blendDstRgb = m.blendDstAlpha = kGlZero;
    m.blendOpRgb = m.blendOpAlpha = kGlFuncAdd;
}

void podInitMesh(PodMeshData& mesh) {
    std::memset(&mesh, 0, sizeof mesh);
    // Elements 0, 5, 10 and 15 are the diagonal of the 4x4 matrix.
    for (int i = 0; i < 4; ++i) mesh.unpackMatrix[5 * i] = 1.0f;
}

void podFreeScene(PodSceneData& scene) {
    if (scene.cameras != nullptr) {
        for (unsigned int i = 0; i < scene.numCameras; ++i) std::free(scene.cameras[i].fovKeys);
    }
    if (scene.meshes != nullptr) {
        for (unsigned int i = 0; i < scene.numMeshes; ++i) freeMesh(scene.meshes[i]);
    }
    if (scene.nodes != nullptr) {
        for (unsigned int i = 0; i < scene.numNodes; ++i) freeNode(scene.nodes[i]);
    }
    if (scene.textures != nullptr) {
        for (unsigned int i = 0; i < scene.numTextures; ++i) std::free(scene.textures[i].fileName);
    }
    if (scene.materials != nullptr) {
        for (unsigned int i = 0; i < scene.numMaterials; ++i) {
            std::free(scene.materials[i].name);
            std::free(scene.materials[i].effectFile);
            std::free(scene.materials[i].effectName);
        }
    }
    std::free(scene.cameras);
    std::free(scene.lights);
    std::free(scene.meshes);
    std::free(scene.nodes);
    std::free(scene.textures);
    std::free(scene.materials);
    // Clears the now dangling pointers and the counts, so that a second call finds nothing to
    // free.
    std::memset(&scene, 0, sizeof scene);
}
