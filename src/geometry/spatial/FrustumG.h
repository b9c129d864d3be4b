// View frustum held as six inward-facing planes; classifies points, spheres and boxes as
// OUTSIDE, INTERSECT or INSIDE. It works in whatever space the view vectors of setCamDef are
// given in (the camera uses world space).
//
// Usable after setCamInternals and then setCamDef. setCamDef must be repeated after every
// setCamInternals: the corners and planes are derived from the half extents it stores. The
// projection is expected to be a real one: 0 < nearDist < farDist, 0 < angle < pi, ratio > 0,
// and up not parallel to the view direction; otherwise the planes are degenerate (not checked).
#pragma once

#include <cstdint>

#include "geometry/spatial/AxisAlignedABox.h"
#include "geometry/spatial/Plane.h"

class FrustumG {
public:
    enum { OUTSIDE = 0, INTERSECT = 1, INSIDE = 2 };
    enum { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3, NEARP = 4, FARP = 5 };

    FrustumG();
    virtual ~FrustumG() {}

    // angle is the full vertical field of view in radians, ratio width / height.
    virtual void setCamInternals(float angle, float ratio, float nearDist, float farDist);
    // Eye position, a point it looks at, and the up direction (need not be orthogonal).
    virtual void setCamDef(vector3 const& position, vector3 const& lookAt, vector3 const& up);

    // A point or surface exactly on a plane counts as inside it.
    virtual int pointInFrustum(vector3 const& p);
    virtual int sphereInFrustum(vector3 const& center, float radius);
    virtual int boxInFrustum(AxisAlignedABox const& box);
    // Region forms: the plain frustum has no regions, so region is left as it was.
    virtual int pointInFrustum(vector3 const& p, int& region);
    virtual int sphereInFrustum(vector3 const& center, float radius, int& region);

    // Names the frustum's present geometry: a new value, unique in the process, at construction
    // and after each setter, never 0. Equal revisions give equal answers, so a caller may keep
    // an answer for as long as the revision it was given at stays the same.
    uint64_t revision() const { return mRevision; }

    // Geometry of the last setters, read-only: only the setters write it, so that the revision
    // follows every change.
    const Plane* planes() const { return mPlanes; }  // TOP .. FARP; normals point inwards
    const vector3* planeNormals() const { return mPlaneNormals; }  // before normalisation
    const vector3& nearTopLeft() const { return mNearTopLeft; }
    const vector3& nearTopRight() const { return mNearTopRight; }
    const vector3& nearBottomLeft() const { return mNearBottomLeft; }
    const vector3& nearBottomRight() const { return mNearBottomRight; }
    const vector3& farTopLeft() const { return mFarTopLeft; }
    const vector3& farBottomRight() const { return mFarBottomRight; }
    const vector3& farBottomLeft() const { return mFarBottomLeft; }
    const vector3& farTopRight() const { return mFarTopRight; }
    float nearDist() const { return mNearDist; }
    float farDist() const { return mFarDist; }
    float ratio() const { return mRatio; }
    float angle() const { return mAngle; }
    float tanHalfAngle() const { return mTanHalfAngle; }
    float nearHalfWidth() const { return mNearHalfWidth; }
    float nearHalfHeight() const { return mNearHalfHeight; }
    float farHalfWidth() const { return mFarHalfWidth; }
    float farHalfHeight() const { return mFarHalfHeight; }

protected:
    // Every change of the geometry ends here, in the subclasses' setters too.
    void noteGeometryChanged();

private:
    Plane mPlanes[6];
    vector3 mPlaneNormals[6];
    vector3 mNearTopLeft, mNearTopRight, mNearBottomLeft, mNearBottomRight;
    vector3 mFarTopLeft, mFarBottomRight, mFarBottomLeft, mFarTopRight;
    float mNearDist, mFarDist;
    float mRatio;
    float mAngle;
    float mTanHalfAngle;
    float mNearHalfWidth, mNearHalfHeight, mFarHalfWidth, mFarHalfHeight;
    uint64_t mRevision;
};
