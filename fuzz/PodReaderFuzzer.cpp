// libFuzzer target: PodModel::readFromMemory on arbitrary bytes, and, for every file it
// accepts, the frame evaluations and the reads the rest of the library makes of the scene.
//
// What a run shows (besides "no crash, no sanitizer report, no leak"):
// - a rejected file leaves the model empty;
// - an accepted file keeps the promises of pod/PodSceneCheck.h: the fuzzer reads each index,
//   vertex channel, index array, bone batch and string the way the renderer and the scene
//   wrappers do, and aborts when a value points outside its data (the address sanitizer
//   catches reads past an array, these checks catch values the library would use as indices);
// - setFrame at frames before, between, on and past the keys (fractional, the last, beyond
//   it, NaN) evaluates every node's local and world matrices, cached and uncached, every bone
//   of every bone batch, and every light's direction; the cached world matrix equals the
//   uncached one at every frame, and neither evaluations at a given frame nor bone matrices
//   move the current frame.
// Built by scripts/fuzz.sh only (clang, -fsanitize=fuzzer,address,undefined).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "math/Matrix4x4.h"
#include "pod/PodLayout.h"
#include "pod/PodModel.h"
#include "pod/PodSceneCheck.h"
#include "pod/PodSceneData.h"

namespace {

// A broken promise is a finding: abort so that libFuzzer saves the input.
#define FUZZ_REQUIRE(condition, what)                                                        \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "PodReaderFuzzer: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

// Everything read is folded into this so that the compiler keeps the loads the sanitizers
// check.
volatile uint32_t sSink;

uint32_t foldBytes(const unsigned char* p, uint64_t n) {
    uint32_t h = 0;
    for (uint64_t i = 0; i < n; ++i) h = h * 31u + p[i];
    return h;
}

uint32_t foldMatrix(const matrix4x4& m) {
    return foldBytes(reinterpret_cast<const unsigned char*>(m.m), sizeof m.m);
}

// Equal as numbers, NaN equal to NaN (keys from a file may hold anything).
bool sameMatrix(const matrix4x4& a, const matrix4x4& b) {
    for (int i = 0; i < 16; ++i) {
        if (!(a.m[i] == b.m[i] || (std::isnan(a.m[i]) && std::isnan(b.m[i])))) return false;
    }
    return true;
}

void requireEmpty(const PodModel& model) {
    FUZZ_REQUIRE(model.numCameras == 0 && model.numLights == 0 && model.numMeshes == 0 &&
                     model.numNodes == 0 && model.numMeshNodes == 0 && model.numTextures == 0 &&
                     model.numMaterials == 0 && model.numFrames == 0,
                 "a rejected file left counts behind");
    FUZZ_REQUIRE(model.cameras == nullptr && model.lights == nullptr && model.meshes == nullptr &&
                     model.nodes == nullptr && model.textures == nullptr &&
                     model.materials == nullptr && model.frameState() == nullptr,
                 "a rejected file left arrays behind");
}

uint32_t foldString(const char* s) {
    return s != nullptr ? foldBytes(reinterpret_cast<const unsigned char*>(s), std::strlen(s)) : 0;
}

// A vertex channel as glVertexAttribPointer reads it: element v at v * stride (0 = tightly
// packed) from the channel's start, inside the interleaved bytes or the channel's own data.
uint32_t foldVertexChannel(const PodMeshData& mesh, const PodChannel& c) {
    if (c.n == 0) return 0;
    const uint64_t elementBytes = uint64_t(podDataTypeSize(c.type)) * c.n;
    const uint64_t step = c.stride != 0 ? c.stride : elementBytes;
    const unsigned char* start = nullptr;
    if (mesh.interleaved != nullptr) {
        start = mesh.interleaved + podChannelOffset(c);
    } else {
        if (c.data == nullptr) return 0;
        start = c.data;
    }
    uint32_t h = 0;
    for (uint64_t v = 0; v < mesh.numVertices; ++v) h ^= foldBytes(start + v * step, elementBytes);
    return h;
}

uint32_t checkMesh(const PodModel& model, const PodMeshData& mesh) {
    uint32_t h = 0;
    if (mesh.interleaved != nullptr && mesh.numVertices > 0) {
        FUZZ_REQUIRE(mesh.positions.stride >= 12, "interleaved vertex smaller than a position");
        // The renderer uploads numVertices whole vertices.
        h ^= foldBytes(mesh.interleaved, uint64_t(mesh.numVertices) * mesh.positions.stride);
    }
    const PodChannel* channels[] = {&mesh.positions,  &mesh.normals, &mesh.tangents,
                                    &mesh.binormals,  &mesh.colors,  &mesh.boneIndices,
                                    &mesh.boneWeights};
    for (const PodChannel* c : channels) h ^= foldVertexChannel(mesh, *c);
    if (mesh.numUvSets > 0) FUZZ_REQUIRE(mesh.uvs != nullptr, "texture-coordinate sets missing");
    for (unsigned int i = 0; i < mesh.numUvSets; ++i) h ^= foldVertexChannel(mesh, mesh.uvs[i]);

    if (mesh.numStrips > 0) FUZZ_REQUIRE(mesh.stripLengths != nullptr, "strip lengths missing");
    if (mesh.faces.data != nullptr) {
        // Every index the draws take: strips one after another, or the triangle list, and the
        // whole triangle list when bone batches draw ranges of it.
        const uint64_t typeSize = podDataTypeSize(mesh.faces.type);
        const uint64_t unit = podIndexUnit(mesh.faces);
        const uint64_t used = podIndicesUsed(mesh);
        const bool indexType =
            mesh.faces.type == POD_TYPE_UNSIGNED_SHORT || mesh.faces.type == POD_TYPE_INT;
        for (uint64_t k = 0; k < used; ++k) {
            const unsigned char* p = mesh.faces.data + k * unit;
            h ^= foldBytes(p, typeSize);
            if (indexType) {
                FUZZ_REQUIRE(podLoadIndex(p, typeSize) < mesh.numVertices,
                             "an index past the vertices");
            }
        }
    } else {
        FUZZ_REQUIRE(mesh.numBatches == 0, "bone batches without index data");
    }

    if (mesh.numBatches > 0) {
        FUZZ_REQUIRE(mesh.maxBonesPerBatch >= 0, "negative bones per batch");
        int previous = 0;
        for (int b = 0; b < mesh.numBatches; ++b) {
            const int count = mesh.batchBoneCounts[b];
            FUZZ_REQUIRE(count >= 0 && count <= mesh.maxBonesPerBatch, "batch bone count");
            for (int k = 0; k < count; ++k) {
                const int bone = mesh.batchBones[int64_t(b) * mesh.maxBonesPerBatch + k];
                FUZZ_REQUIRE(bone >= 0 && unsigned(bone) < model.numNodes, "batch bone");
            }
            const int offset = mesh.batchOffsets[b];
            FUZZ_REQUIRE(offset >= previous && unsigned(offset) <= mesh.numFaces, "batch offset");
            previous = offset;
        }
    } else {
        FUZZ_REQUIRE(mesh.numBatches == 0, "negative batch count accepted");
    }
    return h;
}

// The reads the library makes of an accepted scene outside the frame evaluations.
void checkScene(const PodModel& model) {
    FUZZ_REQUIRE(
        uint64_t(model.numMeshNodes) + model.numLights + model.numCameras <= model.numNodes,
        "mesh-node, light and camera counts exceed the nodes");
    uint32_t h = 0;
    for (unsigned int i = 0; i < model.numNodes; ++i) {
        const PodNodeData& node = model.nodes[i];
        FUZZ_REQUIRE(node.parentIndex >= -1 &&
                         (node.parentIndex < 0 || unsigned(node.parentIndex) < model.numNodes),
                     "parent index");
        FUZZ_REQUIRE(node.materialIndex >= -1, "material index below -1");
        if (i < model.numMeshNodes) {
            FUZZ_REQUIRE(node.index >= 0 && unsigned(node.index) < model.numMeshes,
                         "mesh node's mesh index");
        }
        h ^= foldString(node.name);
    }
    for (unsigned int i = 0; i < model.numMeshes; ++i) h ^= checkMesh(model, model.meshes[i]);
    for (unsigned int i = 0; i < model.numCameras; ++i) {
        const PodCameraData& c = model.cameras[i];
        if (c.fovKeys != nullptr) {
            h ^= foldBytes(reinterpret_cast<const unsigned char*>(c.fovKeys),
                           uint64_t(model.numFrames) * sizeof(float));
        }
    }
    for (unsigned int i = 0; i < model.numTextures; ++i) {
        h ^= foldString(model.textures[i].fileName);
    }
    for (unsigned int i = 0; i < model.numMaterials; ++i) {
        const PodMaterialData& m = model.materials[i];
        h ^= foldString(m.name) ^ foldString(m.effectFile) ^ foldString(m.effectName);
    }
    sSink = sSink ^ h;
}

// Evaluations with a frame argument and bone matrices (which visit frame 0) leave the
// current frame as it was set.
void requireFrame(const PodModel& model, float f, const char* what) {
    const float now = model.frameState()->frame;
    FUZZ_REQUIRE(now == f || (std::isnan(now) && std::isnan(f)), what);
}

void evaluateFrames(PodModel& model) {
    const float last = model.numFrames > 0 ? float(model.numFrames - 1) : 0.0f;
    const float frames[] = {0.0f,
                            0.25f,
                            1.0f,
                            2.75f,
                            last - 0.5f,
                            last,
                            last + 0.5f,
                            last + 1.0f,
                            -0.75f,
                            -3.0f,
                            1e9f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            0.0f};  // back to frame 0: the load-time table again
    uint32_t h = 0;
    for (const float f : frames) {
        model.setFrame(f);
        for (unsigned int i = 0; i < model.numNodes; ++i) {
            const PodNodeData& node = model.nodes[i];
            matrix4x4 cached, uncached, local;
            model.getWorldMatrix(cached, node);
            model.getWorldMatrixNoCache(uncached, node);
            FUZZ_REQUIRE(sameMatrix(cached, uncached), "cached world matrix differs from uncached");
            model.getWorldMatrix(cached, node);  // now served from the cache
            FUZZ_REQUIRE(sameMatrix(cached, uncached), "second cached world matrix differs");
            h ^= foldMatrix(cached);

            // Local matrices at the current frame and at a frame given (the current one
            // untouched): here the next half frame.
            const float g = f + 0.5f;
            model.getScalingMatrix(local, node);
            h ^= foldMatrix(local);
            model.getScalingMatrix(local, node, g);
            h ^= foldMatrix(local);
            model.getRotationMatrix(local, node);
            h ^= foldMatrix(local);
            model.getRotationMatrix(local, node, g);
            h ^= foldMatrix(local);
            model.getTranslationMatrix(local, node);
            h ^= foldMatrix(local);
            model.getTranslationMatrix(local, node, g);
            h ^= foldMatrix(local);
            Quaternion q;
            model.getRotationQuaternion(q, node);
            h ^= foldBytes(reinterpret_cast<const unsigned char*>(&q), sizeof q);
            model.getRotationQuaternion(q, node, g);
            h ^= foldBytes(reinterpret_cast<const unsigned char*>(&q), sizeof q);
        }
        requireFrame(model, f, "an evaluation at a given frame moved the current frame");
        for (unsigned int i = 0; i < model.numMeshNodes; ++i) {
            const PodNodeData& meshNode = model.nodes[i];
            const PodMeshData& mesh = model.meshes[meshNode.index];
            for (int b = 0; b < mesh.numBatches; ++b) {
                for (int k = 0; k < mesh.batchBoneCounts[b]; ++k) {
                    const int bone = mesh.batchBones[int64_t(b) * mesh.maxBonesPerBatch + k];
                    h ^= foldMatrix(model.getBoneWorldMatrix(meshNode, model.nodes[bone]));
                }
            }
        }
        requireFrame(model, f, "a bone matrix moved the current frame");
        for (unsigned int i = 0; i < model.numLights; ++i) {
            const vector4 d = model.getLightDirection(i);
            h ^= foldBytes(reinterpret_cast<const unsigned char*>(&d), sizeof d);
        }
        const vector4 none = model.getLightDirection(model.numLights);
        FUZZ_REQUIRE(none.x == 0.0f && none.y == 0.0f && none.z == 0.0f && none.w == 0.0f,
                     "direction of a light outside the scene");
    }
    sSink = sSink ^ h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > std::numeric_limits<unsigned int>::max()) return 0;
    // Buffers shorter than most option and history blocks, so that cutting is exercised.
    char options[8], history[8];
    PodModel model;
    const int result =
        model.readFromMemory(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size),
                             options, sizeof options, history, sizeof history);
    if (result != 0) {
        FUZZ_REQUIRE(result == 1, "readFromMemory returned neither 0 nor 1");
        requireEmpty(model);
        return 0;
    }
    FUZZ_REQUIRE(model.frameState() != nullptr, "an accepted file without frame state");
    checkScene(model);
    evaluateFrames(model);
    return 0;
}
