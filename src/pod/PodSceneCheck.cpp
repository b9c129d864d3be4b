/*
 * Compares what a scene's counts, flags and strides say will be read with the amounts noted in
 * PodReadExtents while reading, so that later code can index the arrays without testing bounds
 * again. podCheckScene goes through nodes, parent links, meshes and cameras and stops at the first
 * mismatch. podConvertFixedPoint and podFindBadBoneIndex rely on counts and offsets it has
 * verified, so it must have passed before either runs. podRepairBlend has no such need, as it
 * looks at the values of one material alone.
 */
#include "pod/PodSceneCheck.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "pod/PodLayout.h"

namespace {

// Borrowed view of one key array of a node, which lets the check and the conversion treat
// position, rotation, scale and matrix in one loop. keySize counts floats per key; index is null
// when the channel has no index array.
struct KeyChannelView {
    const float* keys;
    const int* index;
    unsigned int keySize;
    unsigned int flag;
};

// The slot number matters beyond this array: it also indexes indexEntries and keyFloats in the
// extents and is the bit position in defaultKeys.
void keyChannels(const PodNodeData& node, KeyChannelView (&out)[POD_KEYS_COUNT]) {
    out[POD_KEYS_POSITION] = {node.position, node.positionIndex, kPodPositionKeySize,
                              POD_ANIM_POSITION};
    out[POD_KEYS_ROTATION] = {node.rotation, node.rotationIndex, kPodRotationKeySize,
                              POD_ANIM_ROTATION};
    out[POD_KEYS_SCALE] = {node.scale, node.scaleIndex, kPodScaleKeySize, POD_ANIM_SCALE};
    out[POD_KEYS_MATRIX] = {node.matrix, node.matrixIndex, kPodMatrixKeySize, POD_ANIM_MATRIX};
}

bool checkNodeKeys(const PodNodeData& node, const PodNodeExtents& extents, unsigned int numFrames) {
    KeyChannelView channels[POD_KEYS_COUNT];
    keyChannels(node, channels);
    for (unsigned int c = 0; c < POD_KEYS_COUNT; ++c) {
        const KeyChannelView& ch = channels[c];
        // Without keys the channel is the identity and its index array is never read.
        if (ch.keys == nullptr) continue;
        const uint64_t keys = podKeysUsed((node.animationFlags & ch.flag) != 0, numFrames);
        if (ch.index != nullptr) {
            // The length is tested before the loop below reads the entries.
            if (extents.indexEntries[c] < keys) return false;
            for (uint64_t k = 0; k < keys; ++k) {
                if (ch.index[k] < 0) return false;
            }
        }
        // Comes last because the floats used depend on the index values, which by now are known to
        // exist and not to be negative.
        if (podKeyFloatsUsed(ch.index, ch.keySize, keys) > extents.keyFloats[c]) return false;
    }
    return true;
}

// Works in two passes: ranges first, because the walk uses parent indices as subscripts, then a
// search for cycles that marks each node at most twice and so stays linear in the node count.
bool checkParents(const PodSceneData& scene) {
    const unsigned int n = scene.numNodes;
    for (unsigned int i = 0; i < n; ++i) {
        const int p = scene.nodes[i].parentIndex;
        if (p < -1 || (p >= 0 && unsigned(p) >= n)) return false;
    }
    // 0 unvisited, 1 on the chain being walked, 2 known to reach a root.
    PodScratchArray<unsigned char> state;
    // Running out of memory fails the check, since the links could not be verified. An empty scene
    // needs no array.
    if (n > 0 && !state.allocate(n)) return false;
    for (unsigned int i = 0; i < n; ++i) {
        int j = int(i);
        // With parents {1, 2, -1} the walk from 0 marks all three nodes and ends at -1. With
        // parents {1, 0} it marks 0 and 1 and comes back to 0, still in state 1, which is a cycle.
        while (j >= 0 && state[j] == 0) {
            state[j] = 1;
            j = scene.nodes[j].parentIndex;
        }
        if (j >= 0 && state[j] == 1) return false;
        // The finished chain has to become 2 before the next start, or a later node joining it
        // would be taken for a cycle.
        for (j = int(i); j >= 0 && state[j] == 1; j = scene.nodes[j].parentIndex) state[j] = 2;
    }
    return true;
}

bool checkFaces(const PodMeshData& mesh, const PodMeshExtents& extents) {
    const PodChannel& faces = mesh.faces;
    if (faces.data == nullptr) return mesh.numBatches == 0;  // batches are drawn from indices
    const unsigned int typeSize = podDataTypeSize(faces.type);
    // Strips start at multiples of the stride: they must start on an index.
    if (typeSize == 0 || faces.stride % typeSize != 0) return false;
    const uint64_t bytes = podIndicesUsed(mesh) * podIndexUnit(faces);
    if (bytes > extents.faceBytes) return false;
    // Other index types are checked for size only; their values are not compared with the vertex
    // count.
    if (faces.type != POD_TYPE_UNSIGNED_SHORT && faces.type != POD_TYPE_INT) return true;
    // The reader noted the largest index of the whole block as it copied it: when that one is
    // in range, so is every index the mesh uses.
    if (extents.faceIndices.known && extents.faceIndices.largest < mesh.numVertices) return true;
    // Reached when the noted maximum is unknown or too large. The large value may lie in a part of
    // the block the mesh does not use, so the used bytes are scanned by themselves.
    const uint64_t count = bytes / typeSize;
    const uint32_t largest = typeSize == 2 ? podLargestIndex<uint16_t>(faces.data, count)
                                           : podLargestIndex<uint32_t>(faces.data, count);
    // An empty range yields a largest of 0, which would fail against a mesh with no vertices, so a
    // count of 0 passes by itself.
    return count == 0 || largest < mesh.numVertices;
}

bool checkBatches(const PodMeshData& mesh, const PodMeshExtents& extents, unsigned int numNodes) {
    // Negative counts are refused before the casts to uint64_t would make them enormous.
    if (mesh.numBatches < 0 || mesh.maxBonesPerBatch < 0) return false;
    if (mesh.numBatches == 0) return true;
    const uint64_t batches = uint64_t(mesh.numBatches);
    const uint64_t maxBones = uint64_t(mesh.maxBonesPerBatch);
    // The bone table has a full row of maxBones entries per batch, used or not: 3 batches of up to
    // 8 bones need 24 entries.
    if (extents.batchCountEntries < batches || extents.batchOffsetEntries < batches ||
        extents.batchBoneEntries < batches * maxBones) {
        return false;
    }
    int previousOffset = 0;
    for (uint64_t b = 0; b < batches; ++b) {
        const int count = mesh.batchBoneCounts[b];
        if (count < 0 || uint64_t(count) > maxBones) return false;
        for (int k = 0; k < count; ++k) {
            // With maxBones 8, the row of batch 2 starts at entry 16. Entries of the row past
            // count are not looked at.
            const int bone = mesh.batchBones[b * maxBones + uint64_t(k)];
            if (bone < 0 || unsigned(bone) >= numNodes) return false;
        }
        const int offset = mesh.batchOffsets[b];
        // previousOffset starts at 0, so a negative offset fails the first test and does not reach
        // the cast. Equal offsets are allowed and give an empty batch, as does a last offset equal
        // to numFaces.
        if (offset < previousOffset || unsigned(offset) > mesh.numFaces) return false;
        previousOffset = offset;
    }
    return true;
}

// A channel with n of 0 is absent and passes. In an interleaved mesh the stride of positions is
// the size of the whole vertex and the channel must end inside it: in a 32-byte vertex, three
// 4-byte values at offset 20 end at 32 and pass, while at offset 24 they end at 36 and fail.
bool checkVertexChannel(const PodChannel& c, uint64_t ownBytes, const PodMeshData& mesh) {
    if (c.n == 0) return true;
    if (mesh.interleaved != nullptr) {
        const uint64_t vertexSize = mesh.positions.stride;
        const uint64_t elementBytes = uint64_t(podDataTypeSize(c.type)) * c.n;
        return podChannelOffset(c) + elementBytes <= vertexSize && c.stride <= vertexSize;
    }
    return podChannelBytes(c, mesh.numVertices) <= ownBytes;
}

bool checkMesh(const PodMeshData& mesh, const PodMeshExtents& extents, unsigned int numNodes) {
    if (mesh.interleaved != nullptr) {
        const uint64_t vertexSize = mesh.positions.stride;
        // The renderer takes the first three floats of every vertex as its position.
        if (mesh.numVertices > 0 && vertexSize < 12) return false;
        // The product is taken in 64 bits: 1048576 vertices of 4096 bytes would wrap to 0 in 32
        // bits and pass.
        if (uint64_t(mesh.numVertices) * vertexSize > extents.interleavedBytes) return false;
    }
    // The order must match that of extents.vertexBytes, since one counter indexes both.
    const PodChannel* channels[POD_CH_COUNT] = {&mesh.positions,  &mesh.normals, &mesh.tangents,
                                                &mesh.binormals,  &mesh.colors,  &mesh.boneIndices,
                                                &mesh.boneWeights};
    for (unsigned int c = 0; c < POD_CH_COUNT; ++c) {
        if (!checkVertexChannel(*channels[c], extents.vertexBytes[c], mesh)) return false;
    }
    for (unsigned int i = 0; i < mesh.numUvSets; ++i) {
        if (!checkVertexChannel(mesh.uvs[i], extents.uvBytes[i], mesh)) return false;
    }
    // Strip lengths must be known to exist before checkFaces works out how many indices the mesh
    // uses.
    if (mesh.numStrips > 0 && extents.stripEntries < mesh.numStrips) return false;
    return checkBatches(mesh, extents, numNodes) && checkFaces(mesh, extents);
}

// The float holds the raw bits of a signed 16.16 number, and memcpy reinterprets them without
// breaking aliasing rules. Stored 98304 gives 1.5 and -32768 gives -0.5. A double holds any
// int32_t exactly, so rounding happens once, in the cast to float. A value that is already real
// must not pass through: the bits of 1.0f would come out as 16256.
float fromFixed(float stored) {
    int32_t bits;
    std::memcpy(&bits, &stored, 4);
    return float(double(bits) / 65536.0);
}

void convert(float* values, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) values[i] = fromFixed(values[i]);
}

}  // namespace

