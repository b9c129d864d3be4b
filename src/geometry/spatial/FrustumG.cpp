/*
 * Turns a camera description into eight corner points and six inward planes, then classifies
 * shapes by their signed distance to each plane. setCamInternals stores the half extents of the
 * near and far rectangles, and setCamDef places them in space and derives the planes that the
 * tests loop over. Both setters finish by drawing a new revision from a counter shared by all
 * frustums, so cached answers can be matched to the geometry that gave them.
 */
#include "geometry/spatial/FrustumG.h"

#include <atomic>
#include <cmath>

#include "geometry/spatial/SpatialVector.h"

using spatial::add;
using spatial::normalizedUnlessZero;
using spatial::scaled;
using spatial::sub;

namespace {

// Atomic so that frustums changed on different threads still draw distinct numbers. It is
// incremented before use, so the first value handed out is 1.
std::atomic<uint64_t> sLastRevision{0};

}  // namespace

FrustumG::FrustumG()
    : mPlaneNormals{},
      mNearTopLeft{},
      mNearTopRight{},
      mNearBottomLeft{},
      mNearBottomRight{},
      mFarTopLeft{},
      mFarBottomRight{},
      mFarBottomLeft{},
      mFarTopRight{},
      mNearDist(0.0f),
      mFarDist(0.0f),
      mRatio(0.0f),
      mAngle(0.0f),
      mTanHalfAngle(0.0f),
      mNearHalfWidth(0.0f),
      mNearHalfHeight(0.0f),
      mFarHalfWidth(0.0f),
      mFarHalfHeight(0.0f),
      mRevision(++sLastRevision) {}

void FrustumG::noteGeometryChanged() {
    mRevision = ++sLastRevision;
}

void FrustumG::setCamInternals(float a, float r, float nearD, float farD) {
    mAngle = a;
    mRatio = r;
    mNearDist = nearD;
    mFarDist = farD;
    // Half the full angle spans the centre line to the top edge. With an angle of pi / 2, ratio 2,
    // near 1 and far 100, the tangent is 1, the near half extents are 2 x 1 and the far ones 200 x
    // 100.
    mTanHalfAngle = static_cast<float>(tan(a * 0.5));
    mNearHalfHeight = nearD * mTanHalfAngle;
    mNearHalfWidth = mNearHalfHeight * r;
    mFarHalfHeight = fabsf(farD) * mTanHalfAngle;
    mFarHalfWidth = mFarHalfHeight * r;
    noteGeometryChanged();
}

