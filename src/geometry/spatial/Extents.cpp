/*
 * Bounds vertex positions in two steps: one pass collects the smallest and largest coordinates,
 * and the sphere is then centred in that box and reaches its corners.
 */
#include "geometry/spatial/Extents.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

void computeExtents(float const* data, int count, int stride, vector3& min, vector3& max) {
    // Starting from the opposite extremes lets the first number on each axis replace both limits.
    min = vector3{FLT_MAX, FLT_MAX, FLT_MAX};
    max = vector3{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    if (data == nullptr || count <= 0 || stride <= 0) return;
    // Indices in size_t: count * stride of a large interleaved array can exceed int.
    const std::size_t end = static_cast<std::size_t>(count) * static_cast<std::size_t>(stride);
    for (std::size_t i = 0; i < end; i += static_cast<std::size_t>(stride)) {
        const float x = data[i];
        const float y = data[i + 1];
        const float z = data[i + 2];
        min.x = fminf(min.x, x);
        min.y = fminf(min.y, y);
        min.z = fminf(min.z, z);
        max.x = fmaxf(max.x, x);
        max.y = fmaxf(max.y, y);
        max.z = fmaxf(max.z, z);
    }
}

void calculateBoundingSphere(vector3 const& min, vector3 const& max, Sphere& sphere) {
    sphere.center.x = (min.x + max.x) * 0.5f;
    sphere.center.y = (min.y + max.y) * 0.5f;
    sphere.center.z = (min.z + max.z) * 0.5f;
    const float dx = max.x - min.x;
    const float dy = max.y - min.y;
    const float dz = max.z - min.z;
    // Extents of 2, 4 and 4 have a diagonal of 6, so the radius is 3.
    sphere.radius = 0.5f * sqrtf(dx * dx + dy * dy + dz * dz);
}
