// How pod-convert asks assimp for a scene: one place, so that the tests compare the converted
// file with the very scene assimp gives the converter.
#pragma once

#include <assimp/postprocess.h>

// Triangles only (points and lines sorted out and dropped), shared vertices joined, normals
// made where the file has none (the renderer lights with them), at most 4 bone influences per
// vertex.
constexpr unsigned int kPodConvertImportFlags =
    aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
    aiProcess_GenSmoothNormals | aiProcess_LimitBoneWeights | aiProcess_ValidateDataStructure;

constexpr int kPodConvertMaxInfluences = 4;
