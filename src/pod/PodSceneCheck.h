// Checks a scene the reader has just filled against everything the library later
// dereferences, and converts a fixed-point scene's real values. Both run inside
// PodModel::readFromMemory; a scene that fails the check fails the read. The repairs at the end
// are for values that are safe to read but not to hand to GL; PodScene applies them.
//
// What the check guarantees once it passes (PodModel and the scene wrappers rely on it):
// - mesh-node + light + camera counts fit in the node count;
// - every parent index is -1 or a node, and the parent links have no cycle;
// - every mesh node's index names a mesh, and no material index is below -1;
// - every node key channel holds the keys the evaluation can reach (every frame's key when
//   animated, else key 0), index arrays included;
// - strip lengths exist for every strip; index data holds every index of the strips (or the
//   triangle list, and the whole triangle list when there are bone batches), and every 16- or
//   32-bit index names a vertex;
// - vertex channels lie inside the interleaved vertex (whose size is at least one position and
//   whose bytes cover every vertex) or inside their own data;
// - bone batches: counts within the maximum, bones naming nodes, offsets rising inside the
//   face range, and index data to draw them from;
// - camera field-of-view keys, when present, cover every frame.
#pragma once

#include <cstdint>
#include <cstring>

#include "pod/PodReadExtents.h"
#include "pod/PodSceneData.h"

bool podCheckScene(const PodSceneData& scene, const PodReadExtents& extents);

// One 16-bit (size 2) or 32-bit (any other size) index at p, which need not be aligned.
// Inline on purpose: the index check calls it once per index of every mesh read, and as an
// exported function of the shared library it could not be inlined there (reading a 28 MB mesh
// took 4.5x a memcpy of it instead of 1.7x).
inline uint32_t podLoadIndex(const unsigned char* p, uint64_t size) {
    if (size == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The largest of count 16- or 32-bit indices from p. Four running maxima of 16 bytes each side
// by side (the compiler's vector types: SSE or NEON registers), so that no comparison waits on
// the one before it; the indices of a large mesh are checked at the speed of copying them.
template <class Index>
uint32_t podLargestIndex(const unsigned char* p, uint64_t count) {
    typedef Index Lanes __attribute__((vector_size(16)));
    constexpr uint64_t kPerLanes = sizeof(Lanes) / sizeof(Index);
    constexpr uint64_t kPerStep = 4 * kPerLanes;
    Lanes m0 = {}, m1 = {}, m2 = {}, m3 = {};
    uint64_t i = 0;
    for (; i + kPerStep <= count; i += kPerStep) {
        Lanes v[4];
        std::memcpy(v, p + i * sizeof(Index), sizeof v);
        m0 = v[0] > m0 ? v[0] : m0;
        m1 = v[1] > m1 ? v[1] : m1;
        m2 = v[2] > m2 ? v[2] : m2;
        m3 = v[3] > m3 ? v[3] : m3;
    }
    m0 = m1 > m0 ? m1 : m0;
    m2 = m3 > m2 ? m3 : m2;
    m0 = m2 > m0 ? m2 : m0;
    Index largest = 0;
    for (uint64_t k = 0; k < kPerLanes; ++k) largest = m0[k] > largest ? m0[k] : largest;
    for (; i < count; ++i) {
        Index value;
        std::memcpy(&value, p + i * sizeof(Index), sizeof(Index));
        largest = value > largest ? value : largest;
    }
    return largest;
}

// Replaces the 16.16 fixed-point values of the scene (colours, camera and light values, node
// keys, material colours, unpack matrices) by floats. Vertex and index data, texture indices
// and blend state are not real values and stay. Needs a scene that passed podCheckScene.
void podConvertFixedPoint(PodSceneData& scene, const PodReadExtents& extents);

// Replaces each blend factor or equation of the material that GL ES 2 does not take (factors
// GL_ZERO ... GL_ONE_MINUS_CONSTANT_ALPHA, GL_SRC_ALPHA_SATURATE as a source only; equations
// add, subtract, reverse subtract) by the default podInitMaterial gives it; true when any was.
bool podRepairBlend(PodMaterialData& material);

// The first bone index, in the vertices a mesh's bone batches draw, that is not below its
// batch's bone count (the palette entries the skinned draw uploads for that batch). Only
// meshes whose bone indices are drawn (one to four unsigned bytes, 16- or 32-bit indices) are
// walked. Needs a scene that passed podCheckScene.
struct PodBadBoneIndex {
    int batch;
    int batchBones;
    uint32_t vertex;
    unsigned int bone;
};
bool podFindBadBoneIndex(const PodMeshData& mesh, PodBadBoneIndex& bad);
