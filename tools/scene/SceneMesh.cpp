/*
 * Generates simple solids as triangle lists and serialises them into interleaved vertex and index
 * arrays. The shape builders all end in addTriangle, the one place that appends vertices and
 * indices and settles the winding. Shapes are built in local coordinates around the y axis;
 * transform then moves vertices already stored, so a caller notes the vertex count before adding a
 * shape and places from there on. toPod comes last and copies the current state without changing
 * it.
 */
#include "SceneMesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace scene {
namespace {

constexpr float kPi = 3.14159265358979f;

V3 sub(const V3& a, const V3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const V3& a, const V3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A zero vector comes back unchanged, which avoids dividing by zero for degenerate corners.
V3 normalized(const V3& a) {
    const float l = std::sqrt(dot(a, a));
    return l > 0.0f ? V3{a.x / l, a.y / l, a.z / l} : a;
}

// Bone indices and the second weight start at zero and the first weight at 1, so the weights sum
// to 1 even before skinAndPlace sets real influences.
Vertex vertex(const V3& p, const V3& n, float u, float v) {
    Vertex out{};
    out.position = p;
    out.normal = n;
    out.u = u;
    out.v = v;
    out.weights[0] = 1.0f;
    return out;
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Byte layout of one interleaved vertex.
constexpr unsigned int kPositionAt = 0, kNormalAt = 12, kUvAt = 24;
// Each offset follows from the field before: texture coordinates end at 24 + 8 = 32, the bone
// bytes with padding at 36, and two float weights at 44, the skinned stride.
constexpr unsigned int kBonesAt = 32, kWeightsAt = 36;  // two index bytes, two pad bytes
constexpr unsigned int kStaticBytes = 32, kSkinnedBytes = 44;

// The vertex channels store byte offsets into the interleaved block in their pointer field, so
// these values must not be dereferenced as they are.
unsigned char* offset(uintptr_t o) {
    return reinterpret_cast<unsigned char*>(o);
}

}  // namespace

void SceneMesh::addTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    const V3 faceNormal = cross(sub(b.position, a.position), sub(c.position, a.position));
    const V3 normals = {a.normal.x + b.normal.x + c.normal.x, a.normal.y + b.normal.y + c.normal.y,
                        a.normal.z + b.normal.z + c.normal.z};
    // Every triangle gets three vertices of its own, so neighbours can differ in normal or texture
    // coordinate at the same position. The 16-bit indices can number vertices 0 to 65535.
    const uint16_t first = static_cast<uint16_t>(mVertices.size());
    mVertices.push_back(a);
    // The summed vertex normals decide which side is the front. With a (0,0,0), b (1,0,0), c
    // (0,1,0) the face normal is (0,0,1); if the vertex normals are (0,0,-1) the dot product is -3
    // and the order becomes a, c, b. A zero result keeps the given order.
    if (dot(faceNormal, normals) >= 0.0f) {
        mVertices.push_back(b);
        mVertices.push_back(c);
    } else {
        mVertices.push_back(c);
        mVertices.push_back(b);
    }
    for (uint16_t i = 0; i < 3; ++i) mIndices.push_back(static_cast<uint16_t>(first + i));
}

void SceneMesh::addQuad(const V3& p0, const V3& p1, const V3& p2, const V3& p3, const UvRect& uv) {
    // Only the first three corners determine the normal, so the quad should be flat, and listing
    // its corners the other way round flips the side it faces.
    const V3 n = normalized(cross(sub(p1, p0), sub(p2, p0)));
    // p0 bottom left, p1 bottom right, p2 top right, p3 top left of the texture rectangle.
    const Vertex a = vertex(p0, n, uv.u0, uv.v1), b = vertex(p1, n, uv.u1, uv.v1),
                 c = vertex(p2, n, uv.u1, uv.v0), d = vertex(p3, n, uv.u0, uv.v0);
    addTriangle(a, b, c);
    addTriangle(a, c, d);
}

void SceneMesh::addBox(float hx, float y0, float y1, float hz, int segments, const UvRect& uvSide,
                       const UvRect& uvFront, const UvRect& uvCap) {
    struct Side {
        V3 left, right;  // bottom corners, seen from outside
        const UvRect* uv;
    };
    // Left and right as seen from outside make addQuad's normal point outwards. The y of 0 is a
    // filler: the bands below supply their own heights.
    const Side sides[4] = {
        {{-hx, 0, hz}, {hx, 0, hz}, &uvFront},
        {{hx, 0, hz}, {hx, 0, -hz}, &uvSide},
        {{hx, 0, -hz}, {-hx, 0, -hz}, &uvSide},
        {{-hx, 0, -hz}, {-hx, 0, hz}, &uvSide},
    };
    for (const Side& s : sides) {
        for (int k = 0; k < segments; ++k) {
            const float t0 = float(k) / segments, t1 = float(k + 1) / segments;
            const float ya = lerp(y0, y1, t0), yb = lerp(y0, y1, t1);
            // v grows downwards while y grows upwards, so the lowest band takes the largest v.
            // With two segments and v from 0 to 1, band 0 covers v 0.5 to 1 and band 1 covers 0 to
            // 0.5.
            const UvRect band = {s.uv->u0, lerp(s.uv->v1, s.uv->v0, t1), s.uv->u1,
                                 lerp(s.uv->v1, s.uv->v0, t0)};
            addQuad({s.left.x, ya, s.left.z}, {s.right.x, ya, s.right.z},
                    {s.right.x, yb, s.right.z}, {s.left.x, yb, s.left.z}, band);
        }
    }
    addQuad({-hx, y1, hz}, {hx, y1, hz}, {hx, y1, -hz}, {-hx, y1, -hz}, uvCap);
    addQuad({-hx, y0, -hz}, {hx, y0, -hz}, {hx, y0, hz}, {-hx, y0, hz}, uvCap);
}

void SceneMesh::addCylinder(float radius, float y0, float y1, int slices, const UvRect& uvSide,
                            const UvRect& uvCap) {
    const V3 up = {0, 1, 0};
    // Centre and half extents of the cap rectangle: the disc is mapped to the ellipse inscribed in
    // it.
    const float cu = (uvCap.u0 + uvCap.u1) * 0.5f, cv = (uvCap.v0 + uvCap.v1) * 0.5f;
    const float ru = (uvCap.u1 - uvCap.u0) * 0.5f, rv = (uvCap.v1 - uvCap.v0) * 0.5f;
    for (int i = 0; i < slices; ++i) {
        // Angles start at +z and turn towards +x; with four slices the first runs from (0, 1) to
        // (1, 0) in x and z.
        const float a0 = 2 * kPi * i / slices, a1 = 2 * kPi * (i + 1) / slices;
        const V3 n0 = {std::sin(a0), 0, std::cos(a0)}, n1 = {std::sin(a1), 0, std::cos(a1)};
        const V3 b0 = {radius * n0.x, y0, radius * n0.z}, b1 = {radius * n1.x, y0, radius * n1.z};
        const V3 t0 = {b0.x, y1, b0.z}, t1 = {b1.x, y1, b1.z};
        const float u0 = lerp(uvSide.u0, uvSide.u1, float(i) / slices);
        const float u1 = lerp(uvSide.u0, uvSide.u1, float(i + 1) / slices);
        // The radial normals are equal on both sides of a slice border, which shades the side
        // smoothly; the disc at y1 repeats the rim positions with an upward normal to keep the
        // edge sharp.
        addTriangle(vertex(b0, n0, u0, uvSide.v1), vertex(b1, n1, u1, uvSide.v1),
                    vertex(t1, n1, u1, uvSide.v0));
        addTriangle(vertex(b0, n0, u0, uvSide.v1), vertex(t1, n1, u1, uvSide.v0),
                    vertex(t0, n0, u0, uvSide.v0));
        addTriangle(vertex({0, y1, 0}, up, cu, cv), vertex(t0, up, cu + ru * n0.x, cv + rv * n0.z),
                    vertex(t1, up, cu + ru * n1.x, cv + rv * n1.z));
    }
}

void SceneMesh::addSphere(float radius, int slices, int stacks) {
    // j = 0 is the +y pole and j = stacks the -y pole. i = slices returns to the starting
    // meridian, but with u = 1 instead of 0, so the texture does not run backwards across the
    // seam.
    auto at = [&](int i, int j) {
        const float theta = kPi * j / stacks, phi = 2 * kPi * i / slices;
        const V3 n = {std::sin(theta) * std::sin(phi), std::cos(theta),
                      std::sin(theta) * std::cos(phi)};
        return vertex({radius * n.x, radius * n.y, radius * n.z}, n, float(i) / slices,
                      float(j) / stacks);
    };
    for (int j = 0; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            const Vertex a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // At a pole two corners of the cell coincide, so the triangle that would collapse is
            // left out. With 8 slices and 4 stacks, 48 triangles remain of 64.
            if (j > 0) addTriangle(a, c, b);
            if (j < stacks - 1) addTriangle(a, d, c);
        }
    }
}

