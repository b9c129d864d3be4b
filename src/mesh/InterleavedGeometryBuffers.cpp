/*
 * Holds one mesh as interleaved vertex floats plus optional index strips, uploads both to GL
 * buffers and draws them either plainly or in bone batches. The setters replace the data, the
 * strip arrays and sometimes the vertex layout. When the geometry is live they then match the
 * number of element buffers to the strips, refill the buffers, and finally recompute the bound.
 * draw() picks one of two paths, which share beginDraw() and enableVertexAttributes() and differ
 * in a DrawSteps table. Each path runs either on direct GL calls, undone by endDraw(), or through
 * a GlStateShadow, which leaves its bindings in place.
 */
#include "mesh/InterleavedGeometryBuffers.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "geometry/GeometryLoader.h"
#include "mesh/VertexAttributes.h"
#include "render/Camera.h"
#include "render/RenderManager.h"
#include "render/Shape3D.h"
#include "shading/ShaderState.h"

namespace {

constexpr const char* kTag = "InterleavedGeometryBuffers";
constexpr int kQuadVertices = 4;
// A vertex must at least hold the position the bound and the pick list read.
constexpr int kMinVertexStride = 12;

// Anything other than the int and short types counts as one byte per index. The loader path admits
// just those two, but setInterleavedIndexedBuffer() with raw arrays stores whatever type it is
// given.
int bytesPerIndex(unsigned int indexType) {
    switch (indexType) {
        case GL_UNSIGNED_INT: return 4;
        case GL_UNSIGNED_SHORT: return 2;
        default: return 1;
    }
}

// Offsets travel in pointer-sized values; a vertex is far smaller than an int.
int byteOffset(const void* carried) {
    return static_cast<int>(reinterpret_cast<intptr_t>(carried));
}

// With a buffer bound to GL_ARRAY_BUFFER, GL reads the pointer argument as a byte offset into that
// buffer, so the number travels as a pointer and is never dereferenced here.
const void* attribOffset(int offset) {
    return reinterpret_cast<const void*>(static_cast<intptr_t>(offset));
}

// Packed ARGB to r, g, b, a in 0..1.
void unpackColor(int argb, float* out) {
    // For 0xFF800000 the red byte is 0x80, giving 128 / 255 = 0.502, green and blue are 0, and
    // alpha, the top byte, is 1.
    const uint32_t c = static_cast<uint32_t>(argb);
    out[0] = static_cast<float>(((c >> 16) & 0xffu) / 255.0);
    out[1] = static_cast<float>(((c >> 8) & 0xffu) / 255.0);
    out[2] = static_cast<float>((c & 0xffu) / 255.0);
    out[3] = static_cast<float>(((c >> 24) & 0xffu) / 255.0);
}

// Enables one float attribute and points it into the bound vertex buffer. A negative location is
// how GL reports an attribute the program does not use, so it is skipped. Through the shadow there
// is no error check and label goes unused.
void enableArray(GLint location, GLint size, GLsizei stride, int offset, const char* label,
                 GlStateShadow* lean) {
    if (location < 0) return;
    if (lean != nullptr) {
        lean->array(location, size, GL_FLOAT, stride, attribOffset(offset));
        return;
    }
    enableAttribute(location);
    pointAttribute(location, size, GL_FLOAT, stride, attribOffset(offset));
    glErrorCheck(label);
}

constexpr const char* kBonesTag = "BonesGeometryBuffers";

// The bone arrays carry no check of their own: an error here surfaces at the next one.
void pointBoneArray(GLint location, GLint size, GLenum type, GLsizei stride, const void* offset,
                    GlStateShadow* lean) {
    if (lean != nullptr) {
        lean->array(location, size, type, stride, offset);
        return;
    }
    enableAttribute(location);
    pointAttribute(location, size, type, stride, offset);
}

// GL takes 1 to 4 components an attribute; any other count is refused.
bool isAttributeSize(int components) {
    // GL_INVALID_VALUE would be the answer to a size outside this range, and the attribute would
    // keep its earlier pointer.
    return components >= 1 && components <= 4;
}

// Null when the shape has no render manager or the manager has no active shadow. The draw
// functions fetch it once and pass it down, so that a single draw never mixes the two ways of
// setting arrays.
GlStateShadow* leanOf(const Shape3D* shape) {
    const RenderManager* renderManager = shape->getRenderManager();
    return renderManager != nullptr ? renderManager->activeShadow() : nullptr;
}

}  // namespace

