/*
 * Derives the corners and six planes of a view frustum from projection values and camera vectors,
 * then classifies shapes by their signed distance to those planes. setCamInternals stores only
 * distances and half extents; setCamDef turns them into geometry, so the planes lag behind until
 * it runs. The tests read nothing but the planes. Construction and both setters draw a new
 * revision from one counter shared by the process.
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

// The atomic pre-increment hands out distinct values even to frustums set up on different threads,
// and the first one given is 1.
std::atomic<uint64_t> sLastRevision{0};

}  // namespace

FrustumG::FrustumG()
    : planeNormals{},
      nearTopLeft{},
      nearTopRight{},
      nearBottomLeft{},
      nearBottomRight{},
      farTopLeft{},
      farBottomRight{},
      farBottomLeft{},
      farTopRight{},
      nearDist(0.0f),
      farDist(0.0f),
      ratio(0.0f),
      angle(0.0f),
      tanHalfAngle(0.0f),
      nearHalfWidth(0.0f),
      nearHalfHeight(0.0f),
      farHalfWidth(0.0f),
      farHalfHeight(0.0f),
      mRevision(++sLastRevision) {}

void FrustumG::noteGeometryChanged() {
    mRevision = ++sLastRevision;
}

void FrustumG::setCamInternals(float a, float r, float nearD, float farD) {
    angle = a;
    ratio = r;
    nearDist = nearD;
    farDist = farD;
    // Half the angle spans the axis to the top edge: at 90 degrees the tangent is 1, so each half
    // height equals its distance.
    tanHalfAngle = static_cast<float>(tan(a * 0.5));
    nearHalfHeight = nearD * tanHalfAngle;
    nearHalfWidth = nearHalfHeight * r;
    farHalfHeight = fabsf(farD) * tanHalfAngle;
    farHalfWidth = farHalfHeight * r;
    noteGeometryChanged();
}

void FrustumG::setCamDef(vector3 const& position, vector3 const& lookAt, vector3 const& up) {
    // Camera basis: X right, Y up, Z forward (Y = X x Z keeps Y on the side of up).
    const vector3 zAxis = normalizedUnlessZero(sub(lookAt, position));
    // Looking along (0, 0, -1) with up (0, 1, 0) gives side (1, 0, 0). An up that is not
    // orthogonal only changes the length of side, which the normalisation removes.
    vector3 side;
    Vec3CrossProductF(side, zAxis, up);
    const vector3 xAxis = normalizedUnlessZero(side);
    vector3 yAxis;
    Vec3CrossProductF(yAxis, xAxis, zAxis);

    const vector3 nc = add(position, scaled(zAxis, nearDist));
    const vector3 fc = add(position, scaled(zAxis, farDist));

    const vector3 nearUp = scaled(yAxis, nearHalfHeight);
    const vector3 nearRight = scaled(xAxis, nearHalfWidth);
    const vector3 farUp = scaled(yAxis, farHalfHeight);
    const vector3 farRight = scaled(xAxis, farHalfWidth);

    nearTopLeft = sub(add(nc, nearUp), nearRight);
    nearTopRight = add(add(nc, nearUp), nearRight);
    nearBottomLeft = sub(sub(nc, nearUp), nearRight);
    nearBottomRight = add(sub(nc, nearUp), nearRight);
    farTopLeft = sub(add(fc, farUp), farRight);
    farTopRight = add(add(fc, farUp), farRight);
    farBottomLeft = sub(sub(fc, farUp), farRight);
    farBottomRight = add(sub(fc, farUp), farRight);

    // The inward normals are the row combinations (last row +/- another) of the perspective
    // matrix times the view rotation, written out: the side planes tilt Z by the near-plane
    // slope, the near and far normals are Z scaled by the depth terms of that matrix.
    const float kx = nearDist / nearHalfWidth;
    // At a 90 degree angle ky is 1 and the top normal becomes Z - Y, pointing forward and down.
    // Both slopes divide by the near half extents, so these must be non-zero by now.
    const float ky = nearDist / nearHalfHeight;
    const float depth = farDist - nearDist;
    planeNormals[TOP] = sub(zAxis, scaled(yAxis, ky));
    planeNormals[BOTTOM] = add(zAxis, scaled(yAxis, ky));
    planeNormals[LEFT] = add(zAxis, scaled(xAxis, kx));
    planeNormals[RIGHT] = sub(zAxis, scaled(xAxis, kx));
    // With 0 < nearDist < farDist the near normal points forward and the far one back. The factors
    // survive only in planeNormals, since setNormalAndPoint normalises its own copy.
    planeNormals[NEARP] = scaled(zAxis, 2.0f * farDist / depth);
    planeNormals[FARP] = scaled(zAxis, -2.0f * nearDist / depth);

    planes[TOP].setNormalAndPoint(planeNormals[TOP], nearTopLeft);
    planes[BOTTOM].setNormalAndPoint(planeNormals[BOTTOM], nearBottomRight);
    planes[LEFT].setNormalAndPoint(planeNormals[LEFT], nearBottomLeft);
    planes[RIGHT].setNormalAndPoint(planeNormals[RIGHT], nearTopRight);
    planes[NEARP].setNormalAndPoint(planeNormals[NEARP], nearTopRight);
    planes[FARP].setNormalAndPoint(planeNormals[FARP], farTopLeft);
    noteGeometryChanged();
}

int FrustumG::pointInFrustum(vector3 const& p) {
    for (const Plane& plane : planes) {
        if (plane.distance(p) < 0.0f) return OUTSIDE;
    }
    return INSIDE;
}

int FrustumG::sphereInFrustum(vector3 const& center, float radius) {
    int result = INSIDE;
    for (const Plane& plane : planes) {
        const float dist = plane.distance(center);
        // With radius 2, a distance of -3 ends the test, 1 marks a crossing and 2 still counts as
        // inside. A later plane can still turn INTERSECT into OUTSIDE, so the loop goes on.
        if (dist < -radius) return OUTSIDE;
        if (dist < radius) result = INTERSECT;
    }
    return result;
}

int FrustumG::boxInFrustum(AxisAlignedABox const& box) {
    int result = INSIDE;
    for (const Plane& plane : planes) {
        // If even the corner farthest along the inward normal is behind the plane, the whole box
        // is. If only the opposite corner is behind, the box straddles the plane.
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