bool podCheckScene(const PodSceneData& scene, const PodReadExtents& extents) {
    // Summed in 64 bits, so three large counts cannot wrap to a small total.
    if (uint64_t(scene.numMeshNodes) + scene.numLights + scene.numCameras > scene.numNodes) {
        return false;
    }
    for (unsigned int i = 0; i < scene.numNodes; ++i) {
        const PodNodeData& node = scene.nodes[i];
        // Only the leading mesh nodes are held to a valid mesh index; the index of later nodes is
        // not tested here.
        if (i < scene.numMeshNodes && (node.index < 0 || unsigned(node.index) >= scene.numMeshes)) {
            return false;
        }
        if (node.materialIndex < -1) return false;
        if (!checkNodeKeys(node, extents.nodes[i], scene.numFrames)) return false;
    }
    if (!checkParents(scene)) return false;
    for (unsigned int i = 0; i < scene.numMeshes; ++i) {
        if (!checkMesh(scene.meshes[i], extents.meshes[i], scene.numNodes)) return false;
    }
    for (unsigned int i = 0; i < scene.numCameras; ++i) {
        if (scene.cameras[i].fovKeys != nullptr && extents.cameras[i].fovKeys < scene.numFrames) {
            return false;
        }
    }
    return true;
}

// Converts in place and leaves no mark that it did, so a second run on the same scene would decode
// real floats as raw bits.
void podConvertFixedPoint(PodSceneData& scene, const PodReadExtents& extents) {
    convert(scene.backgroundColor, 3);
    convert(scene.ambientColor, 3);
    for (unsigned int i = 0; i < scene.numCameras; ++i) {
        PodCameraData& c = scene.cameras[i];
        c.fov = fromFixed(c.fov);
        c.farPlane = fromFixed(c.farPlane);
        c.nearPlane = fromFixed(c.nearPlane);
        // Covers one key per frame, the number podCheckScene has compared with the array's length.
        if (c.fovKeys != nullptr) convert(c.fovKeys, scene.numFrames);
    }
    for (unsigned int i = 0; i < scene.numLights; ++i) {
        PodLightData& l = scene.lights[i];
        convert(l.color, 3);
        l.constantAttenuation = fromFixed(l.constantAttenuation);
        l.linearAttenuation = fromFixed(l.linearAttenuation);
        l.quadraticAttenuation = fromFixed(l.quadraticAttenuation);
        l.falloffAngle = fromFixed(l.falloffAngle);
        l.falloffExponent = fromFixed(l.falloffExponent);
    }
    for (unsigned int i = 0; i < scene.numNodes; ++i) {
        PodNodeData& node = scene.nodes[i];
        KeyChannelView channels[POD_KEYS_COUNT];
        keyChannels(node, channels);
        for (unsigned int c = 0; c < POD_KEYS_COUNT; ++c) {
            const KeyChannelView& ch = channels[c];
            // The reader's default static keys are real values already.
            if (ch.keys == nullptr || (extents.nodes[i].defaultKeys & (1u << c))) continue;
            const uint64_t keys =
                podKeysUsed((node.animationFlags & ch.flag) != 0, scene.numFrames);
            // The view is const for the check's sake; the keys belong to the scene, which is
            // writable here. The float count comes from the same helpers as in checkNodeKeys, so
            // the write stays within what was checked, and keys no frame reaches keep their stored
            // bits.
            convert(const_cast<float*>(ch.keys), podKeyFloatsUsed(ch.index, ch.keySize, keys));
        }
    }
    for (unsigned int i = 0; i < scene.numMaterials; ++i) {
        PodMaterialData& m = scene.materials[i];
        m.opacity = fromFixed(m.opacity);
        convert(m.ambient, 3);
        convert(m.diffuse, 3);
        convert(m.specular, 3);
        m.shininess = fromFixed(m.shininess);
    }
    for (unsigned int i = 0; i < scene.numMeshes; ++i) convert(scene.meshes[i].unpackMatrix, 16);
}