// Maps the small mode numbers to GL primitives. An unknown number is logged and gives 0xFFFFFFFF,
// which is no GL mode: a draw call given it fails with GL_INVALID_ENUM.
GLenum getGlMode(int mode) {
    switch (mode) {
        case 0: return GL_TRIANGLES;
        case 1: return GL_TRIANGLE_STRIP;
        case 2: return GL_LINES;
        case 3: return GL_LINE_STRIP;
        case 4: return GL_POINTS;
        default: loge_impl("Es2InterleavedGeometryBuffer", "Unknown Mode"); return 0xFFFFFFFFu;
    }
}

InterleavedGeometryBuffers::InterleavedGeometryBuffers()
    : VertexBufferGeometry(kDefaultFloatsPerVertex, "InterleavedGeometryBuffers.setLive()") {}

// Buffer names go first, while the count and the array that list them still exist. The two strip
// arrays are owned and freed here; the index memory that the entries of mIndexData point to is
// not, and neither is mData.
InterleavedGeometryBuffers::~InterleavedGeometryBuffers() {
    deleteIndexBuffers();
    releaseNames();
    std::free(mIndexCounts);
    std::free(mIndexData);
}

// ---------------------------------------------------------------- data

void InterleavedGeometryBuffers::setInterleavedBuffer(unsigned int mode, float* data,
                                                      int numVertices) {
    // The strip arrays are freed and the count set to 0, so matchIndexBuffers() below deletes
    // element buffers left from earlier indexed data and the next draw takes the glDrawArrays
    // branch. The layout stays as it was; data must already follow the current stride and offsets.
    dropTriangles();
    replaceStripArrays(nullptr, nullptr);
    mLoaderMemory.reset();
    mNumVertices = numVertices > 0 ? numVertices : 0;
    mData = data;
    mNumStrips = 0;
    mMode = mode;
    if (mLive) {
        matchIndexBuffers();
        populateBuffer();
    }
    recomputeBound();
}

// Takes ownership of indexData and indexCounts, which are later released with std::free and so
// must come from malloc. Ownership passes even when the strip count ends up 0. The vertices are
// kept by pointer, not copied, so data must stay valid as long as the buffers may be refilled from
// it.
void InterleavedGeometryBuffers::setInterleavedIndexedBuffer(unsigned int mode, float* data,
                                                             int numVertices, void** indexData,
                                                             int numStrips, int* indexCounts,
                                                             unsigned int indexType) {
    dropTriangles();
    replaceStripArrays(indexData, indexCounts);
    mLoaderMemory.reset();
    mNumVertices = numVertices > 0 ? numVertices : 0;
    mData = data;
    // Without both arrays there is nothing to read the strips from.
    mNumStrips = numStrips > 0 && indexData != nullptr && indexCounts != nullptr ? numStrips : 0;
    mIndexType = indexType;
    mMode = mode;
    if (mLive) {
        matchIndexBuffers();
        populateBuffer();
    }
    recomputeBound();
}

void InterleavedGeometryBuffers::setBonesBuffer(
    unsigned int mode, float* data, int numVertices, void** indexData, int numStrips,
    int* indexCounts, unsigned int indexType, int boneBatchCount, int boneIndexSize,
    int boneWeightSize, int* batchBoneCounts, int numFaces, int* batchFirstTriangles,
    void* boneWeightOffset, int boneIndexStride, int boneWeightStride, void* boneIndexOffset) {
    setBonesBuffer(mode, data, numVertices, indexData, numStrips, indexCounts, indexType,
                   SkinningLayout{boneBatchCount, boneIndexSize, boneWeightSize, batchBoneCounts,
                                  numFaces, batchFirstTriangles, boneWeightOffset, boneIndexStride,
                                  boneWeightStride, boneIndexOffset});
}

void InterleavedGeometryBuffers::setBonesBuffer(unsigned int mode, float* data, int numVertices,
                                                void** indexData, int numStrips, int* indexCounts,
                                                unsigned int indexType,
                                                const SkinningLayout& skinning) {
    // Stored before the call below, so the batch description is already the new one when the
    // buffers are filled.
    mSkinning = skinning;
    setInterleavedIndexedBuffer(mode, data, numVertices, indexData, numStrips, indexCounts,
                                indexType);
}

