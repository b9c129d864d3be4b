// The block structure of what PodWriter writes, against files exported by other tools: a real
// file read and written again has the same blocks in the same nesting, and every block, data
// blocks included, is closed by its end marker right where the exporters put one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "PodTestSupport.h"
#include "pod/PodTags.h"
#include "support/RealPodFiles.h"

using namespace podtest;
namespace fs = std::filesystem;

namespace {

// A block that holds others (scene, mesh, node, ...), with the data tags found directly in it.
struct Block {
    uint32_t tag = 0;
    std::set<uint32_t> data;
    std::vector<Block> children;
};

// The tags that open a block of blocks; every other tag carries data.
bool isContainer(uint32_t tag) {
    switch (tag) {
        case kPodScene:
        case kPodCamera:
        case kPodLight:
        case kPodMesh:
        case kPodNode:
        case kPodTexture:
        case kPodMaterial:
        case kPodMeshFaces:
        case kPodMeshPositions:
        case kPodMeshNormals:
        case kPodMeshTangents:
        case kPodMeshBinormals:
        case kPodMeshUvs:
        case kPodMeshColors:
        case kPodMeshBoneIndices:
        case kPodMeshBoneWeights: return true;
        default: return false;
    }
}

uint32_t u32At(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Parses the whole file into a top-level block (tag 0). Fails the test at the first block whose
// end marker is missing or misplaced.
Block parse(const Bytes& bytes, const std::string& what) {
    Block top;
    std::vector<Block*> open = {&top};
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const uint32_t tag = u32At(bytes, at), length = u32At(bytes, at + 4);
        at += 8;
        if (tag & kPodEndBit) {
            EXPECT_EQ(tag & ~kPodEndBit, open.back()->tag) << what << ": stray end at " << at;
            EXPECT_GT(open.size(), 1u) << what;
            if (open.size() > 1) open.pop_back();
            continue;
        }
        if (isContainer(tag) && length == 0) {
            open.back()->children.push_back(Block{tag, {}, {}});
            open.push_back(&open.back()->children.back());
            continue;
        }
        at += length;
        // A data block is closed right after its bytes.
        const bool closed = at + 8 <= bytes.size() && u32At(bytes, at) == (tag | kPodEndBit) &&
                            u32At(bytes, at + 4) == 0;
        EXPECT_TRUE(closed) << what << ": data block " << tag << " has no end marker";
        if (closed) at += 8;
        open.back()->data.insert(tag);
    }
    EXPECT_EQ(at, bytes.size()) << what;
    EXPECT_EQ(open.size(), 1u) << what << ": a block is not closed at the end of the file";
    return top;
}

// Tags the exporters write that the library does not read (and so cannot write back).
const std::set<uint32_t> kNotRead = {2017, 2019};

// Tags the writer always gives, as the newer exporters do, where an older one (Test_ROBOT_ARM's)
// left the reader's default: light attenuation and falloff, a material's texture slots past the
// diffuse one with its blending, a mesh's unpack matrix.
bool writtenAlways(uint32_t tag) {
    return (tag >= kPodLightConstant && tag <= kPodLightFalloffExponent) ||
           (tag >= kPodMatAmbientTexture && tag <= kPodMatFlags) || tag == kPodMeshUnpackMatrix;
}

void expectSameStructure(const Block& original, const Block& written, const std::string& path) {
    for (uint32_t t : original.data) {
        if (!kNotRead.count(t)) {
            EXPECT_TRUE(written.data.count(t)) << path << ": " << t << " lost";
        }
    }
    for (uint32_t t : written.data) {
        EXPECT_TRUE(original.data.count(t) || writtenAlways(t)) << path << ": " << t << " added";
    }
    ASSERT_EQ(original.children.size(), written.children.size()) << path;
    for (size_t i = 0; i < original.children.size(); ++i) {
        const Block& a = original.children[i];
        const Block& b = written.children[i];
        const std::string at = path + "/" + std::to_string(a.tag) + "[" + std::to_string(i) + "]";
        ASSERT_EQ(a.tag, b.tag) << at;
        expectSameStructure(a, b, at);
    }
}

TEST(PodWriterStructure, RealFilesWrittenAgainHaveTheirBlocksAndEndMarkers) {
    const fs::path folder = testsupport::realPodFolder();
    std::error_code error;
    if (!fs::is_directory(folder, error)) GTEST_SKIP() << "no real POD files at " << folder;
    const std::vector<fs::path> files = testsupport::podFilesIn(folder);
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const Bytes original = testsupport::fileBytes(file);
        PodModel model;
        ASSERT_EQ(0, readScene(model, original));
        const Bytes written = writeScene(model);
        expectSameStructure(parse(original, name), parse(written, name + " written"), "");
    }
}

}  // namespace
