// POD files exported by other tools, kept outside the project in ../shared/realdata/pod (from
// the project's root); skipped where that folder is absent. Each file must read, evaluate to
// finite world and bone matrices at every frame, and survive a write and a second read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PodTestSupport.h"

using namespace podtest;
namespace fs = std::filesystem;

namespace {

fs::path realPodFolder() {
    // This file lives in <root>/tests/unit/pod.
    return fs::path(__FILE__)
               .parent_path()
               .parent_path()
               .parent_path()
               .parent_path()
               .parent_path() /
           "shared" / "realdata" / "pod";
}

bool finite(const matrix4x4& m) {
    for (float v : m.m) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

TEST(PodRealFiles, ReadEvaluateAndRoundTrip) {
    const fs::path folder = realPodFolder();
    std::error_code error;
    if (!fs::is_directory(folder, error)) GTEST_SKIP() << "no real POD files at " << folder;
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (!entry.is_regular_file() || extension != ".pod") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    EXPECT_GT(files, 0) << "no .pod file in " << folder;
}

}  // namespace
