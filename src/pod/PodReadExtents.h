// What the reader learnt about the size of each array it read, kept beside the scene only
// while a file is being read: the scene structures do not carry array lengths, yet every
// count and index in them must be checked against the data it refers to before the file is
// accepted (PodSceneCheck) and fixed-point keys must be converted only where they exist.
#pragma once

#include <cstdint>
#include <cstdlib>

// Owned, zero-initialised array of plain records; allocation failure is reported, not thrown.
template <class T>
class PodScratchArray {
public:
    PodScratchArray() = default;
    ~PodScratchArray() { std::free(mData); }
    PodScratchArray(const PodScratchArray&) = delete;
    PodScratchArray& operator=(const PodScratchArray&) = delete;

    bool allocate(uint64_t count) {
        std::free(mData);
        // A count past what this process can address (a 32-bit one) is no memory to be had;
        // cut to size_t it would give a smaller array than the caller indexes.
        mData = count <= SIZE_MAX / sizeof(T)
                    ? static_cast<T*>(
                          std::calloc(count > 0 ? static_cast<size_t>(count) : 1, sizeof(T)))
                    : nullptr;
        mCount = mData != nullptr ? count : 0;
        return mData != nullptr;
    }
    T& operator[](uint64_t i) { return mData[i]; }
    const T& operator[](uint64_t i) const { return mData[i]; }
    uint64_t size() const { return mCount; }

private:
    T* mData = nullptr;
    uint64_t mCount = 0;
};

enum PodVertexChannel : unsigned int {
    POD_CH_POSITIONS,
    POD_CH_NORMALS,
    POD_CH_TANGENTS,
    POD_CH_BINORMALS,
    POD_CH_COLORS,
    POD_CH_BONE_INDICES,
    POD_CH_BONE_WEIGHTS,
    POD_CH_COUNT
};

enum PodKeyChannel : unsigned int {
    POD_KEYS_POSITION,
    POD_KEYS_ROTATION,
    POD_KEYS_SCALE,
    POD_KEYS_MATRIX,
    POD_KEYS_COUNT
};

// The largest index of a block of 16- or 32-bit indices, noted as the block was copied.
struct PodIndexSummary {
    bool known;
    uint32_t largest;
};

struct PodMeshExtents {
    uint64_t faceBytes;
    PodIndexSummary faceIndices;
    uint64_t vertexBytes[POD_CH_COUNT];  // own data bytes of each vertex channel
    uint64_t* uvBytes;                   // one per texture-coordinate set; owned (free)
    uint64_t uvSetsRead;
    uint64_t stripEntries;
    uint64_t interleavedBytes;
    uint64_t batchBoneEntries;
    uint64_t batchCountEntries;
    uint64_t batchOffsetEntries;
};

struct PodNodeExtents {
    uint64_t keyFloats[POD_KEYS_COUNT];
    uint64_t indexEntries[POD_KEYS_COUNT];
    // Bit c set: channel c got the reader's default static key, already a real value.
    unsigned int defaultKeys;
};

struct PodCameraExtents {
    uint64_t fovKeys;
};

struct PodReadExtents {
    PodScratchArray<PodMeshExtents> meshes;
    PodScratchArray<PodNodeExtents> nodes;
    PodScratchArray<PodCameraExtents> cameras;

    PodReadExtents() = default;
    ~PodReadExtents() {
        for (uint64_t i = 0; i < meshes.size(); ++i) std::free(meshes[i].uvBytes);
    }
    PodReadExtents(const PodReadExtents&) = delete;
    PodReadExtents& operator=(const PodReadExtents&) = delete;
};