// ---------------------------------------------------------------- repairs

namespace {

bool isBlendFactor(unsigned int f, bool source) {
    switch (f) {
        case GL_ZERO:
        case GL_ONE:
        case GL_SRC_COLOR:
        case GL_ONE_MINUS_SRC_COLOR:
        case GL_DST_COLOR:
        case GL_ONE_MINUS_DST_COLOR:
        case GL_SRC_ALPHA:
        case GL_ONE_MINUS_SRC_ALPHA:
        case GL_DST_ALPHA:
        case GL_ONE_MINUS_DST_ALPHA:
        case GL_CONSTANT_COLOR:
        case GL_ONE_MINUS_CONSTANT_COLOR:
        case GL_CONSTANT_ALPHA:
        case GL_ONE_MINUS_CONSTANT_ALPHA: return true;
        // GL ES 2 takes it as a source factor only.
        case GL_SRC_ALPHA_SATURATE: return source;
        default: return false;
    }
}

bool isBlendEquation(unsigned int e) {
    return e == GL_FUNC_ADD || e == GL_FUNC_SUBTRACT || e == GL_FUNC_REVERSE_SUBTRACT;
}

// The skinned draw's bone index attribute: one to four unsigned bytes (PodMesh).
constexpr unsigned int kMaxBoneInfluences = 4;

// Replaces value by fallback unless valid; true when it did.
bool replaceUnless(bool valid, unsigned int& value, unsigned int fallback) {
    if (valid) return false;
    value = fallback;
    return true;
}

// Where vertex v's bone indices start: inside the interleaved vertex or in their own data (each
// element the larger of the stride and its size, as PodLayout.h says).
const unsigned char* boneIndicesOf(const PodMeshData& mesh, uint32_t v) {
    const PodChannel& c = mesh.boneIndices;
    if (mesh.interleaved != nullptr) {
        return mesh.interleaved + uint64_t(v) * mesh.positions.stride + podChannelOffset(c);
    }
    // The size of one element serves as the step, so vertex 5 of a channel with 4-byte elements
    // starts at byte 20.
    return c.data + uint64_t(v) * podChannelBytes(c, 1);
}

}  // namespace

