// A mesh source for interleaved geometry: one interleaved vertex array, optional index data with
// its strips, the byte layout of a vertex and the mesh's bone batches. Imported models implement
// it; InterleavedGeometryBuffers::setInterleavedBuffer(GeometryLoader*) reads it once.
//
// The loader stays owned by whoever made it. The geometry keeps only the pointers it returned,
// so the memory behind them must outlive every geometry that took data from this loader:
// either its maker sees to that, or the loader shares that memory (sharedMemory) and the
// geometry keeps a share for as long as it uses the pointers, past the loader's own end.
#pragma once

#include <memory>

class GeometryLoader {
public:
    // Virtual slots, in this order; the destructor comes last.
    virtual void* getInterleavedBuffer() = 0;
    // All strips back to back; null for a mesh drawn without indices.
    virtual void* getIndexBuffer() = 0;
    // GL type of one index; GL_UNSIGNED_SHORT and GL_UNSIGNED_INT are the accepted ones.
    virtual unsigned int getIndexDataType() = 0;
    // Bytes per index.
    virtual int getIndexStride() = 0;
    virtual int getNumVertices() = 0;
    // 0 for a triangle list.
    virtual int getNumStrips() = 0;
    // Indices of one strip; for a triangle list strip 0 covers every index.
    virtual int getStripSize(int strip) = 0;
    // Bytes per vertex, a multiple of 4.
    virtual int getVertexStride() = 0;
    virtual int getNumIndices() = 0;
    // GL_TRIANGLE_STRIP when the mesh has strips, otherwise GL_TRIANGLES.
    virtual unsigned int getMode() = 0;

    // Byte offsets within a vertex, carried in pointer-sized values; 0 means absent for every
    // attribute except the position.
    virtual void* getVertexPtr() = 0;
    virtual void* getNormalPtr() = 0;
    virtual void* getTangentPtr() = 0;
    virtual void* getBinormalPtr() = 0;
    virtual void* getUVPtr() = 0;
    virtual void* getColorPtr() = 0;

    // Bone batches; getBoneCount() is 0 for a mesh without skinning.
    virtual int getBoneCount() = 0;
    virtual int getBoneIdx() = 0;      // bone indices per vertex
    virtual int getBoneWeight() = 0;   // bone weights per vertex
    virtual int* getBatchesPtr() = 0;  // bones of each batch
    virtual int getMeshNumFaces() = 0;
    virtual int* getBatchTriangleArrayPtr() = 0;  // first triangle of each batch
    virtual void* getBoneWeightPtr() = 0;         // byte offset within a vertex
    virtual int getBoneIdxStride() = 0;
    virtual int getBoneWeightStride() = 0;
    virtual void* getBoneIdxPtr() = 0;  // byte offset within a vertex

    virtual ~GeometryLoader() {}

    // What the returned pointers point into; empty when the loader's maker keeps it alive.
    const std::shared_ptr<const void>& sharedMemory() const { return mSharedMemory; }

protected:
    std::shared_ptr<const void> mSharedMemory;
};
