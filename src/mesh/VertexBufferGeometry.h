// What the drawing meshes share: one GL vertex buffer that exists only while live, the vertex
// array it is filled from (floats per vertex, position first), the bound of those positions and
// the pick list of triangle records.
//
// The vertex array is the subclass's to point at (its own or the supplier's memory); this class
// only reads it. setLive(true) creates the vertex buffer, and through createExtraBuffers() what
// the subclass keeps beside it, then uploads with populateBuffer(); setLive(false) deletes them.
// After a context loss the names are forgotten without a GL call and the object is not live;
// setLive(true) uploads again from the memory it still points at. Destroyed while live, it
// releases its names (at once where its context is current, else on its GL thread's next
// render-manager call).
#pragma once

#include <GLES2/gl2.h>

#include <memory>

#include "geometry/GeometryBuffers.h"
#include "geometry/spatial/Sphere.h"
#include "platform/GlContextLink.h"

class VertexBufferGeometry : public GeometryBuffers {
public:
    ~VertexBufferGeometry() override;
    VertexBufferGeometry(const VertexBufferGeometry&) = delete;
    VertexBufferGeometry& operator=(const VertexBufferGeometry&) = delete;

    // A repeated state changes nothing: a second setLive(true) would orphan the first buffer.
    // Neither does true without a current context (one log line).
    void setLive(bool live) override;
    // Copies the vertices (and what else the kind keeps in GL) into the buffers; nothing when
    // not live.
    virtual void populateBuffer() = 0;

    Bound* getBound() override { return &mBound; }
    bool lostWithContext() const override { return mLostWithContext; }
    void computeExtents(const float* data, int count, int stride, vector3& min, vector3& max);
    void calculateBoundingSphere(vector3& min, vector3& max);

    // ---- queries
    bool isLive() const { return mLive; }
    GLuint getVbo() const { return mVbo; }
    int getStrideBytes() const { return mStrideBytes; }
    int getFloatsPerVertex() const { return mFloatsPerVertex; }
    int getNumVertices() const { return mNumVertices; }
    const float* getTriangles() const { return mTriangles.get(); }
    int getNumTriangles() const { return mNumTriangles; }

    // The context is gone: every buffer name is dropped without a GL call, not live. Data,
    // layout and bound stay.
    void forgetContext();

protected:
    // liveCheckLabel names the GL error check after the buffers are created.
    VertexBufferGeometry(int floatsPerVertex, const char* liveCheckLabel);

    // setLive's steps for buffers beside the vertex buffer: created before the check that
    // follows the vertex buffer's creation, deleted after it.
    virtual void createExtraBuffers() {}
    virtual void deleteExtraBuffers() {}
    virtual void forgetExtraBuffers() {}

    // Binds the vertex buffer, fills it with mNumVertices vertices of mStrideBytes from mData,
    // and unbinds it.
    void uploadVertices();
    // The bound of the positions, stepping through the vertices by mFloatsPerVertex.
    void recomputeBound();
    void dropTriangles();
    // Deletes (or queues) the vertex buffer and leaves the context's list: what a destructor
    // does first, after the names of its own.
    void releaseNames();
    // The link through which a subclass deletes the names it keeps beside the vertex buffer.
    GlContextLink& contextLink() { return mContextLink; }

    GLuint mVbo = 0;
    bool mLive = false;
    bool mLostWithContext = false;
    float* mData = nullptr;
    int mNumVertices = 0;
    int mFloatsPerVertex;
    int mStrideBytes;
    Sphere mBound;
    // Triangle records for picking, built at the first pick after new data.
    std::unique_ptr<float[]> mTriangles;
    int mNumTriangles = 0;

private:
    const char* mLiveCheckLabel;
    GlContextLink::Of<VertexBufferGeometry> mContextLink{this};
};
