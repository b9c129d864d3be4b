// A mesh source of plain values for the geometry tests: what each getter answers is a field
// the test sets, so a case can describe an imported mesh without a model file.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "geometry/GeometryLoader.h"

namespace geometrytest {

// Answers GeometryLoader's getters from public fields that a test fills in before handing the
// loader to a geometry. Most getters return their field as it is; strip sizes and the index count
// are worked out from stripSizes, and the attribute pointers are byte offsets in pointer form. The
// data pointers are borrowed, so the test keeps the arrays alive.
class TestMeshLoader : public GeometryLoader {
public:
    void* vertices = nullptr;
    void* indices = nullptr;
    unsigned int indexType = GL_UNSIGNED_SHORT;
    int indexStride = 2;
    int numVertices = 0;
    int numStrips = 0;
    // Independent of numStrips: setting one does not change the other.
    std::vector<int> stripSizes;  // getStripSize(i)
    int vertexStride = 48;
    unsigned int mode = GL_TRIANGLES;
    // Together with the stride of 48 these describe the default vertex: 3 + 3 + 4 + 2 floats, no
    // tangents or binormals.
    int positionOffset = 0, normalOffset = 12, tangentOffset = 0, binormalOffset = 0, uvOffset = 40,
        colorOffset = 24;
    int boneCount = 0, boneIdx = 0, boneWeight = 0, meshNumFaces = 0;
    int* batches = nullptr;
    int* batchTriangles = nullptr;
    int boneWeightOffset = 0, boneIdxStride = 0, boneWeightStride = 0, boneIdxOffset = 0;

    void* getInterleavedBuffer() override { return vertices; }
    void* getIndexBuffer() override { return indices; }
    unsigned int getIndexDataType() override { return indexType; }
    int getIndexStride() override { return indexStride; }
    int getNumVertices() override { return numVertices; }
    int getNumStrips() override { return numStrips; }
    // A strip number outside the list answers 0 instead of reading past the vector.
    int getStripSize(int strip) override {
        return strip >= 0 && strip < static_cast<int>(stripSizes.size()) ? stripSizes[strip] : 0;
    }
    int getVertexStride() override { return vertexStride; }
    // Sums the list whatever numStrips says: {4, 3} gives 7, an empty list 0.
    int getNumIndices() override {
        int n = 0;
        for (int s : stripSizes) n += s;
        return n;
    }
    unsigned int getMode() override { return mode; }
    void* getVertexPtr() override { return offset(positionOffset); }
    void* getNormalPtr() override { return offset(normalOffset); }
    void* getTangentPtr() override { return offset(tangentOffset); }
    void* getBinormalPtr() override { return offset(binormalOffset); }
    void* getUVPtr() override { return offset(uvOffset); }
    void* getColorPtr() override { return offset(colorOffset); }
    int getBoneCount() override { return boneCount; }
    int getBoneIdx() override { return boneIdx; }
    int getBoneWeight() override { return boneWeight; }
    int* getBatchesPtr() override { return batches; }
    int getMeshNumFaces() override { return meshNumFaces; }
    int* getBatchTriangleArrayPtr() override { return batchTriangles; }
    void* getBoneWeightPtr() override { return offset(boneWeightOffset); }
    int getBoneIdxStride() override { return boneIdxStride; }
    int getBoneWeightStride() override { return boneWeightStride; }
    void* getBoneIdxPtr() override { return offset(boneIdxOffset); }

private:
    // The result is an offset within a vertex and must not be dereferenced: 28 becomes the pointer
    // value 28, and 0 becomes null.
    static void* offset(int bytes) { return reinterpret_cast<void*>(static_cast<intptr_t>(bytes)); }
};

}  // namespace geometrytest
