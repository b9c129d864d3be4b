// Geometry drawn from one interleaved vertex array, without indices or with one element buffer
// per index strip; fed from raw managed arrays, from a GeometryLoader, or as a generated quad.
//
// The vertex and index memory is the supplier's and is used in place: it is read again at every
// upload (going live, and each setter while live) and when the pick list is built, so it must
// stay valid and unchanged for as long as this object may use it; a loader that shares its
// memory (a model's mesh) is kept alive that way until other data replaces it. The object owns only
// the generated quad's vertices, the pick list, and the two per-strip arrays handed to it
// (malloc'ed by the supplier, freed here when replaced or destroyed). GL buffers exist only while
// live; the destructor issues no GL call, so take the object out of the live state before
// destroying it. After a context loss the buffer names are forgotten without a GL call and the
// object is not live; setLive(true) uploads again from the memory it still points at.
#pragma once

#include <GLES2/gl2.h>

#include <memory>

#include "mesh/VertexBufferGeometry.h"

class GeometryLoader;
class GlStateShadow;
class ShaderState;

// The managed side's primitive codes 0..4 (triangles, triangle strip, lines, line strip,
// points); any other code is logged and yields 0xFFFFFFFF, which GL then refuses at the draw.
GLenum getGlMode(int mode);

// The skinning data of a mesh with bone batches, from a loader or given to setBonesBuffer. The
// two batch arrays stay the supplier's; the offsets are byte offsets within a vertex carried in
// pointers, null when the mesh has no such attribute.
struct SkinningLayout {
    int boneBatchCount = 0;
    int boneIndexSize = 0;   // bone indices per vertex
    int boneWeightSize = 0;  // bone weights per vertex
    int* batchBoneCounts = nullptr;
    int numFaces = 0;
    int* batchFirstTriangles = nullptr;
    void* boneWeightOffset = nullptr;
    int boneIndexStride = 0;
    int boneWeightStride = 0;
    void* boneIndexOffset = nullptr;
};

class InterleavedGeometryBuffers : public VertexBufferGeometry {
public:
    // Default layout, 12 floats a vertex: position, normal, colour (r, g, b, a), u, v.
    static constexpr int kDefaultFloatsPerVertex = 12;

    InterleavedGeometryBuffers();
    ~InterleavedGeometryBuffers() override;

    // ---- data setters: each drops the pick list, uploads at once when live and recomputes the
    // bound from the positions (the first three floats of every vertex).

    // Non-indexed data in the current layout.
    void setInterleavedBuffer(unsigned int mode, float* data, int numVertices);
    // Indexed data; takes ownership of the two per-strip arrays (malloc'ed), not of what
    // indexData points to. indexType GL_UNSIGNED_SHORT or GL_UNSIGNED_INT; any other type is
    // uploaded as one byte per index.
    void setInterleavedIndexedBuffer(unsigned int mode, float* data, int numVertices,
                                     void** indexData, int numStrips, int* indexCounts,
                                     unsigned int indexType);
    // Layout, data, strips and skinning data of a mesh source, with or without index data. A
    // loader with an index type other than 16 or 32 bits, non-indexed strips beyond the first,
    // or a vertex too small for a position is refused with a log line, and the previous data
    // stays.
    void setInterleavedBuffer(GeometryLoader* loader);
    // Indexed data as setInterleavedIndexedBuffer, with the skinning data given explicitly. It
    // does not switch the bone path on or off: only a loader with bone batches does that. The
    // two batch arrays stay the caller's.
    void setBonesBuffer(unsigned int mode, float* data, int numVertices, void** indexData,
                        int numStrips, int* indexCounts, unsigned int indexType, int boneBatchCount,
                        int boneIndexSize, int boneWeightSize, int* batchBoneCounts, int numFaces,
                        int* batchFirstTriangles, void* boneWeightOffset, int boneIndexStride,
                        int boneWeightStride, void* boneIndexOffset);
    void setBonesBuffer(unsigned int mode, float* data, int numVertices, void** indexData,
                        int numStrips, int* indexCounts, unsigned int indexType,
                        const SkinningLayout& skinning);
    // A quad of width x height centred on the origin in z = 0, facing +z, drawn as a strip in
    // the default layout (which it restores); the colours are packed ARGB, counter-clockwise
    // from the bottom-left corner.
    void setQuadGeom(float width, float height, float uLeft, float vTop, float uRight,
                     float vBottom, int color0, int color1, int color2, int color3);

