/*
 * Builds small, fixed pieces of POD scenes in code: a skinned interleaved mesh, a strip mesh,
 * matrix keys, a blended material and scene colours. The mesh builders and makeSkinMaterial run
 * podInitMesh or podInitMaterial on the caller's struct before filling it, so a caller's own
 * changes belong after the call. Arrays come from carray and bytesOf, which copy into memory that
 * has passed through checked(), so the builders test no pointer themselves. No state is kept
 * between calls.
 */
#include "PodBuilders.h"

#include <cstdio>

namespace podbuild {

// Hands the pointer back so that it can wrap the allocating call in one expression; null never
// reaches the caller.
void* checked(void* allocation) {
    if (allocation == nullptr) {
        std::fprintf(stderr, "POD scene builder: out of memory\n");
        std::exit(1);
    }
    return allocation;
}

char* cstring(const char* s) {
    // The + 1 takes the terminating zero along: "skin" becomes 5 bytes.
    return carray(std::vector<char>(s, s + std::strlen(s) + 1));
}

unsigned char* offset(uintptr_t bytes) {
    // The result is a number dressed as a pointer and must not be dereferenced; it means something
    // only next to the mesh's interleaved block.
    return reinterpret_cast<unsigned char*>(bytes);
}

void setSceneColors(PodSceneData& scene) {
    const float background[3] = {0.25f, 0.5f, 0.75f};
    const float ambient[3] = {0.125f, 0.0625f, 1.0f};
    std::memcpy(scene.backgroundColor, background, sizeof background);
    std::memcpy(scene.ambientColor, ambient, sizeof ambient);
}

void makeSkinnedMesh(PodMeshData& m, int bone0, int bone1, int bone2) {
    constexpr unsigned int kVertexBytes = 44;
    podInitMesh(m);
    m.numVertices = 6;
    m.numFaces = 4;
    m.numUvSets = 1;
    m.unpackMatrix[0] = 2.0f;
    m.unpackMatrix[12] = 0.5f;
    std::vector<unsigned char> bytes(6 * kVertexBytes);
    for (unsigned int v = 0; v < 6; ++v) {
        unsigned char* p = bytes.data() + v * kVertexBytes;
        const float fv = float(v);
        // Position, normal and uv fill bytes 0 to 31, so the bone indices start at 32 and the
        // weights at 36, ending at 44, the stride. Vertex 2 gets position (2, 1, -2) and uv (0.25,
        // 0.75).
        const float attributes[8] = {fv, fv * 0.5f, -fv, 0.0f, 0.0f, 1.0f, fv / 8, 1 - fv / 8};
        std::memcpy(p, attributes, sizeof attributes);
        const unsigned char bones[4] = {0, 1, 2, 0};
        std::memcpy(p + 32, bones, 4);
        // Two weights against four indices: the last two index bytes have no weight, so index 2
        // does no harm in the first batch, which has two bones.
        const float weights[2] = {0.75f, 0.25f};
        std::memcpy(p + 36, weights, 8);
    }
    m.interleaved = carray(bytes);
    m.positions = {POD_TYPE_FLOAT, 3, kVertexBytes, offset(0)};
    m.normals = {POD_TYPE_FLOAT, 3, kVertexBytes, offset(12)};
    m.uvs = carray<PodChannel>({{POD_TYPE_FLOAT, 2, kVertexBytes, offset(24)}});
    m.boneIndices = {POD_TYPE_UNSIGNED_BYTE, 4, kVertexBytes, offset(32)};
    m.boneWeights = {POD_TYPE_FLOAT, 2, kVertexBytes, offset(36)};
    m.faces = {POD_TYPE_UNSIGNED_SHORT, 1, 2,
               bytesOf<uint16_t>({0, 1, 2, 2, 1, 3, 3, 4, 5, 5, 4, 0})};
    m.numBatches = 2;
    m.maxBonesPerBatch = 3;
    // Each batch takes maxBonesPerBatch slots, used or not: the first fills 2 of its 3 and is
    // padded with 0, so the second starts at slot 3.
    m.batchBones = carray<int>({bone0, bone1, 0, bone0, bone1, bone2});
    m.batchBoneCounts = carray<int>({2, 3});
    m.batchOffsets = carray<int>({0, 2});
}

void makeStripTopology(PodMeshData& m) {
    podInitMesh(m);
    m.numVertices = 5;
    m.numFaces = 3;
    m.numStrips = 2;
    m.stripLengths = carray<unsigned int>({2, 1});
    // A strip of n triangles takes n + 2 indices: 4 for the first and 3 for the second, 7
    // together.
    m.faces = {POD_TYPE_INT, 1, 4, bytesOf<uint32_t>({0, 1, 2, 3, 2, 3, 4})};
}

void makeStripMesh(PodMeshData& m) {
    makeStripTopology(m);
    std::vector<float> positions, normals, tangents, binormals, uv0;
    for (int v = 0; v < 5; ++v) {
        positions.insert(positions.end(), {float(v), float(v * v), 0.25f});
        normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
        tangents.insert(tangents.end(), {1.0f, 0.0f, 0.0f});
        binormals.insert(binormals.end(), {0.0f, 0.0f, float(v)});
        uv0.insert(uv0.end(), {float(v) / 4, 0.5f});
    }
    m.positions = {POD_TYPE_FLOAT, 3, 12, bytesOf(positions)};
    m.normals = {POD_TYPE_FLOAT, 3, 12, bytesOf(normals)};
    m.tangents = {POD_TYPE_FLOAT, 3, 12, bytesOf(tangents)};
    m.binormals = {POD_TYPE_FLOAT, 3, 12, bytesOf(binormals)};
    m.numUvSets = 2;
    m.uvs = carray<PodChannel>({{POD_TYPE_FLOAT, 2, 8, bytesOf(uv0)},
                                {POD_TYPE_UNSIGNED_SHORT_NORM, 2, 4,
                                 bytesOf<uint16_t>({1, 2, 3, 4, 5, 6, 7, 8, 9, 65535})}});
    m.colors = {POD_TYPE_PACKED_4_A, 1, 4,
                bytesOf<uint32_t>({0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u, 0u})};
}

std::vector<float> matrixKeys() {
    std::vector<float> keys(48, 0.0f);
    for (int d = 0; d < 4; ++d) {
        // Steps of 5 walk the diagonal of a 4x4 matrix: 0, 5, 10, 15. The last element stays 1 in
        // the scaling key too, so that it scales x, y and z alone.
        keys[5 * d] = 1.0f;
        keys[16 + 5 * d] = 1.0f;
        keys[32 + 5 * d] = d < 3 ? 2.0f : 1.0f;
    }
    keys[16 + 12] = 1.0f;
    keys[16 + 13] = 2.0f;
    return keys;
}

void makeSkinMaterial(PodMaterialData& m) {
    podInitMaterial(m);
    m.name = cstring("skin");
    m.diffuseTexture = 0;
    m.ambientTexture = 1;
    m.specularColorTexture = 0;
    m.specularLevelTexture = 1;
    m.bumpTexture = 1;
    m.emissiveTexture = 0;
    m.glossinessTexture = 1;
    m.opacityTexture = 0;
    m.reflectionTexture = 1;
    m.refractionTexture = 7;
    m.opacity = 0.5f;
    m.shininess = 16.0f;
    m.effectFile = cstring("skin.pfx");
    m.effectName = cstring("Skin");
    setAlphaBlending(m);
    // The first four floats are the colour and the last four the factor, 16 bytes each.
    const float blend[8] = {0.1f, 0.2f, 0.3f, 0.4f, 1.0f, 0.5f, 0.25f, 0.0f};
    std::memcpy(m.blendColor, blend, 16);
    std::memcpy(m.blendFactor, blend + 4, 16);
}

void setAlphaBlending(PodMaterialData& m) {
    m.blendSrcRgb = 0x302;  // GL_SRC_ALPHA
    m.blendSrcAlpha = 1;    // GL_ONE
    m.blendDstRgb = 0x303;  // GL_ONE_MINUS_SRC_ALPHA
    m.blendDstAlpha = 0x303;
    m.blendOpRgb = 0x8006;    // GL_FUNC_ADD
    m.blendOpAlpha = 0x800A;  // GL_FUNC_SUBTRACT
    m.flags = 1;
}

}  // namespace podbuild
