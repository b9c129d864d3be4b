// A POD scene on screen: a mesh node's quad, taken into interleaved geometry through its
// PodMesh, drawn from the file's own camera on Mesa's GL ES driver, at two frames of the
// node's animation. The pixels show the loader's layout, the camera's quarter turn and the
// animation reaching the draw.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>

#include "PodSceneFixture.h"
#include "mesh/InterleavedGeometryBuffers.h"
#include "pod/PodCamera.h"
#include "pod/PodMesh.h"
#include "pod/PodShape.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/RenderManager.h"
#include "scene/Node.h"
#include "shading/ShaderState.h"
#include "shading/ShaderType.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/RenderManagerTest.h"

using namespace podscenetest;

namespace {

constexpr float kQuarter = 1.5707963f;

// Node 0: the quad, 2 units in front of the camera, moving 1 unit right from frame 0 to 1.
// Node 1: the camera at the origin, turned so that its quarter turn leaves it looking down -z.
std::unique_ptr<PodScene> loadQuadScene() {
    OwnedScene owned;
    PodSceneData& s = owned.s;
    makeBareScene(s, 2, 1, 2);
    makeQuadMesh(s.meshes[0]);
    s.nodes[0].animationFlags = POD_ANIM_POSITION;
    s.nodes[0].position = carray<float>({0, 0, -2, 1, 0, -2});
    s.numCameras = 1;
    s.cameras = carray<PodCameraData>({{-1, kQuarter, 100.0f, 0.5f, nullptr}});
    s.nodes[1].index = 0;
    s.nodes[1].rotation = carray(turn(1, 0, 0, -kQuarter));
    return loadScene(writeScene(s));
}

class PodSceneDrawGLTest : public testsupport::RenderManagerGLTest {
protected:
    void SetUp() override {
        RenderManagerGLTest::SetUp();
        env->PushLocalFrame(16);
        char pattern[] = "/tmp/lumenx-podscene-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        cacheDir = pattern;
    }
    void TearDown() override {
        RenderManagerGLTest::TearDown();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        unlink((cacheDir + "/program").c_str());
        rmdir(cacheDir.c_str());
        env->PopLocalFrame(nullptr);
    }

    std::string cacheDir;
};

struct Pixel {
    int r, g, b;
};

Pixel pixelAt(int x, int y) {
    unsigned char p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

TEST_F(PodSceneDrawGLTest, TheQuadMovesWithItsKeysInTheFilesCamera) {
    std::unique_ptr<PodScene> scene = loadQuadScene();
    ASSERT_TRUE(scene->isLoaded());
    PodShape& shape = *scene->getShape(0);
    PodCamera& camera = *scene->getCamera(0);
    Node root;
    attachHierarchy(*scene, root);

    Es2ActivityNativeRenderTarget target;
    camera.setRenderTarget(&target);
    target.setSize(64, 64);
    target.setClearColor(0, 0, 0, 1);
    camera.setLive(true, renderManager.get());
    InterleavedGeometryBuffers geometry;
    geometry.setInterleavedBuffer(scene->getMesh(0));
    geometry.setLive(true);
    ShaderState shader((cacheDir + "/program").c_str());
    shader.setShaderType(ShaderType::NOLITNOTEXTURE);
    shader.setLive(true, renderManager.get());
    shape.setGeometryBuffer(&geometry);
    shape.setState(&shader, STATE_SHADER, 0);
    shape.setLive(true, renderManager.get());

    auto drawFrame = [&](float frame) {
        scene->setFrame(frame);
        root.computeTransform(false);
        camera.preDraw(nullptr);
        camera.setActiveCameraPass(0);
        shape.draw(0, &camera);
        camera.postDraw(nullptr);
    };
    // The unlit, untextured shader draws the vertex colour (1, 0.5, 0.25) times a white material.
    // A 90 degree view spans 4 units at the quad's depth of 2: 16 pixels a unit, so the quad
    // covers pixels 16..47 at frame 0 and 32..63 at frame 1.
    // Within 2: 0.5 and 0.25 are 127.5 and 63.75 of 255, which a driver may round either way.
    const Pixel colour = {255, 128, 64};
    auto expectPixel = [](Pixel got, Pixel want, int x) {
        EXPECT_NEAR(got.r, want.r, 2) << "x " << x;
        EXPECT_NEAR(got.g, want.g, 2) << "x " << x;
        EXPECT_NEAR(got.b, want.b, 2) << "x " << x;
    };
    drawFrame(0.0f);
    expectPixel(pixelAt(20, 32), colour, 20);
    expectPixel(pixelAt(44, 32), colour, 44);
    expectPixel(pixelAt(52, 32), {0, 0, 0}, 52);
    expectPixel(pixelAt(32, 12), {0, 0, 0}, 32);
    drawFrame(1.0f);
    expectPixel(pixelAt(20, 32), {0, 0, 0}, 20);
    expectPixel(pixelAt(36, 32), colour, 36);
    expectPixel(pixelAt(60, 32), colour, 60);

    shape.setLive(false, renderManager.get());
    shader.setLive(false, renderManager.get());
    geometry.setLive(false);
    camera.setLive(false, renderManager.get());
    root.removeAllChildren();
}

}  // namespace
