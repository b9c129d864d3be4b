// Parses the block structure of a POD file held in memory into a PodSceneData, bounded by the
// bytes it was given: every read and skip first checks that the bytes remain, and every count
// is checked against what the remaining bytes could hold before anything is allocated.
// PodModel::readFromMemory is its only user; it also runs the checks of PodSceneCheck.
//
// On failure the scene may hold whatever was read so far (all of it owned by the scene, so
// podFreeScene releases it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pod/PodReadExtents.h"
#include "pod/PodSceneData.h"

class PodReader {
public:
    // options / history: optional buffers for the export-options and history blocks; a block
    // longer than its buffer fills the buffer and the rest is skipped.
    PodReader(const unsigned char* data, size_t size, char* options, unsigned int optionsSize,
              char* history, unsigned int historySize);

    // Reads the whole file. True when the version block was seen and a scene section was read
    // completely and passed its checks; fixed-point values are converted on success.
    bool read(PodSceneData& scene);

    // Why read() failed, one line without a newline (the block and byte offset where the file
    // stopped making sense, or the check it failed); empty after a successful read.
    const char* failureReason() const { return mReason; }

private:
    // Records the reason unless one is already kept (the innermost is the most precise).
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void describeBlockFailure();
    bool failTopLevel(uint32_t length);
    bool failCountMismatch(const PodSceneData& scene, const unsigned int (&read)[6]);

    // ---- bounded source
    bool readBytes(void* out, size_t n);
    bool skip(size_t n);
    size_t remaining() const { return mSize - mPos; }
    bool readMarker(uint32_t& tag, uint32_t& length);
    bool readU32(uint32_t length, uint32_t& value);
    bool readI32(uint32_t length, int& value);
    bool readFloats(uint32_t length, float* out, unsigned int count);
    bool readString(uint32_t length, char*& out);
    template <class T>
    bool readArray(uint32_t length, T*& out, uint64_t& entries);
    bool readCount(uint32_t length, uint32_t& count);

    // ---- sections
    bool readScene(PodSceneData& scene);
    bool readCamera(PodCameraData& camera, PodCameraExtents& extents);
    bool readLight(PodLightData& light);
    bool readTexture(PodTextureData& texture);
    bool readMaterial(PodMaterialData& material);
    bool readNode(PodNodeData& node, PodNodeExtents& extents);
    bool readMesh(PodMeshData& mesh, PodMeshExtents& extents);
    // offsetOnly: a vertex channel of an interleaved mesh, whose data is a byte offset.
    // With indices, a channel of 16- or 32-bit values has its largest value noted there as its
    // block is copied.
    bool readChannel(uint32_t openTag, bool offsetOnly, PodChannel& channel, uint64_t& bytes,
                     PodIndexSummary* indices = nullptr);
    bool skipTopLevel(uint32_t length, char* buffer, unsigned int bufferSize);

    const unsigned char* mData;
    size_t mSize;
    size_t mPos = 0;
    char* mOptions;
    unsigned int mOptionsSize;
    char* mHistory;
    unsigned int mHistorySize;
    PodReadExtents mExtents;
    // The last marker read (its tag and where it starts), for the reason of a failure.
    uint32_t mLastTag = 0;
    size_t mLastMarker = 0;
    bool mEndedInMarker = false;
    char mReason[160] = {};
};