// The initialiser is positional and several fields share the type int, so two swapped getters
// would still compile and only show up as wrongly skinned vertices.
SkinningLayout InterleavedGeometryBuffers::skinningOf(GeometryLoader* loader) {
    // In the field order of SkinningLayout, which is the loader's slot order.
    return SkinningLayout{loader->getBoneCount(),        loader->getBoneIdx(),
                          loader->getBoneWeight(),       loader->getBatchesPtr(),
                          loader->getMeshNumFaces(),     loader->getBatchTriangleArrayPtr(),
                          loader->getBoneWeightPtr(),    loader->getBoneIdxStride(),
                          loader->getBoneWeightStride(), loader->getBoneIdxPtr()};
}

// Takes over a loader's mesh. The checks and allocations that can fail come before the first
// member is changed, so a refused mesh leaves the previous geometry whole and drawable. Without an
// index buffer the work is passed to the raw-array overload; with one, the strip tables are built
// here.
void InterleavedGeometryBuffers::setInterleavedBuffer(GeometryLoader* loader) {
    if (loader == nullptr) return;
    const unsigned int mode = loader->getMode();
    char* const index = static_cast<char*>(loader->getIndexBuffer());
    const int bones = loader->getBoneCount();

    if (index == nullptr) {
        if (mode == GL_TRIANGLE_STRIP && loader->getNumStrips() > 1) {
            loge_impl(kTag,
                      "Non-indexed triangle strips with more than 1 strip are not currently "
                      "supported.");
            return;
        }
        if (!acceptsVertexStride(loader->getVertexStride())) return;
        // The vertices are the loader's, laid out as it says: the bound, the pick list and the
        // upload must step through them with its stride, not the previous one.
        takeLayout(loader);
        // The skinned draw reads its batches from the element buffer, which this mesh lacks.
        mHasBones = false;
        setInterleavedBuffer(mode, static_cast<float*>(loader->getInterleavedBuffer()),
                             loader->getNumVertices());
        // The overload called above resets mLoaderMemory, so the new share has to be stored after
        // it; the other way round it would be dropped at once.
        mLoaderMemory = loader->sharedMemory();
        return;
    }

    // A triangle list is a single run of indices whatever strip count the loader reports; its
    // length is then getStripSize(0).
    int strips = mode == GL_TRIANGLES ? 1 : loader->getNumStrips();
    if (strips < 0) strips = 0;
    const unsigned int type = loader->getIndexDataType();
    if (type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT) {
        loge_impl(kTag, "Unsupported index data type: %d", static_cast<int>(type));
        return;
    }
    if (!acceptsVertexStride(loader->getVertexStride())) return;

    // malloc rather than new, because replaceStripArrays() and the destructor release these with
    // std::free. At least one slot is requested since malloc(0) may return null, which would be
    // mistaken for running out of memory when there are no strips.
    void** pointers = static_cast<void**>(std::malloc(sizeof(void*) * (strips > 0 ? strips : 1)));
    int* counts = static_cast<int*>(std::malloc(sizeof(int) * (strips > 0 ? strips : 1)));
    if (pointers == nullptr || counts == nullptr) {
        std::free(pointers);
        std::free(counts);
        loge_impl(kTag, "Out of memory for %d index strips", strips);
        return;
    }
    // The strips lie back to back in one index array, so each starts where the counts before it
    // end. With 2-byte indices and strips of 5 and 7, the first begins at byte 0, the second at
    // byte 10, and consumed ends at 12. The 64-bit arithmetic keeps the byte offset from
    // overflowing an int.
    const long long indexStride = loader->getIndexStride();
    long long consumed = 0;
    for (int i = 0; i < strips; ++i) {
        pointers[i] = index + indexStride * consumed;
        counts[i] = loader->getStripSize(i);
        consumed += counts[i];
    }

    takeLayout(loader);

    // Without bones the old mSkinning is left as it is: draw() tests mHasBones first and does not
    // reach it.
    mHasBones = bones != 0;
    if (mHasBones) mSkinning = skinningOf(loader);

    dropTriangles();
    // From here the object owns both arrays and there is no exit that would need to free them.
    replaceStripArrays(pointers, counts);
    const int numVertices = loader->getNumVertices();
    mNumVertices = numVertices > 0 ? numVertices : 0;
    mNumStrips = strips;
    mIndexType = type;
    mData = static_cast<float*>(loader->getInterleavedBuffer());
    mLoaderMemory = loader->sharedMemory();
    mMode = mode;
    if (mLive) {
        matchIndexBuffers();
        populateBuffer();
    }
    recomputeBound();
}

