// The abstract geometry a shape draws: interleaved meshes, skinned meshes, nine-patch panels.
// Geometry does not own the vertex memory handed to it; GL buffers exist only while live.
// Shapes that hold it are linked into its holders; its destruction leaves them without geometry.
#pragma once

#include <cstddef>

#include "bridge/Holders.h"
#include "bridge/Log.h"
#include "math/Matrix4x4.h"
#include "math/Vector.h"

class Bound;
class Camera;
class Shape3D;

class GeometryBuffers {
public:
    GeometryBuffers() : mMvpMatrix(matrix4x4::Identity()) {}

    // Virtual slots, in this order.
    virtual ~GeometryBuffers() {
        if (const int shapes = mHolders.dropAll()) {
            logw_impl("Shape3D",
                      "geometry destroyed while %d live shape(s) held it; they draw nothing until "
                      "they get another",
                      shapes);
        }
    }
    // Binds the buffers, sends camera view-projection x shape world as the MVP matrix, has the
    // shader feed its other uniforms and issues the draw calls.
    virtual void draw(Shape3D* shape, Camera* camera, int pass) = 0;
    virtual void setLive(bool live) = 0;
    // Bound of the vertices in object space.
    virtual Bound* getBound() = 0;
    // Ray against the triangles in object space; what uvt and point receive is the kind's.
    virtual bool intersect(vector3 origin, vector3 direction, float* uvt, float* point) = 0;
    virtual bool hasVertexColor() = 0;
    // Whether the buffers died with a lost GL context and the geometry has not been made live
    // since; a shape does not draw such geometry. Geometry without buffers of its own never is.
    virtual bool lostWithContext() const { return false; }
    // As intersect, for the triangle met at the smallest t >= 0: what an eye at the origin
    // sees. Geometry without triangles to pick is never hit.
    virtual bool intersectNearest(vector3, vector3, float*, float*) { return false; }

    const matrix4x4& getMvpMatrix() const { return mMvpMatrix; }
    Holders& holders() { return mHolders; }

    // Hints for the bins, which reach thousands of geometries a frame in no order (a mesh per
    // shape, allocated among the app's other objects). Only the cache is affected.
    // prefetchObject asks for the first kDrawBytes of the object, where every kind keeps what
    // its bound and its draw read (the MVP matrix is written there too); prefetchDrawData, once
    // those lines have arrived, for the kind's own arrays a draw reads.
    static constexpr size_t kDrawBytes = 320;
    void prefetchObject() const {
        const char* at = reinterpret_cast<const char*>(this);
        for (size_t offset = 0; offset < kDrawBytes; offset += 64)
            __builtin_prefetch(at + offset, 1);
    }
    virtual void prefetchDrawData() const {}

protected:
    // The model-view-projection of the draw in progress.
    matrix4x4 mMvpMatrix;

private:
    Holders mHolders;
};