void SceneMesh::transform(Vertex& v, const matrix4x4& m) {
    // Column-major: the translation sits in e[12] to e[14] and is applied to positions only.
    const float* e = m.m;
    const V3 p = v.position, n = v.normal;
    v.position = {e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12],
                  e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13],
                  e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14]};
    // The placements are rotations and translations: the rotation part carries the normals.
    v.normal =
        normalized({e[0] * n.x + e[4] * n.y + e[8] * n.z, e[1] * n.x + e[5] * n.y + e[9] * n.z,
                    e[2] * n.x + e[6] * n.y + e[10] * n.z});
}

void SceneMesh::toPod(PodMeshData& mesh, bool skinned) const {
    podInitMesh(mesh);
    const unsigned int stride = skinned ? kSkinnedBytes : kStaticBytes;
    mesh.numVertices = static_cast<unsigned int>(mVertices.size());
    mesh.numFaces = static_cast<unsigned int>(triangleCount());
    mesh.numUvSets = 1;

    // Zeroed memory gives the two pad bytes after the bone indices a defined value.
    auto* bytes = static_cast<unsigned char*>(std::calloc(mVertices.size(), stride));
    for (size_t i = 0; i < mVertices.size(); ++i) {
        const Vertex& v = mVertices[i];
        unsigned char* p = bytes + i * stride;
        std::memcpy(p + kPositionAt, &v.position, 12);
        std::memcpy(p + kNormalAt, &v.normal, 12);
        const float uv[2] = {v.u, v.v};
        std::memcpy(p + kUvAt, uv, 8);
        if (skinned) {
            std::memcpy(p + kBonesAt, v.bones, 2);
            std::memcpy(p + kWeightsAt, v.weights, 8);
        }
    }
    mesh.interleaved = bytes;
    mesh.positions = {POD_TYPE_FLOAT, 3, stride, offset(kPositionAt)};
    mesh.normals = {POD_TYPE_FLOAT, 3, stride, offset(kNormalAt)};
    mesh.uvs = static_cast<PodChannel*>(std::calloc(1, sizeof(PodChannel)));
    mesh.uvs[0] = {POD_TYPE_FLOAT, 2, stride, offset(kUvAt)};
    if (skinned) {
        mesh.boneIndices = {POD_TYPE_UNSIGNED_BYTE, 2, stride, offset(kBonesAt)};
        mesh.boneWeights = {POD_TYPE_FLOAT, 2, stride, offset(kWeightsAt)};
    }

    auto* indices = static_cast<uint16_t*>(std::calloc(mIndices.size(), sizeof(uint16_t)));
    std::memcpy(indices, mIndices.data(), mIndices.size() * sizeof(uint16_t));
    // Unlike the vertex channels, this one holds the real address of its own tightly packed array.
    mesh.faces = {POD_TYPE_UNSIGNED_SHORT, 1, 2, reinterpret_cast<unsigned char*>(indices)};
}

}  // namespace scene
