// Geometry filled from a PodMesh keeps drawing, picking and uploading correctly after its
// PodScene (the managed PodLoader) is destroyed: going live again, and coming back from a
// context loss, read the vertices and indices the geometry took, not freed memory (which the
// sanitizer build reports).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>

#include "PodSceneFixture.h"
#include "mesh/InterleavedGeometryBuffers.h"
#include "platform/GlContextLink.h"
#include "pod/PodMesh.h"
#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/RenderManager.h"
#include "render/Shape3D.h"
#include "shading/ShaderState.h"
#include "shading/ShaderType.h"
#include "support/EmbeddedJvm.h"
#include "support/RenderManagerTest.h"

using namespace podscenetest;

namespace {

class PodGeometryOutlivesLoaderGLTest : public testsupport::RenderManagerGLTest {
protected:
    void SetUp() override {
        RenderManagerGLTest::SetUp();
        char pattern[] = "/tmp/lumenx-podloader-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        cacheDir = pattern;
    }
    void TearDown() override {
        RenderManagerGLTest::TearDown();
        unlink((cacheDir + "/program").c_str());
        rmdir(cacheDir.c_str());
    }
    std::string cacheDir;
};

// Red, green and blue of the pixel.
std::array<int, 3> pixelAt(int x, int y) {
    unsigned char p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

TEST_F(PodGeometryOutlivesLoaderGLTest, DrawsPicksAndUploadsAgainAfterTheSceneIsGone) {
    OwnedScene owned;
    makeBareScene(owned.s, 1, 1, 1);
    makeQuadMesh(owned.s.meshes[0]);
    std::unique_ptr<PodScene> scene = loadScene(writeScene(owned.s));
    ASSERT_TRUE(scene->isLoaded());

    Es2ActivityNativeRenderTarget target;
    Camera camera;
    testsupport::frameOnScreen(camera, target, 64);
    target.setClearColor(0, 0, 0, 1);
    camera.setWorldTransform(matrix4x4::Identity());
    camera.setLive(true, renderManager.get());
    ShaderState shader((cacheDir + "/program").c_str());
    shader.setShaderType(ShaderType::NOLITNOTEXTURE);
    shader.setLive(true, renderManager.get());
    InterleavedGeometryBuffers geometry;
    geometry.setInterleavedBuffer(scene->getMesh(0));
    geometry.setLive(true);
    Shape3D shape;
    matrix4x4 world;
    MatrixTranslationF(world, 0, 0, -2);
    shape.setWorldTransform(world);
    shape.setGeometryBuffer(&geometry);
    shape.setState(&shader, STATE_SHADER, 0);
    shape.setLive(true, renderManager.get());

    auto frame = [&] {
        camera.preDraw(nullptr);
        camera.setActiveCameraPass(0);
        shape.draw(0, &camera);
        camera.postDraw(nullptr);
    };
    // The quad's vertex colour (1, 0.5, 0.25), unlit: 0.5 and 0.25 of 255 may round either way.
    auto expectQuad = [](std::array<int, 3> p) {
        EXPECT_EQ(p[0], 255);
        EXPECT_NEAR(p[1], 128, 1);
        EXPECT_NEAR(p[2], 64, 1);
    };
    frame();
    expectQuad(pixelAt(32, 32));

    scene.reset();
    // The quad spans x -1..1: a ray through x = 0.5 hits it, at t = 2 from the eye.
    float uvt[3] = {}, point[3] = {};
    EXPECT_TRUE(shape.hitTest(&camera, vector4{0.5f, 0, 0, 1}, vector3{0, 0, -1}, uvt, point));
    EXPECT_FLOAT_EQ(point[0], 0.5f);
    EXPECT_FALSE(shape.hitTest(&camera, vector4{1.5f, 0, 0, 1}, vector3{0, 0, -1}, uvt, point));

    geometry.setLive(false);
    geometry.setLive(true);
    frame();
    expectQuad(pixelAt(32, 32));
    EXPECT_EQ(pixelAt(4, 32), (std::array<int, 3>{0, 0, 0}));

    GlContextLink::contextLost();
    renderManager->init();
    camera.setLive(true, renderManager.get());
    shader.setLive(true, renderManager.get());
    geometry.setLive(true);
    frame();
    expectQuad(pixelAt(32, 32));

    shape.setLive(false, renderManager.get());
    geometry.setLive(false);
    shader.setLive(false, renderManager.get());
}

}  // namespace
