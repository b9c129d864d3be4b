/*
 * Carries a bounding sphere through a matrix, tests it against a line and compares it with other
 * bounds. The type code is checked before each downcast, since a Bound reference alone does not
 * prove that it is a Sphere.
 */
#include "geometry/spatial/Sphere.h"

Sphere::Sphere() : center{0.0f, 0.0f, 0.0f}, radius(0.0f) {}

Sphere::Sphere(vector3 const& c, float r) : center(c), radius(r) {}

void Sphere::set(Bound const& src, matrix4x4 const& m, float scale) {
    if (src.getBoundType() != kBoundType) return;
    Sphere const& s = static_cast<Sphere const&>(src);
    // Read the source completely first: shapes may pass their own bound.
    const vector3 q = s.center;
    const float r = s.radius;
    const float* e = m.m;
    // Elements 12 to 14 are the translation; the matrix's last row is not used, so no perspective
    // division takes place.
    center.x = e[0] * q.x + e[4] * q.y + e[8] * q.z + e[12];
    center.y = e[1] * q.x + e[5] * q.y + e[9] * q.z + e[13];
    center.z = e[2] * q.x + e[6] * q.y + e[10] * q.z + e[14];
    radius = scale * r;
}

bool Sphere::intersect(vector3 const& origin, vector3 const& direction) {
    const vector3 l{origin.x - center.x, origin.y - center.y, origin.z - center.z};
    const float b = Vec3DotProductF(direction, l);
    const float k = Vec3DotProductF(l, l) - radius * radius;
    // This is a quarter of the discriminant of the line-sphere quadratic. From (0, 0, -5) along
    // (0, 0, 1), a unit sphere at the origin gives b = -5, k = 24 and 25 - 24 = 1, a hit.
    return b * b - k > 0.0f;
}

bool Sphere::operator==(Bound const& other) const {
    if (other.getBoundType() != kBoundType) return false;
    Sphere const& s = static_cast<Sphere const&>(other);
    return radius == s.radius && center.x == s.center.x && center.y == s.center.y &&
           center.z == s.center.z;
}

bool Sphere::operator!=(Bound const& other) const {
    return !(*this == other);
}
