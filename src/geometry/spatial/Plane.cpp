/*
 * Builds planes with a unit normal, so that distance measures true lengths; d is computed last
 * because it depends on the new normal.
 */
#include "geometry/spatial/Plane.h"

#include "geometry/spatial/SpatialVector.h"

using spatial::normalizedUnlessZero;
using spatial::sub;

Plane::Plane() : normal{0.0f, 0.0f, 0.0f}, point{0.0f, 0.0f, 0.0f}, d(0.0f) {}

Plane::Plane(vector3 const& p1, vector3 const& p2, vector3 const& p3) : Plane() {
    set3Points(p1, p2, p3);
}

void Plane::set3Points(vector3 const& p1, vector3 const& p2, vector3 const& p3) {
    const vector3 a = sub(p1, p2);
    const vector3 b = sub(p3, p2);
    vector3 n;
    // Points (1, 0, 0), (0, 0, 0), (0, 1, 0) give the normal (0, 0, -1).
    Vec3CrossProductF(n, b, a);
    normal = normalizedUnlessZero(n);
    point = p2;
    d = -Vec3DotProductF(normal, point);
}

void Plane::setNormalAndPoint(vector3 const& n, vector3 const& p) {
    normal = normalizedUnlessZero(n);
    d = -Vec3DotProductF(normal, p);
}
