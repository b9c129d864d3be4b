/*
 * Solves origin + t * direction = V0 + u * e1 + v * e2 with cross and dot products. intersect
 * works out the edges and the determinant once and hands them to the culling or the non-culling
 * half. Both list searches go through hitsRecord, which asks for no culling, and pass the chosen
 * (u, v, t) to writeHit for the caller's outputs. No state is kept between calls.
 */
#include "geometry/RayTriangle.h"

namespace {

// Below this the ray runs (nearly) parallel to the plane, or the triangle is too small to give
// a stable division; such triangles are never hit.
constexpr double kEpsilon = 1e-6;

vector3 vertexAt(const float* list, int o) {
    return {list[o], list[o + 1], list[o + 2]};
}

vector3 minus(const vector3& a, const vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

vector3 cross(const vector3& a, const vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const vector3& a, const vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

bool intersect(vector3 origin, vector3 direction, const float* list, int o0, int o1, int o2,
               float* result, bool cull) {
    const vector3 v0 = vertexAt(list, o0);
    const vector3 e1 = minus(vertexAt(list, o1), v0);
    const vector3 e2 = minus(vertexAt(list, o2), v0);
    const vector3 p = cross(direction, e2);
    // The sign tells the facing: positive when the vertices run counter-clockwise as the ray sees
    // them, negative from behind. For V0 (0, 0, 0), V1 (1, 0, 0), V2 (0, 1, 0), origin (0.25, 0.5,
    // 1) and direction (0, 0, -1), p is (1, 0, 0) and det is 1, which leads to u = 0.25, v = 0.5
    // and t = 1.
    const float det = dot(e1, p);
    return cull ? intersectCull(origin, direction, list, o0, e1, e2, p, det, result)
                : intersectNoCull(origin, direction, list, o0, e1, e2, p, det, result);
}

bool intersectCull(vector3 origin, vector3 direction, const float* list, int o0, vector3 e1,
                   vector3 e2, vector3 p, float det, float* result) {
    // Drops back faces together with near-parallel ones, so det is positive from here on and the
    // range checks can compare the undivided u and v with it.
    if (static_cast<double>(det) < kEpsilon) return false;
    const vector3 s = minus(origin, vertexAt(list, o0));
    float u = dot(s, p);
    if (u < 0.0f || u > det) return false;
    const vector3 q = cross(s, e1);
    float v = dot(direction, q);
    if (v < 0.0f || u + v > det) return false;
    // The divisions wait until every check has passed, so a miss leaves result untouched.
    result[2] = dot(e2, q) / det;
    u /= det;
    v /= det;
    result[0] = u;
    result[1] = v;
    return true;
}

bool intersectNoCull(vector3 origin, vector3 direction, const float* list, int o0, vector3 e1,
                     vector3 e2, vector3 p, float det, float* result) {
    const double d = det;
    if (d > -kEpsilon && d < kEpsilon) return false;
    // det may be negative here, which would turn the undivided comparisons round; u and v are
    // therefore scaled before their range checks.
    const float inv = 1.0f / det;
    const vector3 s = minus(origin, vertexAt(list, o0));
    const float u = dot(s, p) * inv;
    result[0] = u;
    if (u < 0.0f || u > 1.0f) return false;
    const vector3 q = cross(s, e1);
    const float v = dot(direction, q) * inv;
    result[1] = v;
    if (v < 0.0f || u + v > 1.0f) return false;
    result[2] = dot(e2, q) * inv;
    return true;
}

namespace {

// The outputs of a hit on the triangle record at list + o, whose test gave hit = (u, v, t).
void writeHit(const float* list, int o, const float* hit, float* uvt, float* point) {
    const float* r0 = list + o;
    const float* r1 = r0 + kVertexRecordFloats;
    const float* r2 = r1 + kVertexRecordFloats;
    // u weights r1 and v weights r2, which leaves 1 - u - v for r0.
    const float u = hit[0];
    const float v = hit[1];
    if (point != nullptr) {
        for (int i = 0; i < 3; ++i) point[i] = r0[i] + u * (r1[i] - r0[i]) + v * (r2[i] - r0[i]);
    }
    if (uvt != nullptr) {
        for (int i = 0; i < 2; ++i) {
            uvt[i] = r0[3 + i] + u * (r1[3 + i] - r0[3 + i]) + v * (r2[3 + i] - r0[3 + i]);
        }
        uvt[2] = hit[2];
    }
}

bool hitsRecord(const float* list, int t, vector3 origin, vector3 direction, float* hit) {
    // Record 2 starts at float 30 and has its vertices at 30, 35 and 40.
    const int o = t * kTriangleRecordFloats;
    return intersect(origin, direction, list, o, o + kVertexRecordFloats,
                     o + 2 * kVertexRecordFloats, hit, false);
}

}  // namespace

bool intersectTriangleList(const float* list, int numTriangles, vector3 origin, vector3 direction,
                           float* uvt, float* point) {
    if (list == nullptr) return false;
    float hit[3];
    for (int t = 0; t < numTriangles; ++t) {
        if (!hitsRecord(list, t, origin, direction, hit)) continue;
        writeHit(list, t * kTriangleRecordFloats, hit, uvt, point);
        return true;
    }
    return false;
}

bool intersectTriangleListNearest(const float* list, int numTriangles, vector3 origin,
                                  vector3 direction, float* uvt, float* point) {
    if (list == nullptr) return false;
    float hit[3];
    float best[3];
    int bestRecord = -1;
    for (int t = 0; t < numTriangles; ++t) {
        // The negated comparison drops a NaN t as well as a negative one, so best never holds a
        // NaN.
        if (!hitsRecord(list, t, origin, direction, hit) || !(hit[2] >= 0.0f)) continue;
        if (bestRecord >= 0 && !(hit[2] < best[2])) continue;
        for (int i = 0; i < 3; ++i) best[i] = hit[i];
        bestRecord = t;
    }
    if (bestRecord < 0) return false;
    // Written once after the search, because a nearer record may still replace an earlier hit.
    writeHit(list, bestRecord * kTriangleRecordFloats, best, uvt, point);
    return true;
}
