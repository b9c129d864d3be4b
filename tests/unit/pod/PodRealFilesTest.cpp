// POD files exported by other tools, kept outside the project in ../shared/realdata/pod (from
// the project's root); skipped where that folder is absent. Each file must read, evaluate to
// finite world and bone matrices at every frame, and survive a write and a second read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "PodTestSupport.h"
#include "support/RealPodFiles.h"

using namespace podtest;
namespace fs = std::filesystem;

namespace {

bool finite(const matrix4x4& m) {
    for (float v : m.m) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

TEST(PodRealFiles, ReadEvaluateAndRoundTrip) {
    const fs::path folder = testsupport::realPodFolder();
    std::error_code error;
    if (!fs::is_directory(folder, error)) GTEST_SKIP() << "no real POD files at " << folder;
    const std::vector<fs::path> files = testsupport::podFilesIn(folder);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const Bytes bytes = testsupport::fileBytes(file);
        PodModel model;
        ASSERT_EQ(0, readScene(model, bytes));
        EXPECT_GT(model.numNodes, 0u);
        EXPECT_LE(model.numMeshNodes + model.numLights + model.numCameras, model.numNodes);

        const unsigned int frames = model.numFrames > 0 ? model.numFrames : 1;
        for (unsigned int f = 0; f < frames; ++f) {
            model.setFrame(float(f));
            for (unsigned int i = 0; i < model.numNodes; ++i) {
                matrix4x4 w;
                model.getWorldMatrix(w, model.nodes[i]);
                ASSERT_TRUE(finite(w)) << "node " << i << " frame " << f;
            }
            for (unsigned int i = 0; i < model.numMeshNodes; ++i) {
                const PodMeshData& mesh = model.meshes[model.nodes[i].index];
                for (int b = 0; b < mesh.numBatches; ++b) {
                    for (int k = 0; k < mesh.batchBoneCounts[b]; ++k) {
                        const PodNodeData& bone =
                            model.nodes[mesh.batchBones[b * mesh.maxBonesPerBatch + k]];
                        ASSERT_TRUE(finite(model.getBoneWorldMatrix(model.nodes[i], bone)))
                            << "mesh node " << i << " batch " << b << " frame " << f;
                    }
                }
            }
        }

        PodModel again;
        ASSERT_EQ(0, readScene(again, writeScene(model)));
        expectScenesEqual(model, again);
    }
    EXPECT_GT(files.size(), 0u) << "no .pod file in " << folder;
}

}  // namespace