    // Vertex count of a managed float buffer of capacity floats: whole 12-float vertices, and
    // never more vertices of the current layout than the buffer holds.
    int vertexCountForCapacity(long long capacity) const;

    // ---- GL side
    // Copies the vertex array and every strip into the GL buffers; nothing when not live.
    void populateBuffer() override;
    // The bone path when the mesh has bone batches, the shape has palettes for them and there
    // is an element buffer to draw the batches from; the ordinary one otherwise.
    void draw(Shape3D* shape, Camera* camera, int pass) override;
    void drawInterleaved(Shape3D* shape, Camera* camera, int pass);
    // One triangle-list draw per bone batch from the last strip's element buffer, each with
    // the batch's palette of the shape (getBoneTransform / getBoneTransformIT) when the shader
    // takes bones. The palettes must hold the batch's bone count of entries.
    void drawBones(Shape3D* shape, Camera* camera, int pass);

    bool hasVertexColor() override { return mColorOffset != 0; }
    void prefetchDrawData() const override {
        __builtin_prefetch(mIndexBuffers.get());
        __builtin_prefetch(mIndexCounts);
    }

    // ---- picking (TriangleAccess.cpp). The list is built at the first intersect after new
    // data and holds the triangles of strip 0, then strip 1, ...; a triangle naming a vertex at
    // or beyond the vertex count is left out of it.
    bool intersect(vector3 origin, vector3 direction, float* uvt, float* point) override;
    bool intersectNearest(vector3 origin, vector3 direction, float* uvt, float* point) override;
    // Builds the list when it is missing; false when there are no triangles to pick.
    bool triangleListReady();
    // Float offset in the vertex array of vertex i of the strip; -1 when the index is at or
    // beyond the vertex count (or the strip has no index data), 0 for an unknown index type.
    int getIndex(int strip, int i) const;
    // The vertex's first float and its last two floats; false (outputs untouched) for a
    // vertex outside the data.
    bool getPositionUv(int strip, int i, float** position, float** uv) const;
    void computeTriangleCount();
    void initializeTriangleBuffer();
    void populateTriangleBuffer();
    // Writes triangle t of the strip as three 5-float records at out + o0, o1, o2; false (and
    // nothing written) when out is null, the mode is not a triangle mode or a vertex is outside.
    bool getTriangle(int strip, int t, float* out, int o0, int o1, int o2) const;
    bool getTriangleStrip(int strip, int t, float* out, int o0, int o1, int o2) const;

    // ---- queries
    // Element buffer of a strip while live, 0 otherwise.
    GLuint getIndexBufferName(int strip) const;
    unsigned int getMode() const { return mMode; }
    const float* getData() const { return mData; }
    int getNumStrips() const { return mNumStrips; }
    // Count and memory of a strip; 0 and null outside 0..getNumStrips() - 1.
    int getIndexCount(int strip) const { return hasStrip(strip) ? mIndexCounts[strip] : 0; }
    const void* getIndexData(int strip) const {
        return hasStrip(strip) ? mIndexData[strip] : nullptr;
    }
    unsigned int getIndexType() const { return mIndexType; }
    int getPositionOffset() const { return mPositionOffset; }
    int getNormalOffset() const { return mNormalOffset; }
    int getBinormalOffset() const { return mBinormalOffset; }
    int getTangentOffset() const { return mTangentOffset; }
    int getUvOffset() const { return mUvOffset; }
    int getColorOffset() const { return mColorOffset; }
    bool hasBones() const { return mHasBones; }
    int getBoneBatchCount() const { return mSkinning.boneBatchCount; }

private:
    // Check labels of the attribute steps; the skinned draw reports under its own.
    struct AttributeLabels {
        const char* position;
        const char* normal;
        const char* color;
        const char* binormal;
        const char* tangent;
        const char* uv;
    };
    // The steps both draws share, with the log tag and check labels each reports under.
    struct DrawSteps {
        const char* tag;
        const char* bindBuffer;
        const char* mvpMatrix;
        bool mvpCheckThrows;
        // The skinned draw needs the element buffers bound before the batches, and disables
        // the normal array before the texture coordinates.
        bool boneBatches;
        AttributeLabels attributes;
    };
    static const DrawSteps kInterleavedSteps;
    static const DrawSteps kBonesSteps;
    // Guards, vertex buffer, MVP matrix and vertex arrays of a draw: the shader to draw with, or
    // null (after a log line where it is a fault) when there is nothing to draw.
    // With lean's shadow (null otherwise) the bindings go through it and the checks wait for
    // the end of the lean span; the arrays are then left to the shadow's endArrays and the
    // caller skips endDraw.
    ShaderState* beginDraw(Shape3D* shape, Camera* camera, int pass, const DrawSteps& steps,
                           GlStateShadow* lean);
    // Disables the arrays beginDraw enabled, the bone arrays with boneArrays, and unbinds the
    // buffers.
    void endDraw(const ShaderState& shader, const DrawSteps& steps, bool boneArrays);

