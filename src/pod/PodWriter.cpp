#include "pod/PodWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pod/PodLayout.h"
#include "pod/PodTags.h"

// ---------------------------------------------------------------- PodBytes

PodBytes::~PodBytes() {
    std::free(mData);
}

// Takes the block over without copying. The source is left empty and usable, with its failure mark
// cleared.
PodBytes::PodBytes(PodBytes&& other) noexcept
    : mData(other.mData), mSize(other.mSize), mCapacity(other.mCapacity), mOk(other.mOk) {
    other.mData = nullptr;
    other.mSize = other.mCapacity = 0;
    other.mOk = true;
}

PodBytes& PodBytes::operator=(PodBytes&& other) noexcept {
    // Without this check a self-move would free the block and lose its contents.
    if (this != &other) {
        std::free(mData);
        mData = other.mData;
        mSize = other.mSize;
        mCapacity = other.mCapacity;
        mOk = other.mOk;
        other.mData = nullptr;
        other.mSize = other.mCapacity = 0;
        other.mOk = true;
    }
    return *this;
}

// Capacity doubles from 256: 300 bytes into an empty buffer take it to 512. Once growth fails,
// later appends do nothing, so no bytes follow a gap. mSize never exceeds mCapacity, which keeps
// the subtraction from wrapping. The source must not lie inside this buffer, since realloc may
// move the block before the copy.
void PodBytes::append(const void* bytes, size_t n) {
    if (!mOk || n == 0) return;
    if (n > mCapacity - mSize) {
        size_t capacity = mCapacity > 0 ? mCapacity : 256;
        while (capacity - mSize < n) {
            // One more doubling from here could wrap around and yield a capacity too small for the
            // data.
            if (capacity > SIZE_MAX / 2) {
                mOk = false;
                return;
            }
            capacity *= 2;
        }
        // On failure realloc leaves the old block alone, so mData is replaced only after the check
        // and the destructor still frees what was there.
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(mData, capacity));
        if (grown == nullptr) {
            mOk = false;
            return;
        }
        mData = grown;
        mCapacity = capacity;
    }
    std::memcpy(mData + mSize, bytes, n);
    mSize += n;
}

// The shifts put the low byte first on a host of either byte order: 1001, which is 0x3E9, becomes
// E9 03 00 00.
void PodBytes::appendU32(uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    append(b, 4);
}

// ---------------------------------------------------------------- writer

