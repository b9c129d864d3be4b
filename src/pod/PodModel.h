// A POD scene read from memory, with its animation state: the current frame and a cache of
// node world matrices.
//
// Lifetime and ownership: the model owns every array of its PodSceneData (it copies all it
// keeps out of the file bytes, which need not outlive readFromMemory) and its frame state;
// destroying the model or reading another file frees them. Pointers into the scene stay valid
// until then. A failed read leaves the model empty (every count 0, no frame state).
//
// What a successful read guarantees is listed in pod/PodSceneCheck.h: indices, offsets,
// strides and key arrays have been checked against the data they refer to, so the
// evaluations below and the scene wrappers can use them without further checks. Values the
// library only hands on (material and texture indices, light targets) are kept as stored.
// For whoever uses the scene: a node's material index is -1 or any index (not necessarily
// below numMaterials), never below -1; names and file names may be null when the file does
// not give them; a mesh without interleaved data has no vertex bytes for the renderer.
//
// Node order (PodSceneData): nodes 0 .. numMeshNodes - 1 carry meshes, node numMeshNodes + i
// belongs to light i, the next numCameras nodes to the cameras, the rest carry nothing.
//
// Frames: setFrame(f) takes frame index trunc(f) and blend f - index. An animated channel
// interpolates keys index and index + 1; where key index + 1 does not exist (the last frame,
// or beyond) it uses the last key with blend 0, and a negative index uses key 0.
#pragma once

#include "math/Matrix4x4.h"
#include "math/Vector.h"
#include "pod/PodSceneData.h"

struct Quaternion {
    float x, y, z, w;
};

// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc; the identity
// quaternion for t outside 0..1.
void QuaternionSlerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t);
// The rotation matrix of a unit quaternion, in the element layout POD files use.
void MatrixRotationQuaternionF(matrix4x4& out, const Quaternion& q);

// Frame state and world-matrix caches; created by a successful read.
struct PodFrameState {
    float frame;               // the frame last set
    float blend;               // fraction between key frameIndex and key frameIndex + 1
    int frameIndex;            // integer part of the frame
    float* cachedFrame;        // per node: frame of its worldCache entry
    matrix4x4* worldCache;     // per node
    matrix4x4* worldAtFrame0;  // per node, built once after reading (flushCache)
    int* chain;                // per node: scratch for walking a node's ancestors
};

class PodModel : public PodSceneData {
public:
    PodModel();
    ~PodModel();
    PodModel(const PodModel&) = delete;
    PodModel& operator=(const PodModel&) = delete;

    // Reads a POD file held in memory (data, size) into this model, replacing what it held.
    // options / history, when given, receive the export-options and history blocks (at most
    // their size; longer blocks are cut). Returns 0 on success, 1 on failure: a damaged file
    // fails, it never makes the reader read outside the bytes given.
    int readFromMemory(const char* data, unsigned int size, char* options = nullptr,
                       unsigned int optionsSize = 0, char* history = nullptr,
                       unsigned int historySize = 0);

    // Why the last readFromMemory failed, one line without a newline; empty after a success.
    const char* readFailure() const { return mReadFailure; }

    // ---- frame
    void setFrame(float frame);
    // Null before a successful read.
    const PodFrameState* frameState() const { return mFrameState; }

    // ---- local matrices of a node at the current frame, or at frame f (current untouched).
    // A channel without keys gives the identity.
    void getScalingMatrix(matrix4x4& out, const PodNodeData& node) const;
    void getScalingMatrix(matrix4x4& out, const PodNodeData& node, float f) const;
    void getRotationMatrix(matrix4x4& out, const PodNodeData& node) const;
    void getRotationMatrix(matrix4x4& out, const PodNodeData& node, float f) const;
    void getTranslationMatrix(matrix4x4& out, const PodNodeData& node) const;
    void getTranslationMatrix(matrix4x4& out, const PodNodeData& node, float f) const;
    void getRotationQuaternion(Quaternion& out, const PodNodeData& node) const;
    void getRotationQuaternion(Quaternion& out, const PodNodeData& node, float f) const;

    // ---- world matrices at the current frame. node must be one of this model's nodes.
    // Cached: frame 0 comes from the table built at load time; other frames are computed once
    // per node and frame.
    void getWorldMatrix(matrix4x4& out, const PodNodeData& node);
    // Always evaluated from the keys: the node's local matrix, then its parent's world matrix.
    void getWorldMatrixNoCache(matrix4x4& out, const PodNodeData& node) const;
    // Skinning matrix of a bone: the mesh node's frame-0 world matrix, then the inverse of the
    // bone's frame-0 world matrix, then the bone's world matrix at the current frame.
    matrix4x4 getBoneWorldMatrix(const PodNodeData& meshNode, const PodNodeData& boneNode);
    // Direction of light i: its node's local y axis in world space, negated (w = 0). Zero for a
    // light index outside the scene.
    vector4 getLightDirection(unsigned int light);
    // Resets the frame to 0 and rebuilds the frame-0 table (and the cache from it).
    void flushCache();

private:
    struct Keys {
        int frameIndex;
        float blend;
    };
    Keys keysAt(float f) const;
    Keys currentKeys() const;
    void scaling(matrix4x4& out, const PodNodeData& node, Keys k) const;
    void rotation(Quaternion& out, const PodNodeData& node, Keys k) const;
    void translation(matrix4x4& out, const PodNodeData& node, Keys k) const;
    void localMatrix(matrix4x4& out, const PodNodeData& node, Keys k) const;
    // World matrix of a node at keys k. With a table, ancestors whose stamp equals mark are
    // taken from it and every matrix computed is stored in it and stamped.
    void evaluateChain(unsigned int node, Keys k, matrix4x4* table, float* stamp, float mark,
                       matrix4x4& out) const;
    long nodeIndexOf(const PodNodeData& node) const;
    bool createFrameState();
    void release();

    PodFrameState* mFrameState = nullptr;
    char mReadFailure[160] = {};
};
