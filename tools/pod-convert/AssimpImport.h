// How pod-convert asks assimp for a scene: one place, so that the tests compare the converted
// file with the very scene assimp gives the converter.
#pragma once

#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <pthread.h>

#include <assimp/Importer.hpp>
#include <cstddef>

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

// assimp's importers, its post-processing steps and the scene's destructor recurse once per
// level of the node tree: a glTF file 100,000 nodes deep needs about 60 MiB of stack, far more
// than a main thread is given. Imports therefore run on a thread of their own with this much
// stack (address space only: the pages a shallow file never touches cost nothing).
constexpr size_t kPodConvertStackBytes = size_t(1) << 30;

// Runs fn(arg) on a thread with kPodConvertStackBytes of stack and waits for it to end. False
// when no such thread could be made (fn has not run).
inline bool podConvertOnLargeStack(void* (*fn)(void*), void* arg) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_t thread;
    const bool made = pthread_attr_setstacksize(&attr, kPodConvertStackBytes) == 0 &&
                      pthread_create(&thread, &attr, fn, arg) == 0;
    pthread_attr_destroy(&attr);
    if (made) pthread_join(thread, nullptr);
    return made;
}
