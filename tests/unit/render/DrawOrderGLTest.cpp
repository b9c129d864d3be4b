// The order of a shader-state bin's groups, seen in pixels: quads at one depth overlap their
// neighbours, so where two overlap the one drawn later shows (the depth test passes on equal
// depth). A scene built twice in one process must draw the same picture byte for byte, whatever
// addresses its shader states were given; each build here puts them at addresses of its own, the
// second one in the opposite order to the order of their creation, which is the order the
// groups follow.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "mesh/InterleavedGeometryBuffers.h"
#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/RenderBinShaderState.h"
#include "render/Shape3D.h"
#include "shading/ShaderState.h"
#include "support/RenderManagerTest.h"

namespace {

constexpr int kSize = 64;
constexpr int kStates = 6;
// 16 pixels a unit at the quads' depth (a 90-degree view 2 units away spans 4 units).
constexpr float kDepth = -2.0f;
constexpr float kPixelsPerUnit = kSize / 4.0f;
// Quad i is centred at kFirstX + i * kStep and kWidth wide: each overlaps the next by 0.4 units.
constexpr float kFirstX = -1.5f;
constexpr float kStep = 0.6f;
constexpr float kWidth = 1.0f;

constexpr const char* kVertex =
    "attribute vec4 a_Position;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "void main() { gl_Position = u_MVPMatrix * a_Position; }\n";

// Colour i in 8 bits exactly: (40 * (i + 1), 255 - 40 * i, 128) / 255.
uint8_t red(int i) {
    return static_cast<uint8_t>(40 * (i + 1));
}
uint8_t green(int i) {
    return static_cast<uint8_t>(255 - 40 * i);
}
std::string fragmentOf(int i) {
    return "precision mediump float;\nvoid main() { gl_FragColor = vec4(" + std::to_string(red(i)) +
           ".0 / 255.0, " + std::to_string(green(i)) + ".0 / 255.0, 128.0 / 255.0, 1.0); }\n";
}

using Pixels = std::vector<uint8_t>;

// One build of the scene. Shader state i is the i-th one made and is constructed in storage slot
// slotOf[i], so the order of the states' addresses is the test's to choose.
class OrderScene {
public:
    OrderScene(RenderManager* renderManager, const std::string& cacheFolder,
               const int (&slotOf)[kStates])
        : mRenderManager(renderManager) {
        for (int i = 0; i < kStates; ++i) {
            const std::string fragment = fragmentOf(i);
            const std::string cache = cacheFolder + "/program" + std::to_string(i);
            mStates[i] =
                new (mStorage[slotOf[i]]) ShaderState(kVertex, fragment.c_str(), 0, cache.c_str());
            mStates[i]->setLive(true, renderManager);
        }
        mQuad.setQuadGeom(kWidth, kWidth, 0, 0, 1, 1, -1, -1, -1, -1);
        mQuad.setLive(true);
        // Added in an order that is neither creation nor address order, so that neither the
        // bin's list nor its stable sort hides the key.
        for (int i : {3, 0, 5, 1, 4, 2}) {
            auto shape = std::make_unique<Shape3D>();
            shape->setGeometryBuffer(&mQuad);
            shape->setState(mStates[i], STATE_SHADER, 0);
            matrix4x4 world = matrix4x4::Identity();
            world.m[12] = kFirstX + i * kStep;
            world.m[14] = kDepth;
            shape->setWorldTransform(world);
            shape->setLive(true, renderManager);
            mBin.addShape3D(shape.get());
            mShapes.push_back(std::move(shape));
        }
    }
    ~OrderScene() {
        mBin.clear();
        mShapes.clear();
        mQuad.setLive(false);
        for (ShaderState* state : mStates) {
            state->setLive(false, mRenderManager);
            state->~ShaderState();
        }
    }
    OrderScene(const OrderScene&) = delete;
    OrderScene& operator=(const OrderScene&) = delete;

    const ShaderState* state(int i) const { return mStates[i]; }

    Pixels draw(Camera& camera) {
        camera.preDraw(nullptr);
        camera.setActiveCameraPass(0);
        mBin.draw(0, &camera);
        camera.postDraw(nullptr);
        Pixels pixels(kSize * kSize * 4, 0x55);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    RenderManager* mRenderManager;
    alignas(ShaderState) unsigned char mStorage[kStates][sizeof(ShaderState)];
    ShaderState* mStates[kStates] = {};
    InterleavedGeometryBuffers mQuad;
    std::vector<std::unique_ptr<Shape3D>> mShapes;
    RenderBinShaderState mBin{0};
};

class DrawOrderGLTest : public testsupport::RenderManagerGLTest {
protected:
    void SetUp() override {
        RenderManagerGLTest::SetUp();
        char pattern[] = "/tmp/lumenx-draworder-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        cacheFolder = made;
        testsupport::frameOnScreen(camera, target, kSize);
        camera.setPickRegionSize(1, 1);
        camera.setWorldTransform(matrix4x4::Identity());
        camera.setLive(true, renderManager.get());
        target.setClearColor(0, 0, 0, 1);
    }
    void TearDown() override {
        camera.setLive(false, renderManager.get());
        std::error_code ignored;
        std::filesystem::remove_all(cacheFolder, ignored);
        RenderManagerGLTest::TearDown();
    }

    std::string cacheFolder;
    Es2ActivityNativeRenderTarget target;
    Camera camera;
};

// The pixel in the middle of the overlap of quads i and i + 1, on the middle row.
size_t overlapPixel(int i) {
    const float x = kFirstX + i * kStep + kWidth / 2 - (kWidth - kStep) / 2;
    const int column = static_cast<int>(kSize / 2 + x * kPixelsPerUnit);
    return (static_cast<size_t>(kSize / 2) * kSize + column) * 4;
}

TEST_F(DrawOrderGLTest, SceneBuiltTwiceDrawsTheSamePixelsWhateverTheStatesAddresses) {
    const int ascending[kStates] = {0, 1, 2, 3, 4, 5};
    const int descending[kStates] = {5, 4, 3, 2, 1, 0};
    const int(*slots[2])[kStates] = {&ascending, &descending};
    Pixels pictures[2];
    for (int build = 0; build < 2; ++build) {
        auto scene = std::make_unique<OrderScene>(renderManager.get(), cacheFolder, *slots[build]);
        const bool addressesAscend = scene->state(0) < scene->state(kStates - 1);
        ASSERT_EQ(addressesAscend, build == 0) << "build " << build;
        pictures[build] = scene->draw(camera);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "build " << build;
        // Groups in the order their states were made: where two quads overlap, the later one's
        // colour shows.
        for (int i = 0; i + 1 < kStates; ++i) {
            const size_t at = overlapPixel(i);
            const Pixels shown(pictures[build].begin() + at, pictures[build].begin() + at + 4);
            EXPECT_EQ(shown, (Pixels{red(i + 1), green(i + 1), 128, 255}))
                << "build " << build << ", overlap of quads " << i << " and " << i + 1;
        }
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the second build drew other pixels";
}

}  // namespace
