#include "pod/PodMesh.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "bridge/Log.h"
#include "pod/PodLayout.h"
#include "pod/PodSceneData.h"

namespace {

// Components the geometry reads of each attribute, all floats (InterleavedGeometryBuffers).
constexpr uint32_t kPositionFloats = 3;
constexpr uint32_t kNormalFloats = 3;
constexpr uint32_t kUvFloats = 2;
constexpr uint32_t kColorFloats = 4;
// Skinned drawing reads bone indices as unsigned bytes and weights as floats, 1 to 4 of each.
constexpr uint32_t kMaxInfluences = 4;

bool present(const PodChannel& c) {
    return c.n > 0;
}

long offsetOf(const PodChannel& c) {
    return static_cast<long>(podChannelOffset(c));
}

bool convertibleToFloats(const PodChannel& c) {
    return c.type == POD_TYPE_FLOAT || c.type == POD_TYPE_FIXED;
}

bool boneIndicesUsable(const PodChannel& c) {
    return c.type == POD_TYPE_UNSIGNED_BYTE && c.n <= kMaxInfluences;
}

bool boneWeightsConvertible(const PodChannel& c) {
    return convertibleToFloats(c) && c.n <= kMaxInfluences;
}

// The geometry reads `floats` floats at the channel's offset with the vertex as stride.
bool floatsInPlace(const PodChannel& c, uint32_t floats, uint32_t vertexSize) {
    const long offset = offsetOf(c);
    // Two floats at offset 24 of a 32-byte vertex end at 32 and pass; at offset 28 they would end
    // at 36, inside the next vertex, and fail.
    return c.type == POD_TYPE_FLOAT && c.n >= floats && offset % 4 == 0 &&
           uint64_t(offset) + 4u * floats <= vertexSize;
}

const PodChannel* firstUvSet(const PodMeshData& m) {
    // Only set 0 is considered; further UV sets in the file are not handed to the geometry.
    return m.numUvSets > 0 && m.uvs != nullptr && present(m.uvs[0]) ? &m.uvs[0] : nullptr;
}

// Element v of a vertex channel: inside the interleaved vertex, or in the channel's own data,
// where each element takes the larger of the stride and its own size (PodLayout.h); the reader
// has checked both against the data it holds.
const unsigned char* element(const PodMeshData& m, const PodChannel& c, uint32_t v) {
    if (m.interleaved != nullptr) {
        // All interleaved channels step by the position's stride, because that is the size of the
        // whole vertex.
        return m.interleaved + uint64_t(v) * m.positions.stride + podChannelOffset(c);
    }
    const uint64_t size = uint64_t(podDataTypeSize(c.type)) * c.n;
    const uint64_t unit = c.stride > size ? c.stride : size;
    return c.data + uint64_t(v) * unit;
}

void readFloats(const PodMeshData& m, const PodChannel& c, uint32_t v, uint32_t count, float fill,
                float* out) {
    const unsigned char* p = element(m, c, v);
    for (uint32_t k = 0; k < count; ++k) {
        if (k >= c.n) {
            // Components the file does not store get the fill value: a two-component position is
            // given z = 0.
            out[k] = fill;
        } else if (c.type == POD_TYPE_FLOAT) {
            // memcpy is used because the source address need not be aligned for a float.
            std::memcpy(&out[k], p + 4 * k, 4);
        } else {
            int32_t fixed;
            std::memcpy(&fixed, p + 4 * k, 4);
            // Fixed point is 16.16, so a stored 98304 becomes 1.5. Double holds every 32-bit
            // integer exactly, which leaves a single rounding, on the way to float.
            out[k] = static_cast<float>(double(fixed) / 65536.0);
        }
    }
}

}  // namespace

namespace {

// What geometry filled from a mesh reads: the model and the mesh's copies.
struct SharedMeshMemory {
    std::shared_ptr<const void> model;
    std::shared_ptr<float[]> vertices;
    std::shared_ptr<unsigned char[]> indices;
};

}  // namespace

PodMesh::PodMesh(const PodMeshData* mesh, std::shared_ptr<const void> model) : mMesh(mesh) {
    if (layoutInPlace()) {
        mHasVertices = true;
    } else {
        mHasVertices = buildVertexCopy();
    }
    if (mHasVertices) compactIndices();
    if (model != nullptr) {
        mSharedMemory = std::make_shared<SharedMeshMemory>(
            SharedMeshMemory{std::move(model), mVertexCopy, mIndexCopy});
    }
}

