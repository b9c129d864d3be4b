// Bounding sphere, the one kind of Bound (type code 0). A plain value with a vtable: copying
// is cheap, nothing is owned.
#pragma once

#include "geometry/spatial/Bound.h"

class Sphere : public Bound {
public:
    static constexpr int kBoundType = 0;

    Sphere();
    Sphere(vector3 const& center, float radius);
    ~Sphere() override {}

    int getBoundType() const override { return kBoundType; }

    // Centre = m applied to src's centre as a point, radius = scale * src's radius. A src that is
    // not a sphere leaves this one unchanged. src may be this sphere itself.
    void set(Bound const& src, matrix4x4 const& m, float scale) override;

    // True when the infinite line meets the sphere in two points, on either side of origin; a
    // tangent line is a miss. direction is expected to be of unit length (not checked).
    bool intersect(vector3 const& origin, vector3 const& direction) override;

    // Exact float comparison of radius and centre; false for a bound that is not a sphere, and
    // any NaN makes two spheres unequal (so a NaN sphere is unequal to itself).
    bool operator==(Bound const& other) const override;
    bool operator!=(Bound const& other) const override;

    void setPosition(vector3 const& position) { center = position; }
    void setRadius(float r) { radius = r; }
    vector3 getPosition() const { return center; }
    float getRadius() const { return radius; }

    void dump(char const*) const {}

    vector3 center;
    float radius;
};
