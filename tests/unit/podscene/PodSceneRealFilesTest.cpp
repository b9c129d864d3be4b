// POD files exported by other tools, kept outside the project in ../shared/realdata/pod (from
// the project's root); skipped where that folder is absent. Each file must load into a scene
// whose counts follow its model, whose mesh loaders answer within their data, and whose
// hierarchy, built from the parent ids, computes at every frame to finite matrices and bone
// palettes that match the model.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "PodSceneFixture.h"
#include "pod/PodCamera.h"
#include "pod/PodGroup.h"
#include "pod/PodLight.h"
#include "pod/PodMesh.h"
#include "pod/PodShape.h"
#include "scene/Node.h"
#include "support/RealPodFiles.h"

using namespace podscenetest;
namespace fs = std::filesystem;

namespace {

bool finite(const float* values, int n) {
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

// Decomposed transforms compose exactly for uniform scales only: compare where every node up
// the chain scales uniformly at this frame.
bool uniformlyScaledChain(PodModel& model, int node) {
    for (unsigned int steps = 0; node >= 0 && steps <= model.numNodes; ++steps) {
        matrix4x4 s;
        model.getScalingMatrix(s, model.nodes[node]);
        if (std::fabs(s.m[0] - s.m[5]) > 1e-4f * std::fabs(s.m[0]) ||
            std::fabs(s.m[0] - s.m[10]) > 1e-4f * std::fabs(s.m[0])) {
            return false;
        }
        node = model.nodes[node].parentIndex;
    }
    return true;
}

float scaleOf(const matrix4x4& m) {
    float largest = 1.0f;
    for (float v : m.m) largest = std::fmax(largest, std::fabs(v));
    return largest;
}

void checkScene(const Bytes& bytes) {
    std::unique_ptr<PodScene> scene = loadScene(bytes);
    ASSERT_TRUE(scene->isLoaded());
    PodModel& model = *scene->getModel();
    EXPECT_EQ(scene->getNumShapes(), int(model.numMeshNodes));
    EXPECT_EQ(scene->getNumMeshes(), int(model.numMeshes));
    EXPECT_EQ(scene->getNumLights(), int(model.numLights));
    EXPECT_EQ(scene->getNumCameras(), int(model.numCameras));

    for (int i = 0; i < scene->getNumMeshes(); ++i) {
        PodMesh& mesh = *scene->getMesh(i);
        const int stride = mesh.getVertexStride();
        EXPECT_EQ(stride % 4, 0) << "mesh " << i;
        // Every attribute the geometry reads lies inside the vertex.
        EXPECT_LE(reinterpret_cast<uintptr_t>(mesh.getVertexPtr()) + 12, uintptr_t(stride));
        const std::pair<void*, int> attributes[] = {{mesh.getNormalPtr(), 12},
                                                    {mesh.getUVPtr(), 8},
                                                    {mesh.getColorPtr(), 16},
                                                    {mesh.getTangentPtr(), 12},
                                                    {mesh.getBinormalPtr(), 12}};
        for (const auto& a : attributes) {
            if (a.first == nullptr) continue;  // absent
            EXPECT_LE(reinterpret_cast<uintptr_t>(a.first) + a.second, uintptr_t(stride))
                << "mesh " << i;
        }
        int total = 0;
        for (int s = 0; s < (mesh.getNumStrips() > 0 ? mesh.getNumStrips() : 1); ++s) {
            total += mesh.getStripSize(s);
        }
        if (mesh.getIndexBuffer() != nullptr) {
            EXPECT_EQ(total, mesh.getNumIndices()) << "mesh " << i;
        }
    }

    Node root;
    attachHierarchy(*scene, root);
    const unsigned int frames = model.numFrames > 0 ? model.numFrames : 1;
    for (unsigned int f = 0; f < frames; ++f) {
        scene->setFrame(float(f));
        root.computeTransform(false);
        for (int i = 0; i < scene->getNumShapes(); ++i) {
            PodShape& shape = *scene->getShape(i);
            const matrix4x4& world = *shape.getWorldTransform();
            ASSERT_TRUE(finite(world.m, 16)) << "shape " << i << " frame " << f;
            if (uniformlyScaledChain(model, i)) {
                const matrix4x4 expected = modelWorld(*scene, i);
                EXPECT_TRUE(matricesNear(world, expected, 1e-4f * scaleOf(expected)))
                    << "shape " << i << " frame " << f;
            }
            const PodMeshData& mesh = *shape.getMesh();
            for (int b = 0; b < mesh.numBatches && shape.hasBonePalettes(); ++b) {
                ASSERT_TRUE(finite(shape.getBoneTransform(b), 16 * shape.getPaletteSize()));
                ASSERT_TRUE(finite(shape.getBoneTransformIT(b), 9 * shape.getPaletteSize()));
            }
        }
        for (int i = 0; i < scene->getNumCameras(); ++i) {
            ASSERT_TRUE(finite(scene->getCamera(i)->getViewMatrix()->m, 16)) << "camera " << i;
        }
        for (int i = 0; i < scene->getNumLights(); ++i) {
            const vector3 d = scene->getLight(i)->getWorldDirection();
            const float values[3] = {d.x, d.y, d.z};
            ASSERT_TRUE(finite(values, 3)) << "light " << i;
        }
    }
    root.removeAllChildren();
}

TEST(PodSceneRealFiles, EnumerateAndAnimate) {
    const fs::path folder = testsupport::realPodFolder();
    std::error_code error;
    if (!fs::is_directory(folder, error)) GTEST_SKIP() << "no real POD files at " << folder;
    const std::vector<fs::path> files = testsupport::podFilesIn(folder);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        checkScene(testsupport::fileBytes(file));
    }
    EXPECT_GT(files.size(), 0u) << "no .pod file in " << folder;
}

// The same checks on a scene of the project's own, so that a failure on a real file is the
// file's and not the checks'.
TEST(PodSceneRealFiles, TheChecksHoldForAWrittenScene) {
    OwnedScene owned;
    makeShowcaseScene(owned.s);
    checkScene(writeScene(owned.s));
}

}  // namespace