    // Enables and points the position array, then each array of the layout that the shader
    // accepts, in the order normal, colour, binormal, tangent, texture coordinate. Locations the
    // program lacks (-1) are skipped: GL refuses them, and drivers drop attributes that never
    // reach the output.
    void enableVertexAttributes(const ShaderState& shader, const AttributeLabels& labels,
                                GlStateShadow* lean);
    // Whether the skinned draw points the bone index and weight arrays for this shader.
    bool feedsBoneArrays(const ShaderState& shader) const;

    static bool isTriangleMode(unsigned int mode);
    bool hasStrip(int strip) const { return strip >= 0 && strip < mNumStrips; }
    void useDefaultLayout();
    // Loader data: a vertex must hold a position (logged otherwise); the layout is the loader's.
    static bool acceptsVertexStride(int vertexStride);
    void takeLayout(GeometryLoader* loader);
    static SkinningLayout skinningOf(GeometryLoader* loader);
    // Frees the per-strip arrays unless they are the ones about to be kept.
    void replaceStripArrays(void** indexData, int* indexCounts);
    // While live, makes the element buffers match the strip count.
    void matchIndexBuffers();
    void deleteIndexBuffers();
    void createExtraBuffers() override { matchIndexBuffers(); }
    void deleteExtraBuffers() override { deleteIndexBuffers(); }
    void forgetExtraBuffers() override {
        mIndexBuffers.reset();
        mIndexBufferCount = 0;
    }
    // Vertex number of entry i of the strip, or -1 outside the data.
    long long vertexNumber(int strip, int i) const;
    void writeVertexRecord(long long vertex, float* out) const;

    // What a draw reads comes first, together: a bin draws thousands of meshes a frame, and
    // each line of a mesh is a miss of its own (GeometryBuffers::kDrawBytes).
    // One element buffer per strip while live; mIndexBufferCount names exist.
    std::unique_ptr<GLuint[]> mIndexBuffers;
    int* mIndexCounts = nullptr;
    int mNumStrips = 0;
    unsigned int mIndexType = GL_UNSIGNED_SHORT;
    unsigned int mMode = GL_TRIANGLES;

    // Layout: byte offsets within a vertex, 0 = absent (except the position); the floats per
    // vertex and the stride are the base's.
    int mPositionOffset = 0;
    int mNormalOffset = 12;
    int mBinormalOffset = 0;
    int mTangentOffset = 0;
    int mUvOffset = 40;
    int mColorOffset = 24;

    // Skinning data of the last accepted loader with bone batches (or of setBonesBuffer).
    bool mHasBones = false;
    int mIndexBufferCount = 0;
    void** mIndexData = nullptr;
    std::unique_ptr<float[]> mQuadData;
    SkinningLayout mSkinning;
    // The memory of the last accepted loader that shares it, kept while its data is used.
    std::shared_ptr<const void> mLoaderMemory;
};
