// How pod-convert asks assimp for a scene: one place, so that the tests compare the converted
// file with the very scene assimp gives the converter.
#pragma once

#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>

// Triangles (points and lines sorted into meshes of their own, which the converter lists and
// leaves out: POD meshes here are triangle lists), shared vertices joined, normals made where the
// file has none (the renderer lights with them), at most 4 bone influences per vertex.
constexpr unsigned int kPodConvertImportFlags =
    aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
    aiProcess_GenSmoothNormals | aiProcess_LimitBoneWeights | aiProcess_ValidateDataStructure;

constexpr int kPodConvertMaxInfluences = 4;

// The scene as pod-convert converts it; null when assimp cannot read the file (the importer
// then holds the error string).
inline const aiScene* podConvertImport(Assimp::Importer& importer, const char* path) {
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, kPodConvertMaxInfluences);
    return importer.ReadFile(path, kPodConvertImportFlags);
}
