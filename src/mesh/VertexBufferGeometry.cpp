/*
 * Carries a mesh's vertex buffer through its life in GL: join the context, generate the names,
 * upload the array the subclass points at, and later delete or forget the names. The context link
 * remembers where the names were made, so a delete runs there at once or is queued. setLive raises
 * mLive before populateBuffer, which does nothing on an object that is not live.
 */
#include "mesh/VertexBufferGeometry.h"

#include "bridge/GlError.h"
#include "geometry/spatial/Extents.h"
#include "render/RenderManager.h"

VertexBufferGeometry::VertexBufferGeometry(int floatsPerVertex, const char* liveCheckLabel)
    : mFloatsPerVertex(floatsPerVertex),
      mStrideBytes(4 * floatsPerVertex),
      mBound(vector3{0, 0, 0}, 0.0f),
      mLiveCheckLabel(liveCheckLabel) {}

VertexBufferGeometry::~VertexBufferGeometry() {
    releaseNames();
}

void VertexBufferGeometry::releaseNames() {
    // Repeating this does no harm: after leave() the link has no group, and deleteNames ignores
    // such a link.
    mContextLink.deleteNames(GlNameKind::Buffer, &mVbo, 1);
    mVbo = 0;
    mContextLink.leave();
}

void VertexBufferGeometry::setLive(bool live) {
    if (live == mLive) return;
    if (live) {
        if (RenderManager::refusedWithoutContext(mLiveCheckLabel, "not made live")) return;
        mLive = true;
        mLostWithContext = false;
        mContextLink.join();
        glGenBuffers(1, &mVbo);
        createExtraBuffers();
        glErrorCheck(mLiveCheckLabel);
        // Recomputed because a subclass can change mFloatsPerVertex after construction; 8 floats
        // give 32 bytes, which uploadVertices multiplies by the vertex count.
        mStrideBytes = 4 * mFloatsPerVertex;
        populateBuffer();
    } else {
        mLive = false;
        mContextLink.deleteNames(GlNameKind::Buffer, &mVbo, 1);
        mVbo = 0;
        // Must precede leave(): an unlinked object's deletes are dropped.
        deleteExtraBuffers();
        mContextLink.leave();
    }
}

void VertexBufferGeometry::forgetContext() {
    mLive = false;
    mLostWithContext = true;
    mVbo = 0;
    forgetExtraBuffers();
}

void VertexBufferGeometry::uploadVertices() {
    glBindBuffer(GL_ARRAY_BUFFER, mVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mNumVertices) * mStrideBytes, mData,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VertexBufferGeometry::computeExtents(const float* data, int count, int stride, vector3& min,
                                          vector3& max) {
    ::computeExtents(data, count, stride, min, max);
}

void VertexBufferGeometry::calculateBoundingSphere(vector3& min, vector3& max) {
    ::calculateBoundingSphere(min, max, mBound);
}

void VertexBufferGeometry::recomputeBound() {
    vector3 min;
    vector3 max;
    computeExtents(mData, mNumVertices, mFloatsPerVertex, min, max);
    calculateBoundingSphere(min, max);
}

void VertexBufferGeometry::dropTriangles() {
    mTriangles.reset();
    mNumTriangles = 0;
}
