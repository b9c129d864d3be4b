// Axis-aligned box given by its smallest corner and non-negative edge lengths. The frustum
// tests it through the two corners that lie farthest along and against a plane normal.
#pragma once

#include "math/Vector.h"

class AxisAlignedABox {
public:
    // The unit box at the origin.
    AxisAlignedABox();
    // A negative edge length is taken as pointing the other way from corner; the stored box is
    // normalised to its smallest corner and absolute edge lengths.
    AxisAlignedABox(vector3 const& corner, float x, float y, float z);
    ~AxisAlignedABox() {}

    void setBox(vector3 const& corner, float x, float y, float z);

    // The corner farthest along n (farthest against n for getVertexNormal); a zero component of
    // n picks the smaller coordinate on that axis in both.
    vector3 getVertexPoint(vector3 const& n) const;
    vector3 getVertexNormal(vector3 const& n) const;

    vector3 corner;
    float x;
    float y;
    float z;
};
