// Builds the triangle meshes of the default scene (boxes, cylinders, spheres, quads) in
// plain arrays and hands them over as interleaved POD meshes. Skinned meshes carry two bone
// influences per vertex: palette indices of the vertex's bone batch and their weights.
#pragma once

#include <cstdint>
#include <vector>

#include "math/Matrix4x4.h"
#include "pod/PodSceneData.h"

namespace scene {

struct V3 {
    float x, y, z;
};

struct Vertex {
    V3 position;
    V3 normal;
    float u, v;
    uint8_t bones[2];  // palette indices within the batch
    float weights[2];
};

// A rectangle of the texture, v = 0 at the top row of the image.
struct UvRect {
    float u0, v0, u1, v1;
};

class SceneMesh {
public:
    size_t triangleCount() const { return mIndices.size() / 3; }

    // Faces point along their normals: each triangle is wound counter-clockwise as seen from
    // the side its vertex normals point to, whatever order the vertices come in.
    void addTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
    // Corners in order around the quad, normal from the corners.
    void addQuad(const V3& p0, const V3& p1, const V3& p2, const V3& p3, const UvRect& uv);

    // An axis-aligned box from (-hx, y0, -hz) to (hx, y1, hz); the four sides are cut into
    // `segments` bands along y. uvSide maps each side, uvTop / uvBottom the caps, uvFront the
    // +z side when it differs from the others.
    void addBox(float hx, float y0, float y1, float hz, int segments, const UvRect& uvSide,
                const UvRect& uvFront, const UvRect& uvCap);
    // A cylinder around the y axis, smooth sides, flat caps.
    void addCylinder(float radius, float y0, float y1, int slices, const UvRect& uvSide,
                     const UvRect& uvCap);
    // A latitude-longitude sphere around the origin.
    void addSphere(float radius, int slices, int stacks);

    // Gives vertices [first, end) their bone influences: weight of `bone` is weightOf(y) of the
    // vertex's own (local) y, the rest goes to `other`; then moves them by `place`.
    template <class WeightOf>
    void skinAndPlace(size_t first, int bone, int other, WeightOf weightOf,
                      const matrix4x4& place) {
        for (size_t i = first; i < mVertices.size(); ++i) {
            Vertex& v = mVertices[i];
            const float w = weightOf(v.position.y);
            v.bones[0] = static_cast<uint8_t>(bone);
            v.bones[1] = static_cast<uint8_t>(other);
            v.weights[0] = w;
            v.weights[1] = 1.0f - w;
            transform(v, place);
        }
    }
    void place(size_t first, const matrix4x4& place) {
        for (size_t i = first; i < mVertices.size(); ++i) transform(mVertices[i], place);
    }
    size_t vertexCount() const { return mVertices.size(); }

    // Fills a POD mesh (calloc'd arrays, owned by the scene from then on): interleaved
    // position, normal, texture coordinate, and with `skinned` the bone indices and weights;
    // 16-bit triangle-list indices.
    void toPod(PodMeshData& mesh, bool skinned) const;

private:
    static void transform(Vertex& v, const matrix4x4& m);

    std::vector<Vertex> mVertices;
    std::vector<uint16_t> mIndices;
};

}  // namespace scene
