/*
 * Normalises a box to its smallest corner in setBox, so that the two corner queries can pick the
 * extreme corners for a direction from the signs of its components alone.
 */
#include "geometry/spatial/AxisAlignedABox.h"

#include <cmath>

AxisAlignedABox::AxisAlignedABox() : corner{0.0f, 0.0f, 0.0f}, x(1.0f), y(1.0f), z(1.0f) {}

AxisAlignedABox::AxisAlignedABox(vector3 const& c, float ex, float ey, float ez) {
    setBox(c, ex, ey, ez);
}

void AxisAlignedABox::setBox(vector3 const& c, float ex, float ey, float ez) {
    corner = c;
    // A start of 5 with an edge of -2 is stored as a start of 3 and an edge of 2.
    if (ex < 0.0f) corner.x += ex;
    if (ey < 0.0f) corner.y += ey;
    if (ez < 0.0f) corner.z += ez;
    x = fabsf(ex);
    y = fabsf(ey);
    z = fabsf(ez);
}

vector3 AxisAlignedABox::getVertexPoint(vector3 const& n) const {
    vector3 v = corner;
    if (n.x > 0.0f) v.x += x;
    if (n.y > 0.0f) v.y += y;
    if (n.z > 0.0f) v.z += z;
    return v;
}

vector3 AxisAlignedABox::getVertexNormal(vector3 const& n) const {
    vector3 v = corner;
    if (n.x < 0.0f) v.x += x;
    if (n.y < 0.0f) v.y += y;
    if (n.z < 0.0f) v.z += z;
    return v;
}