bool InterleavedGeometryBuffers::acceptsVertexStride(int vertexStride) {
    if (vertexStride >= kMinVertexStride) return true;
    loge_impl(kTag, "Unsupported vertex stride: %d", vertexStride);
    return false;
}

// Call after acceptsVertexStride(), which guarantees a stride of at least 12. The byte stride is
// rebuilt from the float count so the two agree: a stride of 48 gives 12 floats and 48 bytes
// again. An offset of 0 marks an attribute as absent, except for the position.
void InterleavedGeometryBuffers::takeLayout(GeometryLoader* loader) {
    mFloatsPerVertex = static_cast<int>(static_cast<unsigned int>(loader->getVertexStride()) / 4u);
    mPositionOffset = byteOffset(loader->getVertexPtr());
    mNormalOffset = byteOffset(loader->getNormalPtr());
    mUvOffset = byteOffset(loader->getUVPtr());
    mColorOffset = byteOffset(loader->getColorPtr());
    mBinormalOffset = byteOffset(loader->getBinormalPtr());
    mTangentOffset = byteOffset(loader->getTangentPtr());
    mStrideBytes = 4 * mFloatsPerVertex;
}

void InterleavedGeometryBuffers::setQuadGeom(float width, float height, float uLeft, float vTop,
                                             float uRight, float vBottom, int color0, int color1,
                                             int color2, int color3) {
    // The quad is centred on the origin in the z = 0 plane with its normal along +z: width 4 and
    // height 2 give corners at x = -2 and 2, y = -1 and 1.
    const float x = width / 2.0f;
    const float y = height / 2.0f;
    // Strip order; the colours arrive counter-clockwise from the bottom left.
    const float corners[kQuadVertices][4] = {
        {-x, -y, uLeft, vBottom},
        {x, -y, uRight, vBottom},
        {-x, y, uLeft, vTop},
        {x, y, uRight, vTop},
    };
    // Counter-clockwise input runs bottom left, bottom right, top right, top left, while the strip
    // wants top left before top right, hence the swap of the last two.
    const int colors[kQuadVertices] = {color0, color1, color3, color2};

    // Built in a local first, so a failed allocation returns with the previous geometry untouched.
    std::unique_ptr<float[]> quad(
        new (std::nothrow) float[kQuadVertices * kDefaultFloatsPerVertex]);
    if (quad == nullptr) {
        loge_impl(kTag, "Out of memory for the quad");
        return;
    }
    for (int i = 0; i < kQuadVertices; ++i) {
        // Twelve floats per vertex: position 0 to 2, normal 3 to 5, colour 6 to 9, texture
        // coordinates 10 and 11. These places must match the byte offsets in useDefaultLayout(),
        // for instance colour at 6 * 4 = 24.
        float* v = quad.get() + i * kDefaultFloatsPerVertex;
        v[0] = corners[i][0];
        v[1] = corners[i][1];
        v[2] = 0.0f;
        v[3] = 0.0f;
        v[4] = 0.0f;
        v[5] = 1.0f;
        unpackColor(colors[i], v + 6);
        v[10] = corners[i][2];
        v[11] = corners[i][3];
    }
    // This frees the previous quad, which mData may still point to. Nothing may read mData until
    // it is set again below.
    mQuadData = std::move(quad);

    // The quad is written in the default layout; a loader's layout would read past its end.
    useDefaultLayout();
    dropTriangles();
    replaceStripArrays(nullptr, nullptr);
    mLoaderMemory.reset();
    mData = mQuadData.get();
    mNumVertices = kQuadVertices;
    mNumStrips = 0;
    mMode = GL_TRIANGLE_STRIP;
    if (mLive) {
        matchIndexBuffers();
        populateBuffer();
    }
    recomputeBound();
}

