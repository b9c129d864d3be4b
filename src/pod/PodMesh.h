// One mesh of a PodModel as a GeometryLoader, the source InterleavedGeometryBuffers takes its
// vertices, strips and bone batches from.
//
// Vertex data is used in place when the file's interleaved vertex can be drawn as it is: float
// attributes with at least the components the geometry reads, the position first, a vertex size
// that is a whole number of floats, and unsigned-byte bone indices. Otherwise (a mesh without
// interleaved data, fixed-point or misplaced attributes) the mesh builds one interleaved float
// copy at construction, with the position first; attributes of any other type are left out,
// and a mesh whose positions cannot be converted answers as a mesh without vertices. Index data
// whose elements are spaced wider than their type is compacted once in the same way.
//
// The model and any copy must outlive every geometry that took data from this loader. Given
// the model's owner (the PodScene's shared model), the mesh shares model and copies with such
// geometry (sharedMemory), which then keeps drawing and picking after the scene is destroyed;
// the mesh object itself, the handle the managed side holds, goes with the scene.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/GeometryLoader.h"

struct PodMeshData;

class PodMesh : public GeometryLoader {
public:
    explicit PodMesh(const PodMeshData* mesh, std::shared_ptr<const void> model = nullptr);
    ~PodMesh() override;
    PodMesh(const PodMesh&) = delete;
    PodMesh& operator=(const PodMesh&) = delete;

    void* getInterleavedBuffer() override;
    void* getIndexBuffer() override;
    // Logs "Error in getIndexDataType, unsupported type: %d" (tag "POD") and answers 0 for a
    // type other than 16- or 32-bit unsigned.
    unsigned int getIndexDataType() override;
    int getIndexStride() override;
    int getNumVertices() override;
    int getNumStrips() override;
    // 0 for a strip the mesh does not have.
    int getStripSize(int strip) override;
    int getVertexStride() override;
    int getNumIndices() override;
    unsigned int getMode() override;
    void* getVertexPtr() override;
    void* getNormalPtr() override;
    void* getTangentPtr() override;
    void* getBinormalPtr() override;
    void* getUVPtr() override;
    void* getColorPtr() override;
    int getBoneCount() override;
    int getBoneIdx() override;
    int getBoneWeight() override;
    int* getBatchesPtr() override;
    int getMeshNumFaces() override;
    int* getBatchTriangleArrayPtr() override;
    void* getBoneWeightPtr() override;
    int getBoneIdxStride() override;
    int getBoneWeightStride() override;
    void* getBoneIdxPtr() override;

    const PodMeshData* getMeshData() const { return mMesh; }
    // Whether the vertices are a copy made by this loader (for tests and diagnostics).
    bool hasVertexCopy() const { return mVertexCopy != nullptr; }

private:
    // Byte offsets within a vertex; -1 = absent.
    struct Layout {
        uint32_t stride = 0;
        long position = -1, normal = -1, tangent = -1, binormal = -1, uv = -1, color = -1;
        long boneIndices = -1, boneWeights = -1;
        uint32_t boneIndexCount = 0, boneWeightCount = 0;
    };
    bool layoutInPlace();
    bool buildVertexCopy();
    void compactIndices();
    static void* offsetPointer(long offset) {
        return reinterpret_cast<void*>(static_cast<uintptr_t>(offset > 0 ? offset : 0));
    }

    const PodMeshData* mMesh;
    Layout mLayout;
    bool mHasVertices = false;
    std::shared_ptr<float[]> mVertexCopy;
    std::shared_ptr<unsigned char[]> mIndexCopy;
};