PodMesh::~PodMesh() = default;

bool PodMesh::layoutInPlace() {
    const PodMeshData& m = *mMesh;
    if (m.interleaved == nullptr) return false;
    const uint32_t size = m.positions.stride;
    // The bound and the pick list take a vertex's first three floats as its position.
    if (size % 4 != 0 || !floatsInPlace(m.positions, kPositionFloats, size) ||
        offsetOf(m.positions) != 0) {
        return false;
    }
    // Filled locally and stored only on success, so a refusal halfway leaves mLayout at its
    // defaults.
    Layout l;
    l.stride = size;
    l.position = 0;
    // An attribute the geometry can read as it is keeps its place; one it could read after a
    // conversion needs the copy; any other one is left out either way. Offset 0 belongs to the
    // position, and the geometry takes it as "absent" for everything else.
    auto attribute = [&](const PodChannel* c, uint32_t floats, long& out) {
        if (c == nullptr || !present(*c) || offsetOf(*c) == 0) return true;
        if (floatsInPlace(*c, floats, size)) {
            out = offsetOf(*c);
            return true;
        }
        // False refuses the whole in-place layout: a fixed-point normal at offset 12 ends here and
        // forces the copy. An unsigned-byte colour gives true instead; its offset stays -1 and it
        // is simply not drawn.
        return !convertibleToFloats(*c);
    };
    if (!attribute(&m.normals, kNormalFloats, l.normal) ||
        !attribute(&m.tangents, kNormalFloats, l.tangent) ||
        !attribute(&m.binormals, kNormalFloats, l.binormal) ||
        !attribute(firstUvSet(m), kUvFloats, l.uv) ||
        !attribute(&m.colors, kColorFloats, l.color)) {
        return false;
    }
    const PodChannel& indices = m.boneIndices;
    const PodChannel& weights = m.boneWeights;
    // Skinning needs indices and weights together, so they are accepted or dropped as a pair.
    if (present(indices) && present(weights)) {
        const bool indicesInPlace = boneIndicesUsable(indices) && offsetOf(indices) > 0 &&
                                    uint64_t(offsetOf(indices)) + indices.n <= size;
        const bool weightsInPlace = weights.n <= kMaxInfluences && offsetOf(weights) > 0 &&
                                    floatsInPlace(weights, weights.n, size);
        if (indicesInPlace && weightsInPlace) {
            l.boneIndices = offsetOf(indices);
            l.boneWeights = offsetOf(weights);
            l.boneIndexCount = indices.n;
            l.boneWeightCount = weights.n;
        } else if (boneIndicesUsable(indices) && boneWeightsConvertible(weights)) {
            // Both channels could be used after a conversion, so the copy is worth its memory. If
            // either could not, the in-place layout is kept without bone data.
            return false;
        }
    }
    mLayout = l;
    return true;
}