// Judges the six values one by one, so a valid source factor stays beside a replaced destination.
// The results are joined with |= because a short-circuiting || would skip the remaining fields
// after the first replacement.
bool podRepairBlend(PodMaterialData& m) {
    PodMaterialData defaults;
    podInitMaterial(defaults);
    bool replaced =
        replaceUnless(isBlendFactor(m.blendSrcRgb, true), m.blendSrcRgb, defaults.blendSrcRgb);
    replaced |= replaceUnless(isBlendFactor(m.blendSrcAlpha, true), m.blendSrcAlpha,
                              defaults.blendSrcAlpha);
    replaced |=
        replaceUnless(isBlendFactor(m.blendDstRgb, false), m.blendDstRgb, defaults.blendDstRgb);
    replaced |= replaceUnless(isBlendFactor(m.blendDstAlpha, false), m.blendDstAlpha,
                              defaults.blendDstAlpha);
    replaced |= replaceUnless(isBlendEquation(m.blendOpRgb), m.blendOpRgb, defaults.blendOpRgb);
    replaced |=
        replaceUnless(isBlendEquation(m.blendOpAlpha), m.blendOpAlpha, defaults.blendOpAlpha);
    return replaced;
}

// Walks the triangles of each batch and tests the bone indices of their corners. A vertex shared
// between batches is tested again in each, because the same bone index can be within one batch's
// count and past another's. Weights are not consulted, so an influence of zero weight counts too.
bool podFindBadBoneIndex(const PodMeshData& mesh, PodBadBoneIndex& bad) {
    const PodChannel& bones = mesh.boneIndices;
    const PodChannel& faces = mesh.faces;
    // Only up to four unsigned bytes are fed to the skinned draw; others never reach a palette.
    if (mesh.numBatches <= 0 || bones.type != POD_TYPE_UNSIGNED_BYTE || bones.n == 0 ||
        bones.n > kMaxBoneInfluences || faces.data == nullptr) {
        return false;
    }
    if (faces.type != POD_TYPE_UNSIGNED_SHORT && faces.type != POD_TYPE_INT) return false;
    if (mesh.interleaved == nullptr && bones.data == nullptr) return false;
    const unsigned int typeSize = podDataTypeSize(faces.type);
    // An n of 0 is taken as one index per element, which also keeps the divisions below from
    // dividing by zero.
    const uint64_t perElement = faces.n > 0 ? faces.n : 1;
    const uint64_t unit = podIndexUnit(faces);
    for (int b = 0; b < mesh.numBatches; ++b) {
        const int count = mesh.batchBoneCounts[b];
        // Batch offsets count triangles, hence the factor 3 below. With offsets {0, 10} and 25
        // faces, batch 0 covers indices 0 to 29 and batch 1 covers 30 to 74.
        const uint64_t first = uint64_t(mesh.batchOffsets[b]);
        const uint64_t end =
            b + 1 < mesh.numBatches ? uint64_t(mesh.batchOffsets[b + 1]) : mesh.numFaces;
        for (uint64_t i = 3 * first; i < 3 * end; ++i) {
            // With three 16-bit indices per 6-byte element, i = 7 is in element 2 at byte 12, plus
            // one index of 2 bytes: byte 14. checkFaces has shown that the resulting v is below
            // numVertices.
            const uint32_t v = podLoadIndex(
                faces.data + (i / perElement) * unit + (i % perElement) * typeSize, typeSize);
            const unsigned char* indices = boneIndicesOf(mesh, v);
            for (unsigned int k = 0; k < bones.n; ++k) {
                // The byte is promoted to int, so the comparison is signed on both sides; a batch
                // with a count of 0 rejects even bone 0.
                if (indices[k] < count) continue;
                // The values follow the order in which PodBadBoneIndex declares its fields.
                bad = {b, count, v, indices[k]};
                return true;
            }
        }
    }
    return false;
}
