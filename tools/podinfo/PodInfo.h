// What podinfo prints about a POD scene the library has read: the node tree, meshes with
// their vertex channels, index data, strips and bone batches, materials, textures, cameras,
// lights and frames, as text or as JSON (the shape is described in the README and kept stable:
// every key is always present, absent values are null or empty).
#pragma once

#include <cstdio>

#include "pod/PodModel.h"
#include "pod/PodScene.h"

class JsonWriter;

class PodInfo {
public:
    PodInfo(const PodModel& model, const char* fileName) : mModel(model), mFileName(fileName) {}

    // The scene's extent at frame 0 (bound null for a scene without mesh vertices) and its
    // totals, printed after the summary line and as the "bound" and "totals" keys.
    void setExtent(const PodSceneBound* bound, const PodSceneTotals& totals) {
        mHasBound = bound != nullptr;
        if (bound != nullptr) mBound = *bound;
        mTotals = totals;
    }

    void writeText(std::FILE* out) const;
    void writeJson(std::FILE* out) const;

private:
    void textExtent(std::FILE* out) const;
    void jsonExtent(JsonWriter& j) const;

    const PodModel& mModel;
    const char* mFileName;
    bool mHasBound = false;
    PodSceneBound mBound{};
    PodSceneTotals mTotals{0, 0, 0};
};
