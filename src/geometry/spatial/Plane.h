// Oriented plane: normal·p + d = 0 on the plane, positive on the side the normal points to.
// A plain value; the frustum classes hold arrays of them.
#pragma once

#include "math/Vector.h"

class Plane {
public:
    // A default plane is all zeros (distance 0 everywhere) until one of the setters runs.
    Plane();
    // Same as set3Points.
    Plane(vector3 const& p1, vector3 const& p2, vector3 const& p3);
    ~Plane() {}

    // Plane through three points; seen from the side the normal points to, p1, p2, p3 run
    // counter-clockwise. point becomes p2. Collinear points leave a zero normal and d = 0.
    void set3Points(vector3 const& p1, vector3 const& p2, vector3 const& p3);
    // Plane with normal n (normalised unless its length is 0) through p; point is not changed.
    void setNormalAndPoint(vector3 const& n, vector3 const& p);

    // Inline: the frustum tests call it six to eight times per shape per frame.
    float distance(vector3 p) const { return normal.x * p.x + normal.y * p.y + normal.z * p.z + d; }

    void dump() const {}

    vector3 normal;
    vector3 point;  // the p2 of the last set3Points
    float d;
};
