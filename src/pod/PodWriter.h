// Writes a PodSceneData as a POD file that PodModel::readFromMemory accepts: the project's own
// source of model files for tests, fixtures, the demo and the tools.
//
// The scene is trusted: every array must be as long as its counts say (the amounts are those
// of pod/PodLayout.h: vertex channels numVertices elements, index data every index of the
// strips or triangle list, key channels every frame's key when animated, and so on); exactly
// that much is written, whatever more an array may hold. The writer does not check the scene: a
// scene the reader would refuse (a bad parent index, say) is written as it is, which is how tests
// make damaged files.
//
// What it writes: every block the reader reads, in the order exporters write them (materials
// before meshes), each data block closed by an end marker as in files exported elsewhere. A mesh
// with interleaved data gets its vertex bytes first and the byte offsets of its vertex channels
// after them; a mesh without gets each channel's own data. A scene with kPodSceneFixedPoint set
// is written with its real values as 16.16 fixed point (the reader converts them back). With
// staticNodeTags a node's unanimated position, rotation and scale are written in the older
// static form (5004-5006).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pod/PodSceneData.h"

// Bytes of a written file; malloc-backed so that running out of memory is a return value.
class PodBytes {
public:
    PodBytes() = default;
    ~PodBytes();
    PodBytes(const PodBytes&) = delete;
    PodBytes& operator=(const PodBytes&) = delete;
    PodBytes(PodBytes&& other) noexcept;
    PodBytes& operator=(PodBytes&& other) noexcept;

    const unsigned char* data() const { return mData; }
    unsigned char* data() { return mData; }
    size_t size() const { return mSize; }
    // False once an append could not get memory; the bytes are then incomplete.
    bool ok() const { return mOk; }

    void append(const void* bytes, size_t n);
    void appendU32(uint32_t v);
    void clear() {
        mSize = 0;
        mOk = true;
    }

private:
    unsigned char* mData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
    bool mOk = true;
};

struct PodWriteOptions {
    // Write unanimated position, rotation and scale keys as the older static tags 5004-5006,
    // and the animation flags only where the reader cannot derive them.
    bool staticNodeTags = false;
    // Optional export-options (1002) and history (1003) blocks.
    const char* exportOptions = nullptr;
    unsigned int exportOptionsSize = 0;
    const char* history = nullptr;
    unsigned int historySize = 0;
};

class PodWriter {
public:
    explicit PodWriter(const PodWriteOptions& options = PodWriteOptions()) : mOptions(options) {}

    // Replaces out's content with the file; false when memory ran out.
    bool write(const PodSceneData& scene, PodBytes& out) const;

private:
    PodWriteOptions mOptions;
};
