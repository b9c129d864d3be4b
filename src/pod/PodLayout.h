// How much data each part of a scene must hold for the library to use it: the reader checks a
// file against these rules and converts fixed-point keys by them, the writer writes exactly
// this much. Keeping them in one place keeps the two in step.
//
// All sizes are 64-bit so that counts taken from a file cannot overflow them.
#pragma once

#include <cstdint>

#include "pod/PodSceneData.h"

// Keys of a node channel the evaluation can reach: every frame's key when the channel is
// animated (at least one, for a scene without frames), else the static key 0.
inline uint64_t podKeysUsed(bool animated, unsigned int numFrames) {
    return animated && numFrames > 0 ? numFrames : 1;
}

// Floats from the start of a channel's key array up to the end of the last key the evaluation
// can reach. With an index array its first keysUsed entries must already be known to be
// non-negative.
inline uint64_t podKeyFloatsUsed(const int* index, unsigned int keySize, uint64_t keysUsed) {
    if (index == nullptr) return keysUsed * keySize;
    uint64_t end = 0;
    for (uint64_t k = 0; k < keysUsed; ++k) {
        const uint64_t keyEnd = static_cast<uint64_t>(index[k]) + keySize;
        if (keyEnd > end) end = keyEnd;
    }
    return end;
}

// Bytes a channel's own data must hold for `elements` elements: each element takes the larger
// of the stride and its own size, so that strided reads and tightly packed reads both stay
// inside the data.
inline uint64_t podChannelBytes(const PodChannel& c, uint64_t elements) {
    const uint64_t elementBytes = uint64_t(podDataTypeSize(c.type)) * c.n;
    const uint64_t unit = c.stride > elementBytes ? c.stride : elementBytes;
    return elements * unit;
}

// Bytes one index takes in a mesh's index data. A faces channel without a component count
// still holds one index per element.
inline uint64_t podIndexUnit(const PodChannel& faces) {
    const uint64_t typeSize = podDataTypeSize(faces.type);
    const uint64_t elementBytes = typeSize * (faces.n > 0 ? faces.n : 1);
    return faces.stride > elementBytes ? faces.stride : elementBytes;
}

// Indices the library reads from a mesh's index data: those of its strips (or triangle list),
// and, when it has bone batches, the whole triangle list of numFaces triangles that the batch
// draws walk through.
inline uint64_t podIndicesUsed(const PodMeshData& mesh) {
    uint64_t used = 0;
    if (mesh.numStrips > 0 && mesh.stripLengths != nullptr) {
        for (unsigned int s = 0; s < mesh.numStrips; ++s)
            used += uint64_t(mesh.stripLengths[s]) + 2;
    } else {
        used = uint64_t(mesh.numFaces) * 3;
    }
    if (mesh.numBatches > 0 && uint64_t(mesh.numFaces) * 3 > used)
        used = uint64_t(mesh.numFaces) * 3;
    return used;
}