void FrustumG::setCamDef(vector3 const& position, vector3 const& lookAt, vector3 const& up) {
    // Camera basis: X right, Y up, Z forward (Y = X x Z keeps Y on the side of up).
    const vector3 zAxis = normalizedUnlessZero(sub(lookAt, position));
    vector3 side;
    Vec3CrossProductF(side, zAxis, up);
    // up need not be perpendicular to the view direction, so this cross product can be shorter
    // than a unit vector. yAxis needs no such step, being the product of two perpendicular unit
    // vectors.
    const vector3 xAxis = normalizedUnlessZero(side);
    vector3 yAxis;
    Vec3CrossProductF(yAxis, xAxis, zAxis);

    const vector3 nc = add(position, scaled(zAxis, mNearDist));
    const vector3 fc = add(position, scaled(zAxis, mFarDist));

    const vector3 nearUp = scaled(yAxis, mNearHalfHeight);
    const vector3 nearRight = scaled(xAxis, mNearHalfWidth);
    const vector3 farUp = scaled(yAxis, mFarHalfHeight);
    const vector3 farRight = scaled(xAxis, mFarHalfWidth);

    mNearTopLeft = sub(add(nc, nearUp), nearRight);
    mNearTopRight = add(add(nc, nearUp), nearRight);
    mNearBottomLeft = sub(sub(nc, nearUp), nearRight);
    mNearBottomRight = add(sub(nc, nearUp), nearRight);
    mFarTopLeft = sub(add(fc, farUp), farRight);
    mFarTopRight = add(add(fc, farUp), farRight);
    mFarBottomLeft = sub(sub(fc, farUp), farRight);
    mFarBottomRight = add(sub(fc, farUp), farRight);

    // The inward normals are the row combinations (last row +/- another) of the perspective
    // matrix times the view rotation, written out: the side mPlanes tilt Z by the near-plane
    // slope, the near and far normals are Z scaled by the depth terms of that matrix.
    const float kx = mNearDist / mNearHalfWidth;
    // The near distance cancels out, leaving 1 / tan(angle / 2) here and that value divided by the
    // ratio in kx. For an angle of pi / 2 and ratio 2, ky is 1 and kx is 0.5, so the right plane's
    // normal is Z - 0.5 X, which is zero where x = 2z.
    const float ky = mNearDist / mNearHalfHeight;
    const float depth = mFarDist - mNearDist;
    mPlaneNormals[TOP] = sub(zAxis, scaled(yAxis, ky));
    mPlaneNormals[BOTTOM] = add(zAxis, scaled(yAxis, ky));
    mPlaneNormals[LEFT] = add(zAxis, scaled(xAxis, kx));
    mPlaneNormals[RIGHT] = sub(zAxis, scaled(xAxis, kx));
    mPlaneNormals[NEARP] = scaled(zAxis, 2.0f * mFarDist / depth);
    mPlaneNormals[FARP] = scaled(zAxis, -2.0f * mNearDist / depth);

    // Any point on a plane fixes its offset, so each plane takes one corner that lies on it.
    mPlanes[TOP].setNormalAndPoint(mPlaneNormals[TOP], mNearTopLeft);
    mPlanes[BOTTOM].setNormalAndPoint(mPlaneNormals[BOTTOM], mNearBottomRight);
    mPlanes[LEFT].setNormalAndPoint(mPlaneNormals[LEFT], mNearBottomLeft);
    mPlanes[RIGHT].setNormalAndPoint(mPlaneNormals[RIGHT], mNearTopRight);
    mPlanes[NEARP].setNormalAndPoint(mPlaneNormals[NEARP], mNearTopRight);
    mPlanes[FARP].setNormalAndPoint(mPlaneNormals[FARP], mFarTopLeft);
    noteGeometryChanged();
}

int FrustumG::pointInFrustum(vector3 const& p) {
    for (const Plane& plane : mPlanes) {
        if (plane.distance(p) < 0.0f) return OUTSIDE;
    }
    return INSIDE;
}

int FrustumG::sphereInFrustum(vector3 const& center, float radius) {
    int result = INSIDE;
    for (const Plane& plane : mPlanes) {
        const float dist = plane.distance(center);
        // A sphere counts as outside once it is wholly behind one plane. With radius 2, a distance
        // of -3 gives OUTSIDE, 1 gives INTERSECT and 2 leaves INSIDE. The loop goes on after
        // INTERSECT because a later plane may still rule the sphere out.
        if (dist < -radius) return OUTSIDE;
        if (dist < radius) result = INTERSECT;
    }
    return result;
}

int FrustumG::boxInFrustum(AxisAlignedABox const& box) {
    int result = INSIDE;
    for (const Plane& plane : mPlanes) {
        // If even the corner farthest along the normal is behind the plane, the whole box is. The
        // opposite corner then shows whether the box straddles it.
        if (plane.distance(box.getVertexPoint(plane.normal)) < 0.0f) return OUTSIDE;
        if (plane.distance(box.getVertexNormal(plane.normal)) < 0.0f) result = INTERSECT;
    }
    return result;
}

int FrustumG::pointInFrustum(vector3 const& p, int&) {
    return pointInFrustum(p);
}

int FrustumG::sphereInFrustum(vector3 const& center, float radius, int&) {
    return sphereInFrustum(center, radius);
}