namespace {

// memcpy reads the bits without breaking the aliasing rules; 1.0f gives 0x3F800000.
uint32_t floatBits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// 1.5 gives 98304. Values out of range are clamped, because converting them to int32_t would be
// undefined: 40000 scales to 2621440000 and becomes INT32_MAX.
int32_t toFixed(float v) {
    const double scaled = std::nearbyint(double(v) * 65536.0);
    // The test is negated because a comparison with NaN is false, which sends NaN into this
    // branch.
    if (!(scaled > -2147483648.0)) return INT32_MIN;  // NaN too
    if (scaled > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(scaled);
}

class Emitter {
public:
    Emitter(PodBytes& out, bool fixedPoint) : mOut(out), mFixed(fixedPoint) {}

    void marker(uint32_t tag, uint32_t length) {
        mOut.appendU32(tag);
        mOut.appendU32(length);
    }
    void open(uint32_t tag) { marker(tag, 0); }
    void close(uint32_t tag) { marker(tag | kPodEndBit, 0); }
    // Every data block is closed by an end marker too: the reader does without, but files
    // exported elsewhere all carry one and tools that read them expect it.
    void bytes(uint32_t tag, const void* data, uint64_t n) {
        marker(tag, static_cast<uint32_t>(n));
        mOut.append(data, static_cast<size_t>(n));
        close(tag);
    }
    void u32(uint32_t tag, uint32_t v) {
        marker(tag, 4);
        mOut.appendU32(v);
        close(tag);
    }
    void i32(uint32_t tag, int v) { u32(tag, static_cast<uint32_t>(v)); }
    void u32s(uint32_t tag, const void* values, uint64_t count) {
        marker(tag, static_cast<uint32_t>(count * 4));
        const unsigned char* p = static_cast<const unsigned char*>(values);
        for (uint64_t i = 0; i < count; ++i) {
            uint32_t v;
            std::memcpy(&v, p + 4 * i, 4);
            mOut.appendU32(v);
        }
        close(tag);
    }
    // Real values: written as 16.16 fixed point in a fixed-point scene.
    void reals(uint32_t tag, const float* values, uint64_t count) {
        marker(tag, static_cast<uint32_t>(count * 4));
        for (uint64_t i = 0; i < count; ++i) {
            mOut.appendU32(mFixed ? static_cast<uint32_t>(toFixed(values[i]))
                                  : floatBits(values[i]));
        }
        close(tag);
    }
    void string(uint32_t tag, const char* s) {
        if (s != nullptr) bytes(tag, s, std::strlen(s) + 1);
    }

private:
    PodBytes& mOut;
    bool mFixed;
};

// A channel without data still gets a section with its type, component count and stride, only with
// no data block. With offsetOnly the data block holds the 4-byte offset in place of vertex bytes,
// and elements is not used.
void writeChannel(Emitter& e, uint32_t tag, const PodChannel& c, bool offsetOnly,
                  uint64_t elements) {
    e.open(tag);
    e.u32(kPodDataType, c.type);
    e.u32(kPodDataComponents, c.n);
    e.u32(kPodDataStride, c.stride);
    if (offsetOnly) {
        e.u32(kPodDataBytes, static_cast<uint32_t>(podChannelOffset(c)));
    } else if (c.data != nullptr) {
        e.bytes(kPodDataBytes, c.data, podChannelBytes(c, elements));
    }
    e.close(tag);
}

void writeMesh(Emitter& e, const PodMeshData& mesh) {
    e.open(kPodMesh);
    e.u32(kPodMeshNumVertices, mesh.numVertices);
    e.u32(kPodMeshNumFaces, mesh.numFaces);
    e.u32(kPodMeshNumUvSets, mesh.numUvSets);
    e.u32(kPodMeshNumStrips, mesh.numStrips);
    if (mesh.stripLengths != nullptr && mesh.numStrips > 0) {
        e.u32s(kPodMeshStripLengths, mesh.stripLengths, mesh.numStrips);
    }
    // The reader takes vertex channels as offsets only once it has the interleaved bytes.
    const bool interleaved = mesh.interleaved != nullptr;
    if (interleaved) {
        // positions.stride spans the whole vertex here: 100 vertices of 32 bytes give 3200 bytes.
        e.bytes(kPodMeshInterleaved, mesh.interleaved,
                uint64_t(mesh.numVertices) * mesh.positions.stride);
    }
    // Index data is sized by the indices the mesh uses and not by its vertex count, so it is
    // written out here; writeChannel serves only the case without data.
    if (mesh.faces.data != nullptr) {
        e.open(kPodMeshFaces);
        e.u32(kPodDataType, mesh.faces.type);
        e.u32(kPodDataComponents, mesh.faces.n);
        e.u32(kPodDataStride, mesh.faces.stride);
        e.bytes(kPodDataBytes, mesh.faces.data, podIndicesUsed(mesh) * podIndexUnit(mesh.faces));
        e.close(kPodMeshFaces);
    } else {
        writeChannel(e, kPodMeshFaces, mesh.faces, false, 0);
    }
    const uint64_t v = mesh.numVertices;
    writeChannel(e, kPodMeshPositions, mesh.positions, interleaved, v);
    writeChannel(e, kPodMeshNormals, mesh.normals, interleaved, v);
    writeChannel(e, kPodMeshTangents, mesh.tangents, interleaved, v);
    writeChannel(e, kPodMeshBinormals, mesh.binormals, interleaved, v);
    // The sets share one tag, so only the order of their sections tells them apart.
    for (unsigned int i = 0; i < mesh.numUvSets; ++i) {
        writeChannel(e, kPodMeshUvs, mesh.uvs[i], interleaved, v);
    }
    writeChannel(e, kPodMeshColors, mesh.colors, interleaved, v);
    writeChannel(e, kPodMeshBoneIndices, mesh.boneIndices, interleaved, v);
    writeChannel(e, kPodMeshBoneWeights, mesh.boneWeights, interleaved, v);
    if (mesh.numBatches > 0) {
        const uint64_t batches = uint64_t(mesh.numBatches);
        // A negative maximum would turn into a huge unsigned count. With 2 batches of up to 8
        // bones, 16 indices are written, unused slots of each row included.
        const uint64_t maxBones = mesh.maxBonesPerBatch > 0 ? uint64_t(mesh.maxBonesPerBatch) : 0;
        if (mesh.batchBones != nullptr)
            e.u32s(kPodMeshBatchBones, mesh.batchBones, batches * maxBones);
        if (mesh.batchBoneCounts != nullptr) {
            e.u32s(kPodMeshBatchBoneCounts, mesh.batchBoneCounts, batches);
        }
        if (mesh.batchOffsets != nullptr) e.u32s(kPodMeshBatchOffsets, mesh.batchOffsets, batches);
    }
    e.i32(kPodMeshMaxBones, mesh.maxBonesPerBatch);
    e.i32(kPodMeshNumBatches, mesh.numBatches);
    e.reals(kPodMeshUnpackMatrix, mesh.unpackMatrix, 16);
    e.close(kPodMesh);
}

// Describes one transform channel of a node, so that writeNode can handle the four in one loop.
// keySize and staticSize differ for scale: 7 floats per stored key, but 3 in the static form.
struct NodeChannel {
    const float* keys;
    const int* index;
    unsigned int keySize;
    unsigned int flag;
    uint32_t keysTag;
    uint32_t indexTag;
    uint32_t staticTag;  // 0 for the matrix channel, which has no static form
    unsigned int staticSize;
};

// ch.keys must not be null; writeNode skips such channels. The index block has one entry per key
// used.
void writeKeys(Emitter& e, const NodeChannel& ch, bool animated, unsigned int numFrames) {
    const uint64_t keys = podKeysUsed(animated, numFrames);
    e.reals(ch.keysTag, ch.keys, podKeyFloatsUsed(ch.index, ch.keySize, keys));
    if (ch.index != nullptr) e.u32s(ch.indexTag, ch.index, keys);
}

// A channel with keys is written as a key block or, with staticTags and a clear flag bit, as a
// single static value. The matrix channel has no static tag and so keeps its key block.
void writeNode(Emitter& e, const PodNodeData& node, unsigned int numFrames, bool staticTags) {
    e.open(kPodNode);
    e.i32(kPodNodeIndex, node.index);
    e.string(kPodNodeName, node.name);
    e.i32(kPodNodeMaterial, node.materialIndex);
    e.i32(kPodNodeParent, node.parentIndex);
    const NodeChannel channels[] = {
        {node.position, node.positionIndex, kPodPositionKeySize, POD_ANIM_POSITION,
         kPodNodePositionKeys, kPodNodePositionIndex, kPodNodeStaticPosition, 3},
        {node.rotation, node.rotationIndex, kPodRotationKeySize, POD_ANIM_ROTATION,
         kPodNodeRotationKeys, kPodNodeRotationIndex, kPodNodeStaticRotation, 4},
        {node.scale, node.scaleIndex, kPodScaleKeySize, POD_ANIM_SCALE, kPodNodeScaleKeys,
         kPodNodeScaleIndex, kPodNodeStaticScale, 3},
        {node.matrix, node.matrixIndex, kPodMatrixKeySize, POD_ANIM_MATRIX, kPodNodeMatrixKeys,
         kPodNodeMatrixIndex, 0, 0},
    };
    // In the static form the reader sets the flag of every position, rotation or scale channel
    // that comes with keys; the flags block is needed only for what it cannot derive.
    // That happens only when at least one static tag is present.
    unsigned int derived = 0;
    bool wroteStatic = false;
    for (const NodeChannel& ch : channels) {
        if (ch.keys == nullptr) continue;
        const bool animated = (node.animationFlags & ch.flag) != 0;
        if (staticTags && ch.staticTag != 0) {
            derived |= ch.flag;
            if (!animated) {
                // index[0] is an offset in floats, not a key number, so it is not multiplied by
                // the key size.
                const float* key0 = ch.index != nullptr ? ch.keys + ch.index[0] : ch.keys;
                e.reals(ch.staticTag, key0, ch.staticSize);
                wroteStatic = true;
                continue;
            }
        }
        writeKeys(e, ch, animated, numFrames);
    }
    // Take static tags, position and rotation keys, and flags 1: rotation goes out as static,
    // derived is 3, and 1 & ~3 is 0, so the block is left out. With flags 9 the matrix bit 8
    // remains and the block is written.
    if (!wroteStatic || (node.animationFlags & ~derived) != 0) {
        e.u32(kPodNodeAnimationFlags, node.animationFlags);
    }
    e.close(kPodNode);
}

// Single reals are passed by address as arrays of one, so they get the same fixed-point conversion
// as the colours. Texture indices and blend enumerants are written as stored.
void writeMaterial(Emitter& e, const PodMaterialData& m) {
    e.open(kPodMaterial);
    e.string(kPodMatName, m.name);
    e.i32(kPodMatDiffuseTexture, m.diffuseTexture);
    e.reals(kPodMatOpacity, &m.opacity, 1);
    e.reals(kPodMatAmbient, m.ambient, 3);
    e.reals(kPodMatDiffuse, m.diffuse, 3);
    e.reals(kPodMatSpecular, m.specular, 3);
    e.reals(kPodMatShininess, &m.shininess, 1);
    e.string(kPodMatEffectFile, m.effectFile);
    e.string(kPodMatEffectName, m.effectName);
    e.i32(kPodMatAmbientTexture, m.ambientTexture);
    e.i32(kPodMatSpecularColorTexture, m.specularColorTexture);
    e.i32(kPodMatSpecularLevelTexture, m.specularLevelTexture);
    e.i32(kPodMatBumpTexture, m.bumpTexture);
    e.i32(kPodMatEmissiveTexture, m.emissiveTexture);
    e.i32(kPodMatGlossinessTexture, m.glossinessTexture);
    e.i32(kPodMatOpacityTexture, m.opacityTexture);
    e.i32(kPodMatReflectionTexture, m.reflectionTexture);
    e.i32(kPodMatRefractionTexture, m.refractionTexture);
    e.u32(kPodMatBlendSrcRgb, m.blendSrcRgb);
    e.u32(kPodMatBlendSrcAlpha, m.blendSrcAlpha);
    e.u32(kPodMatBlendDstRgb, m.blendDstRgb);
    e.u32(kPodMatBlendDstAlpha, m.blendDstAlpha);
    e.u32(kPodMatBlendOpRgb, m.blendOpRgb);
    e.u32(kPodMatBlendOpAlpha, m.blendOpAlpha);
    // Blend colour and factor are not among the values a fixed-point scene converts.
    e.u32s(kPodMatBlendColor, m.blendColor, 4);
    e.u32s(kPodMatBlendFactor, m.blendFactor, 4);
    e.u32(kPodMatFlags, m.flags);
    e.close(kPodMaterial);
}

}  // namespace

bool PodWriter::write(const PodSceneData& scene, PodBytes& out) const {
    out.clear();
    Emitter e(out, (scene.flags & kPodSceneFixedPoint) != 0);
    e.bytes(kPodVersion, kPodVersionString, kPodVersionLength);
    if (mOptions.exportOptions != nullptr) {
        e.bytes(kPodExportOptions, mOptions.exportOptions, mOptions.exportOptionsSize);
    }
    if (mOptions.history != nullptr) e.bytes(kPodHistory, mOptions.history, mOptions.historySize);

    e.open(kPodScene);
    e.reals(kPodBackgroundColor, scene.backgroundColor, 3);
    e.reals(kPodAmbientColor, scene.ambientColor, 3);
    e.u32(kPodNumCameras, scene.numCameras);
    e.u32(kPodNumLights, scene.numLights);
    e.u32(kPodNumMeshes, scene.numMeshes);
    e.u32(kPodNumNodes, scene.numNodes);
    e.u32(kPodNumMeshNodes, scene.numMeshNodes);
    e.u32(kPodNumTextures, scene.numTextures);
    e.u32(kPodNumMaterials, scene.numMaterials);
    e.u32(kPodNumFrames, scene.numFrames);
    e.u32(kPodSceneFlags, scene.flags);

    for (unsigned int i = 0; i < scene.numCameras; ++i) {
        const PodCameraData& c = scene.cameras[i];
        e.open(kPodCamera);
        e.i32(kPodCamTarget, c.targetIndex);
        e.reals(kPodCamFov, &c.fov, 1);
        e.reals(kPodCamFar, &c.farPlane, 1);
        e.reals(kPodCamNear, &c.nearPlane, 1);
        if (c.fovKeys != nullptr && scene.numFrames > 0) {
            e.reals(kPodCamFovKeys, c.fovKeys, scene.numFrames);
        }
        e.close(kPodCamera);
    }
    for (unsigned int i = 0; i < scene.numLights; ++i) {
        const PodLightData& l = scene.lights[i];
        e.open(kPodLight);
        e.i32(kPodLightTarget, l.targetIndex);
        e.reals(kPodLightColor, l.color, 3);
        e.u32(kPodLightType, l.type);
        e.reals(kPodLightConstant, &l.constantAttenuation, 1);
        e.reals(kPodLightLinear, &l.linearAttenuation, 1);
        e.reals(kPodLightQuadratic, &l.quadraticAttenuation, 1);
        e.reals(kPodLightFalloffAngle, &l.falloffAngle, 1);
        e.reals(kPodLightFalloffExponent, &l.falloffExponent, 1);
        e.close(kPodLight);
    }
    // Materials before meshes, as the exporters order them.
    for (unsigned int i = 0; i < scene.numMaterials; ++i) writeMaterial(e, scene.materials[i]);
    for (unsigned int i = 0; i < scene.numMeshes; ++i) writeMesh(e, scene.meshes[i]);
    for (unsigned int i = 0; i < scene.numNodes; ++i) {
        writeNode(e, scene.nodes[i], scene.numFrames, mOptions.staticNodeTags);
    }
    for (unsigned int i = 0; i < scene.numTextures; ++i) {
        e.open(kPodTexture);
        e.string(kPodTexFileName, scene.textures[i].fileName);
        e.close(kPodTexture);
    }
    e.close(kPodScene);
    return out.ok();
}