bool PodMesh::buildVertexCopy() {
    const PodMeshData& m = *mMesh;
    const bool ownData = m.interleaved == nullptr;
    // A channel's data pointer matters only when the mesh has separate arrays; in interleaved
    // data, element() finds the channel by its offset.
    auto usable = [&](const PodChannel* c) {
        return c != nullptr && present(*c) && convertibleToFloats(*c) &&
               (!ownData || c->data != nullptr);
    };
    if (!usable(&m.positions)) {
        // A mesh that has no vertices to begin with fails without a log line.
        if (m.numVertices > 0) {
            loge_impl("POD", "Mesh positions of type %u cannot be drawn; the mesh has no vertices",
                      m.positions.type);
        }
        return false;
    }
    Layout l;
    uint32_t floats = 0;
    // Appends one attribute to the vertex and leaves the offset at -1 if the channel is unusable.
    // Position, normal and UV alone land at bytes 0, 12 and 24, giving 8 floats and a stride of
    // 32.
    auto place = [&](const PodChannel* c, uint32_t count, long& out) {
        if (!usable(c)) return;
        out = 4 * long(floats);
        floats += count;
    };
    place(&m.positions, kPositionFloats, l.position);
    place(&m.normals, kNormalFloats, l.normal);
    place(&m.tangents, kNormalFloats, l.tangent);
    place(&m.binormals, kNormalFloats, l.binormal);
    place(firstUvSet(m), kUvFloats, l.uv);
    place(&m.colors, kColorFloats, l.color);
    const PodChannel& indices = m.boneIndices;
    const PodChannel& weights = m.boneWeights;
    const bool bones = usable(&weights) && weights.n <= kMaxInfluences && present(indices) &&
                       boneIndicesUsable(indices) && (!ownData || indices.data != nullptr);
    if (bones) {
        l.boneWeightCount = weights.n;
        l.boneIndexCount = indices.n;
        // With two weights after such a 32-byte vertex, the weights start at 32, the index bytes
        // at 40, and the stride becomes 44.
        place(&weights, weights.n, l.boneWeights);
        // Up to four unsigned bytes fill one float's place.
        l.boneIndices = 4 * long(floats);
        floats += 1;
    }
    l.stride = 4 * floats;

    const uint64_t total = uint64_t(m.numVertices) * floats;
    // The trailing parentheses zero the array, so unused bytes of the bone index slot read as 0.
    // At least one float is allocated, and getInterleavedBuffer recognises a copy by this pointer
    // not being null.
    mVertexCopy.reset(new (std::nothrow) float[total > 0 ? total : 1]());
    if (mVertexCopy == nullptr) {
        loge_impl("POD", "No memory for the vertices of a mesh (%u vertices)", m.numVertices);
        return false;
    }
    for (uint32_t v = 0; v < m.numVertices; ++v) {
        float* out = mVertexCopy.get() + uint64_t(v) * floats;
        // Layout offsets are in bytes while out counts floats, hence the division: a normal at
        // byte 12 starts at float 3.
        readFloats(m, m.positions, v, kPositionFloats, 0.0f, out + l.position / 4);
        if (l.normal >= 0) readFloats(m, m.normals, v, kNormalFloats, 0.0f, out + l.normal / 4);
        if (l.tangent >= 0) readFloats(m, m.tangents, v, kNormalFloats, 0.0f, out + l.tangent / 4);
        if (l.binormal >= 0) {
            readFloats(m, m.binormals, v, kNormalFloats, 0.0f, out + l.binormal / 4);
        }
        if (l.uv >= 0) readFloats(m, m.uvs[0], v, kUvFloats, 0.0f, out + l.uv / 4);
        // A colour without alpha is opaque.
        if (l.color >= 0) readFloats(m, m.colors, v, kColorFloats, 1.0f, out + l.color / 4);
        if (bones) {
            readFloats(m, weights, v, weights.n, 0.0f, out + l.boneWeights / 4);
            // Bone indices are copied as raw bytes into their float-sized slot, because the draw
            // reads them as bytes; converting them to floats would garble them.
            std::memcpy(out + l.boneIndices / 4, element(m, indices, v), indices.n);
        }
    }
    mLayout = l;
    return true;
}

void PodMesh::compactIndices() {
    const PodChannel& faces = mMesh->faces;
    if (faces.data == nullptr) return;
    if (faces.type != POD_TYPE_UNSIGNED_SHORT && faces.type != POD_TYPE_INT) return;
    const uint64_t typeSize = podDataTypeSize(faces.type);
    // An element may hold several indices; elements start every `unit` bytes.
    const uint64_t perElement = faces.n > 0 ? faces.n : 1;
    const uint64_t unit = podIndexUnit(faces);
    if (unit == perElement * typeSize) return;
    const uint64_t count = podIndicesUsed(*mMesh);
    // The indices lie in the file's bytes, so their copy fits memory; the check keeps a 32-bit
    // size_t from cutting a count that does not.
    mIndexCopy.reset();
    if (count <= SIZE_MAX / typeSize) {
        mIndexCopy.reset(new (
            std::nothrow) unsigned char[count > 0 ? static_cast<size_t>(count * typeSize) : 1]);
    }
    if (mIndexCopy == nullptr) {
        loge_impl("POD", "No memory for the indices of a mesh; it is drawn without them");
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* from =
            faces.data + (i / perElement) * unit + (i % perElement) * typeSize;
        std::memcpy(mIndexCopy.get() + i * typeSize, from, static_cast<size_t>(typeSize));
    }
}

void* PodMesh::getInterleavedBuffer() {
    if (!mHasVertices) return nullptr;
    return mVertexCopy != nullptr ? static_cast<void*>(mVertexCopy.get()) : mMesh->interleaved;
}

void* PodMesh::getIndexBuffer() {
    if (!mHasVertices) return nullptr;
    return mIndexCopy != nullptr ? mIndexCopy.get() : mMesh->faces.data;
}