// Tells how many vertices a buffer of capacity floats may be said to hold. The count is based on
// the default layout and lowered if the current one is wider; a narrower one does not raise it. If
// the default is 12 floats and the current layout 16, a capacity of 480 gives 30 rather than 40.
// Results beyond an int are clamped.
int InterleavedGeometryBuffers::vertexCountForCapacity(long long capacity) const {
    if (capacity <= 0) return 0;
    long long count = capacity / kDefaultFloatsPerVertex;
    // A wider layout left by a loader would otherwise read past the end of the buffer.
    if (mFloatsPerVertex > kDefaultFloatsPerVertex) {
        const long long fitting = capacity / mFloatsPerVertex;
        if (fitting < count) count = fitting;
    }
    return count > INT32_MAX ? INT32_MAX : static_cast<int>(count);
}

void InterleavedGeometryBuffers::useDefaultLayout() {
    mFloatsPerVertex = kDefaultFloatsPerVertex;
    mStrideBytes = 4 * kDefaultFloatsPerVertex;
    mPositionOffset = 0;
    mNormalOffset = 12;
    mBinormalOffset = 0;
    mTangentOffset = 0;
    mUvOffset = 40;
    mColorOffset = 24;
}

// Frees the old arrays unless the same pointer is passed in again, so a caller can resubmit the
// arrays it gave before without having them freed under it. Each array is compared on its own.
void InterleavedGeometryBuffers::replaceStripArrays(void** indexData, int* indexCounts) {
    if (mIndexData != indexData) std::free(mIndexData);
    if (mIndexCounts != indexCounts) std::free(mIndexCounts);
    mIndexData = indexData;
    mIndexCounts = indexCounts;
}

// ---------------------------------------------------------------- GL buffers

void InterleavedGeometryBuffers::matchIndexBuffers() {
    // With an unchanged count the names are kept, since glBufferData in populateBuffer() replaces
    // their contents. Otherwise they are deleted and generated afresh, which needs a current GL
    // context. This must run before populateBuffer(), which indexes mIndexBuffers up to
    // mNumStrips.
    if (mIndexBufferCount == mNumStrips) return;
    deleteIndexBuffers();
    if (mNumStrips <= 0) return;
    mIndexBuffers.reset(new GLuint[mNumStrips]());
    glGenBuffers(mNumStrips, mIndexBuffers.get());
    mIndexBufferCount = mNumStrips;
}

void InterleavedGeometryBuffers::deleteIndexBuffers() {
    if (mIndexBufferCount > 0) {
        // The count is what says whether there are names to give up, so it is cleared together
        // with the array and a second call does nothing.
        contextLink().deleteNames(GlNameKind::Buffer, mIndexBuffers.get(), mIndexBufferCount);
    }
    mIndexBuffers.reset();
    mIndexBufferCount = 0;
}

// Returns 0, GL's name for no buffer, when the strip is out of range or the element buffers have
// not been generated.
GLuint InterleavedGeometryBuffers::getIndexBufferName(int strip) const {
    return strip >= 0 && strip < mIndexBufferCount ? mIndexBuffers[strip] : 0;
}

// Refills the vertex buffer and one element buffer per strip from the client memory still held by
// pointer. Sizes are in bytes: 300 short indices take 600. The widening cast comes before the
// multiplication so a large strip does not overflow an int.
void InterleavedGeometryBuffers::populateBuffer() {
    if (!mLive) return;
    uploadVertices();
    const int size = bytesPerIndex(mIndexType);
    for (int i = 0; i < mNumStrips; ++i) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffers[i]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mIndexCounts[i]) * size,
                     mIndexData[i], GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glErrorCheck("InterleavedGeometryBuffers.populateBuffer()");
}

// ---------------------------------------------------------------- drawing

void InterleavedGeometryBuffers::draw(Shape3D* shape, Camera* camera, int pass) {
    // The batches are ranges of the element buffer: data replaced by a non-indexed array or a
    // quad keeps the mesh's bone flag but has no batch left to draw, only its own vertices.
    if (mHasBones && mNumStrips > 0 && shape->hasBones()) {
        drawBones(shape, camera, pass);
    } else {
        drawInterleaved(shape, camera, pass);
    }
}

