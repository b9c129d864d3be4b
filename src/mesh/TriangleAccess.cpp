// Picking on interleaved geometry: the triangle list gathered from the vertex array and its
// strips, and the ray test over it. Positions are the first three floats of a vertex and the
// texture coordinate its last two, whatever the layout offsets say.
#include <cstdint>
#include <new>

#include "geometry/RayTriangle.h"
#include "mesh/InterleavedGeometryBuffers.h"

namespace {

// Smallest vertex that holds the position the records copy.
constexpr int kMinFloatsPerVertex = 3;

}  // namespace

// Only these two modes can be picked; a triangle fan, lines or points get no triangle list.
bool InterleavedGeometryBuffers::isTriangleMode(unsigned int mode) {
    return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP;
}

// Turns entry i of a strip into a vertex number, or -1 if the strip, the entry or the vertex is
// out of range. With mNumStrips at 0 the mesh has no indices: strip is ignored and i is the vertex
// itself. The other accessors here go through this check before touching mData.
long long InterleavedGeometryBuffers::vertexNumber(int strip, int i) const {
    if (mData == nullptr || i < 0) return -1;
    // The wide type keeps large 32-bit indices positive. 4294967295 stays that value and fails the
    // range test at the end; in an int it would turn into -1.
    long long vertex = i;
    if (mNumStrips != 0) {
        if (strip < 0 || strip >= mNumStrips || mIndexData[strip] == nullptr) return -1;
        if (i >= mIndexCounts[strip]) return -1;
        switch (mIndexType) {
            case GL_UNSIGNED_SHORT:
                vertex = static_cast<const uint16_t*>(mIndexData[strip])[i];
                break;
            case GL_UNSIGNED_INT:
                vertex = static_cast<const uint32_t*>(mIndexData[strip])[i];
                break;
            default: vertex = 0; break;
        }
    }
    // An index past the vertex data would have the pick read memory that is not the mesh's.
    return vertex < mNumVertices ? vertex : -1;
}

// Returns a float offset into mData, not a vertex number: vertex 5 with 8 floats per vertex gives
// 40.
int InterleavedGeometryBuffers::getIndex(int strip, int i) const {
    const long long vertex = vertexNumber(strip, i);
    return vertex < 0 ? -1 : static_cast<int>(vertex * mFloatsPerVertex);
}

// Hands out pointers into the mesh's own array, not copies, so writing through them changes the
// mesh. On false both outputs are left as they were.
bool InterleavedGeometryBuffers::getPositionUv(int strip, int i, float** position,
                                               float** uv) const {
    const long long vertex = vertexNumber(strip, i);
    if (vertex < 0) return false;
    float* first = mData + vertex * mFloatsPerVertex;
    *position = first;
    *uv = first + mFloatsPerVertex - 2;
    return true;
}

// Does no checking: vertex must already have passed vertexNumber(). With 8 floats per vertex the
// coordinate comes from floats 6 and 7; with only 3 there is no separate one, and y and z are
// repeated.
void InterleavedGeometryBuffers::writeVertexRecord(long long vertex, float* out) const {
    const float* v = mData + vertex * mFloatsPerVertex;
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
    out[3] = v[mFloatsPerVertex - 2];
    out[4] = v[mFloatsPerVertex - 1];
}

bool InterleavedGeometryBuffers::getTriangle(int strip, int t, float* out, int o0, int o1,
                                             int o2) const {
    if (out == nullptr || !isTriangleMode(mMode)) return false;
    if (mMode == GL_TRIANGLE_STRIP) return getTriangleStrip(strip, t, out, o0, o1, o2);
    // In a plain list triangles share no entries: t = 4 uses 12, 13 and 14. All three are checked
    // before anything is written, so a failure leaves out untouched.
    const long long v0 = vertexNumber(strip, 3 * t);
    const long long v1 = vertexNumber(strip, 3 * t + 1);
    const long long v2 = vertexNumber(strip, 3 * t + 2);
    if (v0 < 0 || v1 < 0 || v2 < 0) return false;
    writeVertexRecord(v0, out + o0);
    writeVertexRecord(v1, out + o1);
    writeVertexRecord(v2, out + o2);
    return true;
}

bool InterleavedGeometryBuffers::getTriangleStrip(int strip, int t, float* out, int o0, int o1,
                                                  int o2) const {
    if (out == nullptr || !isTriangleMode(mMode)) return false;
    // GL flips every odd triangle of a strip to keep the winding of the even ones.
    const bool odd = (t & 1) != 0;
    // Triangle 2 uses entries 2, 3, 4, while triangle 3 uses 4, 3, 5.
    const long long v0 = vertexNumber(strip, odd ? t + 1 : t);
    const long long v1 = vertexNumber(strip, odd ? t : t + 1);
    const long long v2 = vertexNumber(strip, t + 2);
    if (v0 < 0 || v1 < 0 || v2 < 0) return false;
    writeVertexRecord(v0, out + o0);
    writeVertexRecord(v1, out + o1);
    writeVertexRecord(v2, out + o2);
    return true;
}

