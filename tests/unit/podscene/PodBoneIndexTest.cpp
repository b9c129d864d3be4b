// Bone indices inside a skinned mesh's vertices are checked when the scene loads: every vertex
// that a bone batch's triangles use must name bones below that batch's bone count, since the
// skinned draw uploads only that many palette entries and a GPU indexes whatever lies beyond.
// A mesh that fails loses its bone batches (one log line) and is drawn rigid; every other mesh
// of the file keeps its own.
// - a table of bone bytes in the showcase's skinned mesh (its two batches share triangles'
//   vertices 2 and 3);
// - the real files keep their bones; Characterwalkanim.POD with one mesh's bone bytes damaged
//   loses that mesh's batches only (skipped where the files are absent).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "PodSceneFixture.h"
#include "mesh/InterleavedGeometryBuffers.h"
#include "pod/PodMesh.h"
#include "pod/PodShape.h"
#include "pod/PodTags.h"
#include "support/LogCapture.h"
#include "support/PodBlocks.h"
#include "support/RealPodFiles.h"

using namespace podscenetest;
using testsupport::LogCapture;

namespace {

constexpr int kSkinMesh = 2;
// The showcase's skinned mesh: 36-byte vertices, two bone index bytes at byte 24; batch 0 is
// triangles 0-1 (vertices 0-3), batch 1 triangles 2-5 (vertices 2-7).
constexpr unsigned int kSkinVertexSize = 36;
constexpr unsigned int kSkinBoneBytes = 24;

std::string refusedLine(int mesh, int batch, unsigned vertex, unsigned bone, int bones) {
    return "Mesh " + std::to_string(mesh) + ": vertex " + std::to_string(vertex) +
           " of bone batch " + std::to_string(batch) + " names bone " + std::to_string(bone) +
           " of " + std::to_string(bones) + "; the mesh is drawn without its bones";
}

struct BoneCase {
    const char* name;
    std::function<void(PodMeshData&)> damage;
    std::string line;  // empty: the bones are kept
};

void setBone(PodMeshData& m, unsigned int vertex, unsigned int k, unsigned char bone) {
    m.interleaved[vertex * kSkinVertexSize + kSkinBoneBytes + k] = bone;
}

const BoneCase kBoneCases[] = {
    {"AsWritten", [](PodMeshData&) {}, ""},
    {"FirstIndexAtTheBatchsCount", [](PodMeshData& m) { setBone(m, 1, 0, 2); },
     refusedLine(kSkinMesh, 0, 1, 2, 2)},
    {"SecondIndexFarOut", [](PodMeshData& m) { setBone(m, 6, 1, 255); },
     refusedLine(kSkinMesh, 1, 6, 255, 2)},
    // Vertex 7 belongs to batch 1 only, which has three bones.
    {"BelowItsOwnBatchsCount",
     [](PodMeshData& m) {
         m.batchBoneCounts[1] = 3;
         setBone(m, 7, 0, 2);
     },
     ""},
    // Vertex 3 is shared: batch 0, with two bones, reads it too.
    {"SharedVertexAboveOneBatchsCount",
     [](PodMeshData& m) {
         m.batchBoneCounts[1] = 3;
         setBone(m, 3, 1, 2);
     },
     refusedLine(kSkinMesh, 0, 3, 2, 2)},
};

class PodBoneIndexTest : public ::testing::TestWithParam<BoneCase> {};

TEST_P(PodBoneIndexTest, ABadMeshLosesItsBonesOnly) {
    const BoneCase& c = GetParam();
    OwnedScene owned;
    makeShowcaseScene(owned.s);
    c.damage(owned.s.meshes[kSkinMesh]);
    LogCapture log;
    std::unique_ptr<PodScene> scene = loadScene(writeScene(owned.s));
    ASSERT_TRUE(scene->isLoaded());
    const bool refused = !c.line.empty();
    std::vector<testsupport::LogLine> expected;
    if (refused) expected.push_back({LogCapture::kError, "POD", c.line});
    EXPECT_EQ(log.lines(), expected);

    PodMesh& mesh = *scene->getMesh(kSkinMesh);
    EXPECT_EQ(mesh.getBoneCount(), refused ? 0 : 2);
    PodShape& shape = *scene->getShape(kSkin);
    EXPECT_EQ(shape.hasBones(), !refused);
    EXPECT_EQ(shape.hasBonePalettes(), !refused);
    // Drawn rigid: the geometry takes no bone batches, but all of the mesh's triangles.
    InterleavedGeometryBuffers geometry;
    geometry.setInterleavedBuffer(&mesh);
    EXPECT_EQ(geometry.hasBones(), !refused);
    EXPECT_EQ(geometry.getNumVertices(), 8);
    EXPECT_EQ(geometry.getIndexCount(0), 18);
}

INSTANTIATE_TEST_SUITE_P(SkinnedMesh, PodBoneIndexTest, ::testing::ValuesIn(kBoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

bool haveRealFiles() {
    std::error_code error;
    return std::filesystem::is_directory(testsupport::realPodFolder(), error);
}

TEST(PodBoneIndexRealFiles, EveryFileKeepsItsBones) {
    if (!haveRealFiles()) GTEST_SKIP() << "no real POD files at " << testsupport::realPodFolder();
    for (const auto& file : testsupport::podFilesIn(testsupport::realPodFolder())) {
        SCOPED_TRACE(file.filename().string());
        LogCapture log;
        std::unique_ptr<PodScene> scene = loadScene(testsupport::fileBytes(file));
        ASSERT_TRUE(scene->isLoaded());
        EXPECT_EQ(log.lines(), std::vector<testsupport::LogLine>());
    }
}

TEST(PodBoneIndexRealFiles, OneDamagedMeshOfAWalkingCharacter) {
    const auto path = testsupport::realPodFolder() / "Characterwalkanim.POD";
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) GTEST_SKIP() << "no " << path;
    Bytes file = testsupport::fileBytes(path);
    const std::unique_ptr<PodScene> original = loadScene(file);
    ASSERT_TRUE(original->isLoaded());
    const int meshes = original->getNumMeshes();
    ASSERT_GT(meshes, 1);

    // Mesh 1's first bone index byte of every vertex: past any batch's bones.
    const std::pair<uint32_t, int> scene = {kPodScene, 0}, mesh = {kPodMesh, 1};
    const testsupport::BlockRef vertices =
        testsupport::findBlock(file, {scene, mesh, {kPodMeshInterleaved, 0}});
    const testsupport::BlockRef offset =
        testsupport::findBlock(file, {scene, mesh, {kPodMeshBoneIndices, 0}, {kPodDataBytes, 0}});
    const testsupport::BlockRef stride =
        testsupport::findBlock(file, {scene, mesh, {kPodMeshBoneIndices, 0}, {kPodDataStride, 0}});
    ASSERT_TRUE(vertices.found && offset.found && stride.found);
    const uint32_t step = testsupport::getU32(file, stride.content);
    const uint32_t at = testsupport::getU32(file, offset.content);
    ASSERT_GT(step, 0u);
    for (size_t v = vertices.content + at; v < vertices.content + vertices.length; v += step) {
        file[v] = 250;
    }

    LogCapture log;
    std::unique_ptr<PodScene> damaged = loadScene(file);
    ASSERT_TRUE(damaged->isLoaded());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text.rfind("Mesh 1: vertex ", 0), 0u) << log.lines()[0].text;
    ASSERT_EQ(damaged->getNumMeshes(), meshes);
    for (int i = 0; i < meshes; ++i) {
        EXPECT_EQ(damaged->getMesh(i)->getBoneCount(),
                  i == 1 ? 0 : original->getMesh(i)->getBoneCount())
            << "mesh " << i;
    }
}

}  // namespace