// The first flag says whether the draw needs element buffers bound before it starts; the second is
// handed to drawErrorCheck() for the matrix upload. The labels follow in the order position,
// normal, colour, binormal, tangent, texture coordinates.
const InterleavedGeometryBuffers::DrawSteps InterleavedGeometryBuffers::kInterleavedSteps = {
    kTag,
    "InterleavedGeometryBuffers::draw BindingBuffer",
    "InterleavedGeometryBuffers::draw Setting MVPMatrix",
    false,
    false,
    {
        "InterleavedGeometryBuffers::draw Setting Vertex Attrib Pointers",
        "InterleavedGeometryBuffers::draw Setting Normal Attrib Pointers",
        "InterleavedGeometryBuffers::draw Setting Color Attrib Pointers",
        "InterleavedGeometryBuffers::draw Setting Binormal Attrib Pointers",
        "InterleavedGeometryBuffers::draw Setting Tangent Attrib Pointers",
        "InterleavedGeometryBuffers::draw Setting UV Attrib Pointers",
    },
};

// Both flags are set here: the batches need an element buffer, so beginDraw() refuses a mesh
// without one.
const InterleavedGeometryBuffers::DrawSteps InterleavedGeometryBuffers::kBonesSteps = {
    kBonesTag,
    "BonesGeometryBuffers::draw glBindBuffer",
    "BonesGeometryBuffers::draw Setting mMvpMatrix",
    true,
    true,
    {
        "BonesGeometryBuffers::draw Setting Vertex Attrib Pointers",
        "BonesGeometryBuffers::draw Setting Normal Attrib Pointers",
        "BonesGeometryBuffers::draw Setting Color Attrib Pointers",
        "InterleavedGeometryBuffers::draw Setting Binormal Attrib Pointers",
        "InterleavedGeometryBuffers::draw Setting Tangent Attrib Pointers",
        "BonesGeometryBuffers::draw Setting UV Attrib Pointers",
    },
};

// Runs the steps common to both draws and returns the shader state to draw with, or null when
// nothing can be drawn. The refusals come before the first buffer is bound, so a caller that gets
// null has nothing to undo. A program name of 0 is passed over without a log line.
ShaderState* InterleavedGeometryBuffers::beginDraw(Shape3D* shape, Camera* camera, int pass,
                                                   const DrawSteps& steps, GlStateShadow* lean) {
    ShaderState* shader = static_cast<ShaderState*>(shape->getState(STATE_SHADER, pass));
    if (shader == nullptr) {
        loge_impl(steps.tag, "Shader state = NULL");
        return nullptr;
    }
    if (shader->getProgram() == 0) return nullptr;
    if (camera == nullptr) {
        loge_impl(steps.tag, "Camera = NULL");
        return nullptr;
    }
    // Without buffers the attribute offsets would be taken as client addresses.
    if (!mLive) {
        loge_impl(steps.tag, "Geometry is not live");
        return nullptr;
    }
    // Without an element buffer the batch offsets would be taken as client addresses.
    if (steps.boneBatches && mIndexBufferCount == 0) {
        loge_impl(steps.tag, "No index data for the bone batches");
        return nullptr;
    }

    if (lean != nullptr) {
        lean->bindArrayBuffer(mVbo);
        // Only the last binding counts.
        if (steps.boneBatches) lean->bindElementBuffer(mIndexBuffers[mIndexBufferCount - 1]);
    } else {
        // GL records the bound array buffer when an attribute pointer is set, so this binding has
        // to precede enableVertexAttributes() below and pointBoneArray() in drawBones().
        glBindBuffer(GL_ARRAY_BUFFER, mVbo);
        glErrorCheck(steps.bindBuffer);
        if (steps.boneBatches) {
            // Every batch is a range of the last strip's indices.
            for (int i = 0; i < mIndexBufferCount; ++i) {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffers[i]);
            }
        }
    }

    // The world transform stands on the right and so is applied to a vertex first, then the view
    // and projection. glUniform writes to the program in use, so the shader's program must already
    // be current here.
    mMvpMatrix = *camera->getViewProjectionMatrix() * *shape->getWorldTransform();
    glUniformMatrix4fv(shader->locations.mvpMatrixLoc, 1, GL_FALSE, mMvpMatrix.m);
    drawErrorCheck(lean, steps.mvpMatrix, steps.mvpCheckThrows);

    enableVertexAttributes(*shader, steps.attributes, lean);
    return shader;
}

