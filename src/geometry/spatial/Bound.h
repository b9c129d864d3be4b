// Abstract bounding volume. Geometry keeps one around its vertices and a shape carries it into
// world space; the type code tells a caller which concrete kind it holds, because the only
// kind there is (Sphere, code 0) is reached by downcasting after that check.
#pragma once

#include "math/Matrix4x4.h"
#include "math/Vector.h"

class Bound {
public:
    virtual ~Bound() {}

    virtual int getBoundType() const = 0;
    // Replaces this bound with src carried through m, its size multiplied by scale.
    virtual void set(Bound const& src, matrix4x4 const& m, float scale) = 0;
    // Whether the line through origin along direction (unit length) meets the bound.
    virtual bool intersect(vector3 const& origin, vector3 const& direction) = 0;
    virtual bool operator==(Bound const& other) const = 0;
    virtual bool operator!=(Bound const& other) const = 0;

protected:
    Bound() {}
    Bound(Bound const&) = default;
    Bound& operator=(Bound const&) = default;
};
