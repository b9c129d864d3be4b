// What podinfo prints about a POD scene the library has read: the node tree, meshes with
// their vertex channels, index data, strips and bone batches, materials, textures, cameras,
// lights and frames, as text or as JSON (the shape is described in the README and kept stable:
// every key is always present, absent values are null or empty).
#pragma once

#include <cstdio>

#include "pod/PodModel.h"

class PodInfo {
public:
    PodInfo(const PodModel& model, const char* fileName) : mModel(model), mFileName(fileName) {}

    void writeText(std::FILE* out) const;
    void writeJson(std::FILE* out) const;

private:
    const PodModel& mModel;
    const char* mFileName;
};