// Undoes a draw made with direct GL calls. The conditions repeat those of enableVertexAttributes()
// and must change with them: an array left enabled would be read by later draws that never set its
// pointer. boneArrays must be the value that decided whether the bone arrays were enabled.
void InterleavedGeometryBuffers::endDraw(const ShaderState& shader, const DrawSteps& steps,
                                         bool boneArrays) {
    const ProgramLocations& at = shader.locations;
    const bool uv = mUvOffset != 0 && shader.acceptsTextureCoords();
    const bool normal = mNormalOffset != 0 && shader.acceptsVertexNormals();
    disableAttribute(at.positionLoc);
    if (steps.boneBatches) {
        if (normal) disableAttribute(at.normalLoc);
        if (uv) disableAttribute(at.texCoord0Loc);
    } else {
        if (uv) disableAttribute(at.texCoord0Loc);
        if (normal) disableAttribute(at.normalLoc);
    }
    if (mColorOffset != 0 && shader.acceptsVertexColors()) disableAttribute(at.colorLoc);
    if (mBinormalOffset != 0 && shader.acceptsVertexBinormals()) disableAttribute(at.binormalLoc);
    if (mTangentOffset != 0 && shader.acceptsVertexTangents()) disableAttribute(at.tangentLoc);
    if (boneArrays) {
        disableAttribute(at.boneIndexLoc);
        disableAttribute(at.boneWeightsLoc);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void InterleavedGeometryBuffers::drawInterleaved(Shape3D* shape, Camera* camera, int pass) {
    GlStateShadow* lean = leanOf(shape);
    ShaderState* shader = beginDraw(shape, camera, pass, kInterleavedSteps, lean);
    if (shader == nullptr) return;
    shader->setShaderConstants(shape, camera, pass);

    if (lean != nullptr) {
        // Closes the bracket that enableVertexAttributes() opened with beginArrays(), before the
        // first draw call.
        lean->endArrays();
        for (int i = 0; i < mNumStrips; ++i) {
            lean->bindElementBuffer(mIndexBuffers[i]);
            // The null pointer is offset 0 in the element buffer just bound: each strip has its
            // own buffer and is drawn from its start.
            glDrawElements(mMode, mIndexCounts[i], mIndexType, nullptr);
        }
        if (mNumStrips == 0) glDrawArrays(mMode, 0, mNumVertices);
        return;
    }

    if (mNumStrips != 0) {
        for (int i = 0; i < mNumStrips; ++i) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffers[i]);
            glDrawElements(mMode, mIndexCounts[i], mIndexType, nullptr);
        }
        glErrorCheck("DrawElements");
    } else {
        glDrawArrays(mMode, 0, mNumVertices);
        glErrorCheck("DrawArrays");
    }

    endDraw(*shader, kInterleavedSteps, false);
}

// Sets the arrays the mesh has and the shader accepts. Position is exempt from the zero-offset
// test because it normally sits at byte 0. With a shadow this also opens the array bracket, which
// the caller closes with endArrays() once it has added its own arrays.
void InterleavedGeometryBuffers::enableVertexAttributes(const ShaderState& shader,
                                                        const AttributeLabels& labels,
                                                        GlStateShadow* lean) {
    if (lean != nullptr) lean->beginArrays();
    enableArray(shader.locations.positionLoc, 3, mStrideBytes, mPositionOffset, labels.position,
                lean);
    if (mNormalOffset != 0 && shader.acceptsVertexNormals()) {
        enableArray(shader.locations.normalLoc, 3, mStrideBytes, mNormalOffset, labels.normal,
                    lean);
    }
    if (mColorOffset != 0 && shader.acceptsVertexColors()) {
        enableArray(shader.locations.colorLoc, 4, mStrideBytes, mColorOffset, labels.color, lean);
    }
    if (mBinormalOffset != 0 && shader.acceptsVertexBinormals()) {
        enableArray(shader.locations.binormalLoc, 3, mStrideBytes, mBinormalOffset, labels.binormal,
                    lean);
    }
    if (mTangentOffset != 0 && shader.acceptsVertexTangents()) {
        enableArray(shader.locations.tangentLoc, 3, mStrideBytes, mTangentOffset, labels.tangent,
                    lean);
    }
    if (mUvOffset != 0 && shader.acceptsTextureCoords()) {
        enableArray(shader.locations.texCoord0Loc, 2, mStrideBytes, mUvOffset, labels.uv, lean);
    }
}

// A null offset means the data is absent. The component counts come from the loader or caller and
// are checked here because glVertexAttribPointer would reject a bad one.
bool InterleavedGeometryBuffers::feedsBoneArrays(const ShaderState& shader) const {
    return mSkinning.boneIndexOffset != nullptr && mSkinning.boneWeightOffset != nullptr &&
           shader.acceptsBones() && isAttributeSize(mSkinning.boneIndexSize) &&
           isAttributeSize(mSkinning.boneWeightSize);
}

