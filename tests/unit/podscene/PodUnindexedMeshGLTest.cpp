// Meshes whose faces carry no usable index data (the data block missing, or a type that is
// neither 16- nor 32-bit) are drawn without indices in the loader's own vertex layout: the
// geometry takes the loader's stride and attribute offsets, so the bound, the pick list and the
// GL upload read exactly the file's vertex bytes. Cases: car1.pod from the real files damaged
// both ways (skipped where the files are absent), and a written mesh narrower than the default
// layout.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PodSceneFixture.h"
#include "geometry/spatial/Sphere.h"
#include "mesh/InterleavedGeometryBuffers.h"
#include "pod/PodMesh.h"
#include "pod/PodTags.h"
#include "support/GlContext.h"
#include "support/PodBlocks.h"
#include "support/RealPodFiles.h"

using namespace podscenetest;

namespace {

constexpr std::pair<uint32_t, int> kFacesOfMesh0[] = {
    {kPodScene, 0}, {kPodMesh, 0}, {kPodMeshFaces, 0}};

Bytes car1() {
    const auto file = testsupport::realPodFolder() / "car1.pod";
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) ? testsupport::fileBytes(file) : Bytes();
}

// One triangle in z = 0 with a position and a uv a vertex (20 bytes), no index data.
Bytes narrowTriangle() {
    OwnedScene owned;
    PodSceneData& s = owned.s;
    makeBareScene(s, 0, 1, 1);
    PodMeshData& m = s.meshes[0];
    m.numVertices = 3;
    m.numFaces = 1;
    m.numUvSets = 1;
    m.interleaved = reinterpret_cast<unsigned char*>(
        carray<float>({-1, -1, 0, 0, 0, 3, -1, 0, 1, 0, -1, 2, 0, 0, 1}));
    m.positions = {POD_TYPE_FLOAT, 3, 20, offset(0)};
    m.uvs = carray<PodChannel>({{POD_TYPE_FLOAT, 2, 20, offset(12)}});
    return writeScene(s);
}

struct UnindexedCase {
    const char* name;
    std::function<Bytes()> file;  // empty bytes: the real file is absent
};

const UnindexedCase kCases[] = {
    {"Car1FacesDataCut",
     [] {
         Bytes f = car1();
         if (f.empty()) return f;
         const auto& p = kFacesOfMesh0;
         EXPECT_TRUE(testsupport::cutBlock(f, {p[0], p[1], p[2], {kPodDataBytes, 0}}));
         return f;
     }},
    {"Car1FacesType256",
     [] {
         Bytes f = car1();
         if (f.empty()) return f;
         const auto& p = kFacesOfMesh0;
         const testsupport::BlockRef type =
             testsupport::findBlock(f, {p[0], p[1], p[2], {kPodDataType, 0}});
         EXPECT_TRUE(type.found);
         if (type.found) testsupport::setU32(f, type.content, 256);
         return f;
     }},
    {"WrittenNarrowVertices", narrowTriangle},
};

class PodUnindexedMeshGLTest : public testsupport::GlTest,
                               public ::testing::WithParamInterface<UnindexedCase> {};

TEST_P(PodUnindexedMeshGLTest, UsesTheLoadersLayout) {
    const Bytes file = GetParam().file();
    if (file.empty()) GTEST_SKIP() << "no car1.pod at " << testsupport::realPodFolder();
    std::unique_ptr<PodScene> scene = loadScene(file);
    ASSERT_TRUE(scene->isLoaded());
    PodMesh& mesh = *scene->getMesh(0);
    ASSERT_EQ(mesh.getIndexBuffer(), nullptr);
    const int stride = mesh.getVertexStride();
    const int vertices = mesh.getNumVertices();
    ASSERT_GT(vertices, 0);
    ASSERT_LT(stride, 4 * InterleavedGeometryBuffers::kDefaultFloatsPerVertex);

    InterleavedGeometryBuffers geometry;
    geometry.setInterleavedBuffer(&mesh);
    EXPECT_EQ(geometry.getNumStrips(), 0);
    EXPECT_EQ(geometry.getFloatsPerVertex() * 4, stride);
    EXPECT_EQ(geometry.getStrideBytes(), stride);
    EXPECT_EQ(geometry.getPositionOffset(), int(reinterpret_cast<intptr_t>(mesh.getVertexPtr())));
    EXPECT_EQ(geometry.getNormalOffset(), int(reinterpret_cast<intptr_t>(mesh.getNormalPtr())));
    EXPECT_EQ(geometry.getUvOffset(), int(reinterpret_cast<intptr_t>(mesh.getUVPtr())));
    EXPECT_EQ(geometry.getColorOffset(), int(reinterpret_cast<intptr_t>(mesh.getColorPtr())));

    // The bound encloses every position read at the file's stride.
    const float* data = static_cast<const float*>(mesh.getInterleavedBuffer());
    const Sphere& bound = *static_cast<Sphere*>(geometry.getBound());
    for (int v = 0; v < vertices; ++v) {
        const float* p = data + v * stride / 4;
        const float d =
            std::hypot(p[0] - bound.center.x, p[1] - bound.center.y, p[2] - bound.center.z);
        EXPECT_LE(d, bound.radius * 1.0001f) << "vertex " << v;
    }

    // A ray through the first triangle's centroid hits it.
    const float* a = data;
    const float* b = data + stride / 4;
    const float* c = data + 2 * stride / 4;
    vector3 centroid{(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
    const vector3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const vector3 e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    vector3 normal{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const float length = std::hypot(normal.x, normal.y, normal.z);
    ASSERT_GT(length, 0.0f);
    normal = vector3{normal.x / length, normal.y / length, normal.z / length};
    float uvt[3] = {};
    float point[3] = {};
    const vector3 origin{centroid.x + normal.x, centroid.y + normal.y, centroid.z + normal.z};
    EXPECT_TRUE(geometry.intersect(origin, vector3{-normal.x, -normal.y, -normal.z}, uvt, point));
    EXPECT_EQ(geometry.getNumTriangles(), vertices / 3);

    // The upload takes exactly the file's vertex bytes.
    geometry.setLive(true);
    glBindBuffer(GL_ARRAY_BUFFER, geometry.getVbo());
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(size, vertices * stride);
    geometry.setLive(false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Meshes, PodUnindexedMeshGLTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
