// Pieces of POD scenes built in code, shared by everything that writes scenes with PodWriter:
// the fuzzer's seed corpus, the POD and scene-wrapper test suites and the demo's default scene.
//
// Every array and string is calloc'd (malloc'd) the way the scene structures own them, so that
// podFreeScene frees what these return. An allocation that fails ends the process with a line
// on stderr: these builders serve tools and tests, where a half-built scene helps nobody.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "pod/PodSceneData.h"

namespace podbuild {

// Ends the process on a failed allocation.
void* checked(void* allocation);

// n zeroed elements (one for none, so that the pointer is never null).
template <class T>
T* zeroed(size_t n) {
    return static_cast<T*>(checked(std::calloc(n > 0 ? n : 1, sizeof(T))));
}
template <class T>
T* carray(const std::vector<T>& values) {
    T* p = zeroed<T>(values.size());
    if (!values.empty()) std::memcpy(p, values.data(), values.size() * sizeof(T));
    return p;
}
template <class T>
T* carray(std::initializer_list<T> values) {
    return carray(std::vector<T>(values));
}
// The bytes of a vertex or index channel's own data.
template <class T>
unsigned char* bytesOf(const std::vector<T>& values) {
    return reinterpret_cast<unsigned char*>(carray(values));
}
template <class T>
unsigned char* bytesOf(std::initializer_list<T> values) {
    return reinterpret_cast<unsigned char*>(carray(values));
}
char* cstring(const char* s);
// The offset of an interleaved channel, carried in its data pointer.
unsigned char* offset(uintptr_t bytes);

// Background (0.25, 0.5, 0.75) and ambient (0.125, 0.0625, 1) colours; multiples of 1/64, so a
// fixed-point copy holds them exactly.
void setSceneColors(PodSceneData& scene);

// Interleaved, triangle list of 4 triangles, 16-bit indices: 6 vertices of 44 bytes (position,
// normal, one uv set, 4 byte bone indices, 2 float weights), an unpack matrix, and two bone
// batches: bones {bone0, bone1} and {bone0, bone1, bone2}, from triangles 0 and 2.
void makeSkinnedMesh(PodMeshData& mesh, int bone0, int bone1, int bone2);
// The strip mesh's topology alone: podInitMesh, 5 vertices, two strips of 2 and 1 triangles
// over 32-bit indices 0 1 2 3, 2 3 4; the channels are the caller's.
void makeStripTopology(PodMeshData& mesh);
// Own data per channel (positions, normals, tangents, binormals, two uv sets, packed colours),
// 5 vertices in two strips of 2 and 1 triangles, 32-bit indices.
void makeStripMesh(PodMeshData& mesh);

// Three matrix keys of 16 floats, for a node animated by matrices through the index array
// {0, 16, 32, 16}: the identity, the identity moved by (1, 2, 0), and a uniform scale by 2.
std::vector<float> matrixKeys();

// "skin": every texture slot set (the refraction one past any texture count, handed on as
// stored), opacity 0.5, shininess 16, an effect file and name, alpha blending with a blend
// colour (0.1, 0.2, 0.3, 0.4) and factor (1, 0.5, 0.25, 0), off the 1/64 grid on purpose: blend
// values are never converted. The colours stay podInitMaterial's.
void makeSkinMaterial(PodMaterialData& material);

// Blending on: source alpha / one minus source alpha, added for colour and subtracted for alpha.
void setAlphaBlending(PodMaterialData& material);

}  // namespace podbuild
