// The ray-triangle test behind picking, shared by every geometry kind that answers
// GeometryBuffers::intersect: a triangle list of 15-float records (three vertices of
// position x, y, z and texture coordinate u, v) and a first-hit search over it.
//
// The first-hit search culls nothing by distance: a triangle behind the ray's origin is hit with
// a negative t, and the first hit in list order wins, not the nearest; the nearest search is the
// one for what an eye sees. Edges and corners count as hits.
#pragma once

#include "math/Vector.h"

constexpr int kVertexRecordFloats = 5;
constexpr int kTriangleRecordFloats = 3 * kVertexRecordFloats;

// One test on the vertex records at list + o0, o1, o2. On a hit result holds (u, v, t): the
// barycentric weights of the second and third vertex and the ray parameter; on a miss it may
// hold partial values. With cull, triangles seen from behind (clockwise) are missed.
bool intersect(vector3 origin, vector3 direction, const float* list, int o0, int o1, int o2,
               float* result, bool cull);

// The second half of the test, given the first half's values: the vertex record at list + o0,
// the edges e1 = V1 - V0 and e2 = V2 - V0, p = direction x e2 and det = e1 . p.
bool intersectCull(vector3 origin, vector3 direction, const float* list, int o0, vector3 e1,
                   vector3 e2, vector3 p, float det, float* result);
bool intersectNoCull(vector3 origin, vector3 direction, const float* list, int o0, vector3 e1,
                     vector3 e2, vector3 p, float det, float* result);

// The first of numTriangles records that the ray meets, tested without culling. On a hit the
// non-null outputs receive the interpolated texture coordinate and t (uvt[0..2]) and the hit
// point (point[0..2]); on a miss they are left alone.
bool intersectTriangleList(const float* list, int numTriangles, vector3 origin, vector3 direction,
                           float* uvt, float* point);
// As intersectTriangleList, for the record the ray meets at the smallest t >= 0 (the first of
// them in list order on a tie): the triangle an eye at the origin sees along the direction.
bool intersectTriangleListNearest(const float* list, int numTriangles, vector3 origin,
                                  vector3 direction, float* uvt, float* point);
