// The bounding sphere every geometry keeps around its vertex positions: the box of extents of
// the positions, and the sphere around that box (half its diagonal, not the farthest vertex).
// Geometry classes call these from their own computeExtents/calculateBoundingSphere steps.
#pragma once

#include "geometry/spatial/Sphere.h"

// Scans count positions, the first at data[0], each stride floats after the previous one, and
// writes the smallest and largest x, y, z. data must hold (count - 1) * stride + 3 floats.
// A NaN coordinate never replaces a number. With no positions (count <= 0, or stride <= 0)
// min stays at +FLT_MAX and max at -FLT_MAX.
void computeExtents(float const* data, int count, int stride, vector3& min, vector3& max);

// Sphere centred in the box [min, max] with half its diagonal as radius. The untouched extents
// of an empty array give centre (0, 0, 0) and radius +infinity (the difference overflows),
// which keeps an empty geometry from ever being culled.
void calculateBoundingSphere(vector3 const& min, vector3 const& max, Sphere& sphere);