namespace {

// Five entries make 3 triangles as a strip but 1 as a list, where the 2 left over are ignored.
long long trianglesOf(unsigned int mode, long long count) {
    if (count <= 0) return 0;
    return mode == GL_TRIANGLE_STRIP ? (count > 2 ? count - 2 : 0) : count / 3;
}

}  // namespace

// Gives an upper bound for the allocation, since triangles with bad indices are still counted.
// Strips are counted one by one because none runs on into the next: two strips of 5 entries make 3
// + 3 = 6 triangles, not 8.
void InterleavedGeometryBuffers::computeTriangleCount() {
    long long total = 0;
    if (isTriangleMode(mMode) && mFloatsPerVertex >= kMinFloatsPerVertex) {
        if (mNumStrips == 0) {
            total = trianglesOf(mMode, mNumVertices);
        } else {
            for (int s = 0; s < mNumStrips; ++s) {
                if (mIndexData[s] != nullptr) total += trianglesOf(mMode, mIndexCounts[s]);
            }
        }
    }
    // The cap keeps mNumTriangles * kTriangleRecordFloats within an int, which the offsets in
    // populateTriangleBuffer() depend on.
    mNumTriangles = total > INT32_MAX / kTriangleRecordFloats ? INT32_MAX / kTriangleRecordFloats
                                                              : static_cast<int>(total);
}

void InterleavedGeometryBuffers::initializeTriangleBuffer() {
    if (!isTriangleMode(mMode)) {
        dropTriangles();
        return;
    }
    // An existing list is kept as it is, so changed vertices or indices show up in picks only
    // after dropTriangles().
    if (mData == nullptr || mTriangles != nullptr) return;
    computeTriangleCount();
    if (mNumTriangles < 1) return;
    mTriangles.reset(
        new (std::nothrow) float[static_cast<size_t>(mNumTriangles) * kTriangleRecordFloats]);
    if (mTriangles == nullptr) {
        // The count must not promise triangles without a list behind it. As mTriangles stays null,
        // the next pick tries again.
        mNumTriangles = 0;
        return;
    }
    populateTriangleBuffer();
}

void InterleavedGeometryBuffers::populateTriangleBuffer() {
    float* list = mTriangles.get();
    if (list == nullptr) return;
    // Until the end of this method mNumTriangles is the allocated capacity; afterwards it is the
    // number of triangles written. Both loops stop at the capacity, which matters when the count
    // was capped.
    const int capacity = mNumTriangles;
    int written = 0;
    // A mesh without indices is handled as a single run over all its vertices.
    const int strips = mNumStrips == 0 ? 1 : mNumStrips;
    for (int s = 0; s < strips && written < capacity; ++s) {
        const long long count =
            mNumStrips == 0 ? mNumVertices : (mIndexData[s] != nullptr ? mIndexCounts[s] : 0);
        const long long triangles = trianglesOf(mMode, count);
        for (long long t = 0; t < triangles && written < capacity; ++t) {
            const int o = written * kTriangleRecordFloats;
            // A rejected triangle does not advance written, so the next good one takes its place.
            // With 10 counted and 2 rejected, the list holds 8 in a row.
            if (getTriangle(s, static_cast<int>(t), list, o, o + kVertexRecordFloats,
                            o + 2 * kVertexRecordFloats)) {
                ++written;
            }
        }
    }
    mNumTriangles = written;
}

// Builds the list on first use and reports whether there is anything to test. If every triangle
// was rejected, the empty list stays allocated, so later picks return false without building it
// again.
bool InterleavedGeometryBuffers::triangleListReady() {
    if (mTriangles == nullptr) {
        if (!isTriangleMode(mMode)) {
            mNumTriangles = 0;
            return false;
        }
        if (mData == nullptr) return false;
        initializeTriangleBuffer();
    }
    return mNumTriangles >= 1;
}

bool InterleavedGeometryBuffers::intersect(vector3 origin, vector3 direction, float* uvt,
                                           float* point) {
    if (!triangleListReady()) return false;
    return intersectTriangleList(mTriangles.get(), mNumTriangles, origin, direction, uvt, point);
}

// Shares the cached list with intersect(), so whichever is called first pays for building it.
bool InterleavedGeometryBuffers::intersectNearest(vector3 origin, vector3 direction, float* uvt,
                                                  float* point) {
    if (!triangleListReady()) return false;
    return intersectTriangleListNearest(mTriangles.get(), mNumTriangles, origin, direction, uvt,
                                        point);
}