unsigned int PodMesh::getIndexDataType() {
    switch (mMesh->faces.type) {
        case POD_TYPE_UNSIGNED_SHORT: return GL_UNSIGNED_SHORT;
        // The file's type is signed, but non-negative indices have the same bits in both forms.
        case POD_TYPE_INT: return GL_UNSIGNED_INT;
        default:
            loge_impl("POD", "Error in getIndexDataType, unsupported type: %d",
                      static_cast<int>(mMesh->faces.type));
            return 0;
    }
}

int PodMesh::getIndexStride() {
    const PodChannel& faces = mMesh->faces;
    // The indices handed out are packed (compacted where the file spaces them wider), so strip i
    // starts i indices of this size into them.
    if (faces.type == POD_TYPE_UNSIGNED_SHORT || faces.type == POD_TYPE_INT) {
        return static_cast<int>(podDataTypeSize(faces.type));
    }
    return static_cast<int>(faces.stride);
}

int PodMesh::getNumVertices() {
    return mHasVertices ? static_cast<int>(mMesh->numVertices) : 0;
}

int PodMesh::getNumStrips() {
    return mHasVertices ? static_cast<int>(mMesh->numStrips) : 0;
}

// A mesh without strips presents its whole triangle list as strip 0. For real strips, a stored
// length of 5 gives 7 indices, since the first triangle takes three and each later one adds one.
int PodMesh::getStripSize(int strip) {
    if (!mHasVertices) return 0;
    if (mMesh->numStrips == 0) return strip == 0 ? getNumIndices() : 0;
    if (strip < 0 || unsigned(strip) >= mMesh->numStrips) return 0;
    // Stored lengths count triangles.
    return static_cast<int>(mMesh->stripLengths[strip] + 2);
}

int PodMesh::getVertexStride() {
    // Without vertices the answer is 12, the size of a bare position, instead of the 0 in the
    // unset layout.
    return mHasVertices ? static_cast<int>(mLayout.stride) : 4 * static_cast<int>(kPositionFloats);
}

int PodMesh::getNumIndices() {
    return mHasVertices ? static_cast<int>(podCountIndices(*mMesh)) : 0;
}

unsigned int PodMesh::getMode() {
    // Asking getNumStrips rather than the file's count makes a mesh without vertices report plain
    // triangles.
    return getNumStrips() != 0 ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
}

// The attribute pointers are byte offsets into the vertex buffer, not addresses. The position sits
// at offset 0 in both layouts, so null is its normal answer, while for other attributes null means
// absent.
void* PodMesh::getVertexPtr() {
    return offsetPointer(mLayout.position);
}
void* PodMesh::getNormalPtr() {
    return offsetPointer(mLayout.normal);
}
void* PodMesh::getTangentPtr() {
    return offsetPointer(mLayout.tangent);
}
void* PodMesh::getBinormalPtr() {
    return offsetPointer(mLayout.binormal);
}
void* PodMesh::getUVPtr() {
    return offsetPointer(mLayout.uv);
}
void* PodMesh::getColorPtr() {
    return offsetPointer(mLayout.color);
}

// This counts bone batches, not bones.
int PodMesh::getBoneCount() {
    return mHasVertices ? mMesh->numBatches : 0;
}
// This is the number of bone indices per vertex, not an index; it is 0 when the bone data was left
// out.
int PodMesh::getBoneIdx() {
    return static_cast<int>(mLayout.boneIndexCount);
}
int PodMesh::getBoneWeight() {
    return static_cast<int>(mLayout.boneWeightCount);
}
int* PodMesh::getBatchesPtr() {
    return mMesh->batchBoneCounts;
}
int PodMesh::getMeshNumFaces() {
    return static_cast<int>(mMesh->numFaces);
}
int* PodMesh::getBatchTriangleArrayPtr() {
    return mMesh->batchOffsets;
}
void* PodMesh::getBoneWeightPtr() {
    return offsetPointer(mLayout.boneWeights);
}
// Interleaved: every attribute's next element is one vertex further on.
int PodMesh::getBoneIdxStride() {
    return mLayout.boneIndexCount > 0 ? static_cast<int>(mLayout.stride) : 0;
}
int PodMesh::getBoneWeightStride() {
    return mLayout.boneWeightCount > 0 ? static_cast<int>(mLayout.stride) : 0;
}
// Both layouts put bone data after offset 0, so null here can only mean that there is none.
void* PodMesh::getBoneIdxPtr() {
    return offsetPointer(mLayout.boneIndices);
}