void InterleavedGeometryBuffers::drawBones(Shape3D* shape, Camera* camera, int pass) {
    GlStateShadow* lean = leanOf(shape);
    ShaderState* shader = beginDraw(shape, camera, pass, kBonesSteps, lean);
    if (shader == nullptr) return;
    const SkinningLayout& skin = mSkinning;
    // Decided once and reused at the end, so that the arrays switched off are the ones switched
    // on.
    const bool boneArrays = feedsBoneArrays(*shader);
    if (boneArrays) {
        // Indices are bytes read as whole numbers, not normalised: they address the palette.
        pointBoneArray(shader->locations.boneIndexLoc, skin.boneIndexSize, GL_UNSIGNED_BYTE,
                       skin.boneIndexStride, skin.boneIndexOffset, lean);
        pointBoneArray(shader->locations.boneWeightsLoc, skin.boneWeightSize, GL_FLOAT,
                       skin.boneWeightStride, skin.boneWeightOffset, lean);
    }
    shader->setShaderConstants(shape, camera, pass);
    // Comes after the bone arrays so they fall inside the same bracket as the other attributes.
    if (lean != nullptr) lean->endArrays();

    // A shader without bone support still gets its batches drawn, just with no bone uniform set,
    // so the vertices keep their unskinned positions.
    const bool bones = shader->acceptsBones();
    const bool palettes = skin.boneIndexSize != 0 && skin.boneWeightSize != 0;
    const bool normalPalettes = palettes && shader->acceptsLighting();
    // If either table is missing there are no ranges to read, and the loop draws nothing.
    const int batches = skin.batchBoneCounts != nullptr && skin.batchFirstTriangles != nullptr
                            ? skin.boneBatchCount
                            : 0;
    // The batch offsets count whole triangles of the element buffer's own index size.
    const intptr_t triangleBytes = 3 * bytesPerIndex(mIndexType);
    // A batch ends where the next begins, and the last at numFaces. With first triangles 0 and
    // 100, 250 faces and short indices, the batches draw 300 indices from byte 0 and 450 from byte
    // 600.
    for (int b = 0; b < batches; ++b) {
        const int first = skin.batchFirstTriangles[b];
        const int end = b + 1 < batches ? skin.batchFirstTriangles[b + 1] : skin.numFaces;
        // A reversed range is no batch; GL would refuse its negative count unchecked.
        if (end < first) continue;
        if (bones) {
            // The count uniform is the influences per vertex; the palette size is the upload's.
            if (palettes) {
                const GLsizei n = skin.batchBoneCounts[b];
                // The shape is asked only after the size test has failed. This is a warning and
                // not a refusal: the upload below still passes n, and GL ignores matrices beyond
                // the end of the uniform array.
                if (n > shader->locations.boneMatrixArraySize && shape->firstBatchPastPalette()) {
                    logw_impl(kBonesTag,
                              "a bone batch of %d bones is drawn by a shader state whose palette "
                              "holds %d: its vertices bound to the bones past that are misplaced",
                              static_cast<int>(n),
                              static_cast<int>(shader->locations.boneMatrixArraySize));
                }
                glUniform1i(shader->locations.boneCountLoc, skin.boneIndexSize);
                glUniformMatrix4fv(shader->locations.boneMatrixArrayLoc, n, GL_FALSE,
                                   shape->getBoneTransform(b));
                // The second palette is a 3x3 matrix per bone, uploaded just for shaders that
                // accept lighting, and with the same count n as the first.
                if (normalPalettes) {
                    glUniformMatrix3fv(shader->locations.boneMatrixArrayITLoc, n, GL_FALSE,
                                       shape->getBoneTransformIT(b));
                }
            } else {
                // Uniforms keep their value in the program between draws, so the count is reset
                // explicitly; otherwise one from an earlier mesh would still apply.
                glUniform1i(shader->locations.boneCountLoc, 0);
            }
        }
        glDrawElements(GL_TRIANGLES, 3 * (end - first), mIndexType,
                       reinterpret_cast<const void*>(triangleBytes * first));
    }

    if (lean == nullptr) endDraw(*shader, kBonesSteps, boneArrays);
}
