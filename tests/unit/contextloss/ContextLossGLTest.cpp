// Losing the GL context and coming back, on real EGL contexts (one destroyed, a new one made):
//  - after GlContextLink::contextLost() every kind of GL-owning object has forgotten its names
//    and is not live, the render manager's slots are empty, shared image memory is unusable; making
//    them not live and destroying them then deletes nothing of the new context, whose objects carry
//    the same numbers;
//  - drawing what was lost logs once per shape, touches no GL state, raises no GL error, and the
//    bins do not count it; a framebuffer target framed before it is live again says so once;
//  - made live again in the new context, the scene draws the same pixels: program (with its
//    custom uniform values), texture (once its data is bound again, which is logged until
//    then), indexed geometry from the memory it still points at, framebuffer target and buffer.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "mesh/InterleavedGeometryBuffers.h"
#include "mesh/NinePatch.h"
#include "platform/GlContextLink.h"
#include "platform/TextureMem.h"
#include "render/Camera.h"
#include "render/RenderBinShaderState.h"
#include "render/RenderManager.h"
#include "render/Shape3D.h"
#include "shading/ShaderState.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "support/TestProgram.h"
#include "texture/Es2FboBitmapBuffer.h"
#include "texture/Es2FboRenderTarget.h"
#include "texture/Es2FboTextureBuffer.h"
#include "texture/Texture2DState.h"
#include "texture/TextureImage.h"

namespace {

using testsupport::GlContext;
using testsupport::LogCapture;
using testsupport::LogLine;

constexpr int kSize = 16;

const char* const kVertex = testsupport::kTintedTextureVertex;
const char* const kFragment = testsupport::kTintedTextureFragment;

// A quad of two triangles, 4 x 4 units, in the default 12-float layout: position, normal,
// colour, u, v.
float sQuad[4 * InterleavedGeometryBuffers::kDefaultFloatsPerVertex] = {
    -2, -2, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0,  //
    2,  -2, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0,  //
    2,  2,  0, 0, 0, 1, 1, 1, 1, 1, 1, 1,  //
    -2, 2,  0, 0, 0, 1, 1, 1, 1, 1, 0, 1,  //
};
uint16_t sFirstTriangle[3] = {0, 1, 2};
uint16_t sSecondTriangle[3] = {0, 2, 3};
// Orange: what the texture holds.
uint8_t sTexel[4] = {255, 128, 0, 255};

// Two strips: the geometry owns the malloc'ed per-strip arrays it is handed.
void setTwoStrips(InterleavedGeometryBuffers& geometry) {
    void** data = static_cast<void**>(malloc(2 * sizeof(void*)));
    int* counts = static_cast<int*>(malloc(2 * sizeof(int)));
    data[0] = sFirstTriangle;
    data[1] = sSecondTriangle;
    counts[0] = counts[1] = 3;
    geometry.setInterleavedIndexedBuffer(GL_TRIANGLES, sQuad, 4, data, 2, counts,
                                         GL_UNSIGNED_SHORT);
}

// Names a context has made, by kind, each bound once so that glIs* knows it.
struct ContextNames {
    std::vector<GLuint> textures, buffers, framebuffers, renderbuffers, programs;

    static ContextNames make(int count) {
        ContextNames n;
        n.textures.resize(count);
        n.buffers.resize(count);
        n.framebuffers.resize(count);
        n.renderbuffers.resize(count);
        glGenTextures(count, n.textures.data());
        glGenBuffers(count, n.buffers.data());
        glGenFramebuffers(count, n.framebuffers.data());
        glGenRenderbuffers(count, n.renderbuffers.data());
        for (int i = 0; i < count; ++i) {
            glBindTexture(GL_TEXTURE_2D, n.textures[i]);
            glBindBuffer(GL_ARRAY_BUFFER, n.buffers[i]);
            glBindFramebuffer(GL_FRAMEBUFFER, n.framebuffers[i]);
            glBindRenderbuffer(GL_RENDERBUFFER, n.renderbuffers[i]);
            n.programs.push_back(glCreateProgram());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return n;
    }

    // How many of them GL still knows.
    int alive() const {
        int count = 0;
        for (GLuint t : textures) count += glIsTexture(t) ? 1 : 0;
        for (GLuint b : buffers) count += glIsBuffer(b) ? 1 : 0;
        for (GLuint f : framebuffers) count += glIsFramebuffer(f) ? 1 : 0;
        for (GLuint r : renderbuffers) count += glIsRenderbuffer(r) ? 1 : 0;
        for (GLuint p : programs) count += glIsProgram(p) ? 1 : 0;
        return count;
    }
    int total() const {
        return static_cast<int>(textures.size() + buffers.size() + framebuffers.size() +
                                renderbuffers.size() + programs.size());
    }
};

bool contains(const std::vector<GLuint>& names, GLuint name) {
    for (GLuint n : names) {
        if (n == name) return true;
    }
    return false;
}

class ContextLossGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        mContext = std::make_unique<GlContext>(kSize, kSize);
        ASSERT_TRUE(mContext->valid()) << "no headless GL ES 2.0 context";
        std::string pattern = "/tmp/lumenx-contextloss-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mCacheDir = pattern;
        rm = std::make_unique<RenderManager>(testsupport::jniEnv(), nullptr, 0, 0, 0);
        rm->init();
    }

    void TearDown() override {
        unlink((mCacheDir + "/program").c_str());
        rmdir(mCacheDir.c_str());
    }

    // The old context goes, a new one is current: what an app sees after a pause.
    void loseContext() {
        mContext.reset();
        mContext = std::make_unique<GlContext>(kSize, kSize);
        ASSERT_TRUE(mContext->valid());
    }

    std::string cachePath() const { return mCacheDir + "/program"; }

    std::unique_ptr<GlContext> mContext;
    std::string mCacheDir;
    std::unique_ptr<RenderManager> rm;
};

// ---------------------------------------------------------------- forgetting

TEST_F(ContextLossGLTest, ForgottenNamesAreNotDeletedInTheNextContext) {
    auto shader = std::make_unique<ShaderState>(
        kVertex, kFragment, CUSTOM_TEXCOORDS | CUSTOM_TEXTURE0, cachePath().c_str());
    shader->setLive(true, rm.get());
    shader->setLive(true, rm.get());  // two users
    ASSERT_NE(shader->getProgram(), 0u);
    auto image = std::make_unique<TextureImage>();
    image->setLive(true);
    image->bindImage(0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, sTexel);
    auto geometry = std::make_unique<InterleavedGeometryBuffers>();
    setTwoStrips(*geometry);
    geometry->setLive(true);
    auto ninePatch = std::make_unique<NinePatch>(1, 1, 4, 4, 0, 1, 0, 1);
    ninePatch->setLive(true);
    auto textureBuffer = std::make_unique<Es2FboTextureBuffer>();
    auto textureTarget = std::make_unique<Es2FboRenderTarget>();
    textureTarget->setBuffer(textureBuffer.get());
    textureTarget->setSize(8, 8);
    textureTarget->setLive(true);
    auto bitmapBuffer = std::make_unique<Es2FboBitmapBuffer>();
    auto bitmapTarget = std::make_unique<Es2FboRenderTarget>();
    bitmapTarget->setBuffer(bitmapBuffer.get());
    bitmapTarget->setSize(8, 8);
    bitmapTarget->setLive(true);
    State* slots[STATE_COUNT] = {};
    slots[STATE_SHADER] = shader.get();
    rm->setStates(slots, nullptr);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    loseContext();
    const ContextNames fresh = ContextNames::make(8);
    // The fixture shows the fault only if the new context hands the old numbers out again.
    ASSERT_TRUE(contains(fresh.buffers, geometry->getVbo()));
    ASSERT_TRUE(contains(fresh.textures, image->getTextureId()));
    ASSERT_TRUE(contains(fresh.framebuffers, textureTarget->getFramebuffer()));
    ASSERT_TRUE(contains(fresh.programs, shader->getProgram()));
    ASSERT_EQ(fresh.alive(), fresh.total());

    GlContextLink::contextLost();

    EXPECT_FALSE(shader->isLive());
    EXPECT_EQ(shader->getProgram(), 0u);
    EXPECT_EQ(shader->locations.positionLoc, -1);
    EXPECT_FALSE(image->isLive());
    EXPECT_EQ(image->getTextureId(), 0u);
    EXPECT_FALSE(geometry->isLive());
    EXPECT_EQ(geometry->getVbo(), 0u);
    EXPECT_EQ(geometry->getIndexBufferName(0), 0u);
    EXPECT_FALSE(ninePatch->isLive());
    EXPECT_EQ(ninePatch->getVbo(), 0u);
    for (Es2FboRenderTarget* target : {textureTarget.get(), bitmapTarget.get()}) {
        EXPECT_FALSE(target->isLive());
        EXPECT_EQ(target->getFramebuffer(), 0u);
        EXPECT_EQ(target->getDepthBuffer(), 0u);
    }
    EXPECT_FALSE(textureBuffer->getTexture()->isLive());
    EXPECT_FALSE(bitmapBuffer->isLive());
    EXPECT_EQ(bitmapBuffer->getRenderbuffer(), 0u);
    EXPECT_EQ(rm->currentState(STATE_SHADER), nullptr);
    // What does not die with the context stays.
    EXPECT_STREQ(shader->getVertexSource(), kVertex);
    EXPECT_EQ(geometry->getNumStrips(), 2);
    EXPECT_EQ(geometry->getData(), sQuad);
    EXPECT_EQ(textureTarget->getWidth(), 8);

    // The app discards the old scene the way it would have in the old context.
    shader->setLive(false, rm.get());
    image->setLive(false);
    geometry->setLive(false);
    ninePatch->setLive(false);
    textureTarget->setLive(false);
    bitmapTarget->setLive(false);
    shader.reset();
    image.reset();
    geometry.reset();
    ninePatch.reset();
    textureTarget.reset();
    textureBuffer.reset();
    bitmapTarget.reset();
    bitmapBuffer.reset();

    EXPECT_EQ(fresh.alive(), fresh.total());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ContextLossGLTest, SharedImageMemoryOfTheLostContextDeletesNothingInTheNext) {
    auto memory = std::make_unique<TextureMem>(8, 8, TextureMem::FORMAT_RGBA_8888);
    ASSERT_TRUE(memory->isValid());
    loseContext();
    const ContextNames fresh = ContextNames::make(8);
    GlContextLink::contextLost();
    EXPECT_FALSE(memory->isValid());
    // Refused with a log line, not read through a framebuffer name of the new context.
    LogCapture log;
    std::vector<uint8_t> pixels(8 * 8 * 4);
    memory->readPixels(pixels.data());
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "TextureMem",
                                                  "readPixels on memory that could not be made"}}));
    memory.reset();
    EXPECT_EQ(fresh.alive(), fresh.total());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ContextLossGLTest, UnlinkedObjectsAreNotCalledAtALoss) {
    const int before = GlContextLink::linkedCount();
    {
        TextureImage a;
        NinePatch b(1, 1, 4, 4, 0, 1, 0, 1);
        TextureImage notLive;
        a.setLive(true);
        b.setLive(true);
        // Linked while live, with the render manager initialised in this context.
        EXPECT_EQ(GlContextLink::linkedCount(), before + 2);
        EXPECT_EQ(rm->contextGroup().linkedCount(), 2);
    }
    EXPECT_EQ(GlContextLink::linkedCount(), before);
    // Would reach freed memory if destroyed objects stayed linked (the sanitizer build shows it).
    GlContextLink::contextLost();
}

// ---------------------------------------------------------------- drawing and coming back

// One textured, tinted quad filling a framebuffer target, drawn through a shader-state bin.
class LostSceneGLTest : public ContextLossGLTest {
protected:
    void SetUp() override {
        ContextLossGLTest::SetUp();
        if (HasFatalFailure()) return;
        shader = std::make_unique<ShaderState>(
            kVertex, kFragment, CUSTOM_TEXCOORDS | CUSTOM_TEXTURE0, cachePath().c_str());
        const float tint[4] = {0.5f, 1.0f, 1.0f, 1.0f};
        shader->setUniformf("u_Tint", 4, tint, false);
        target.setBuffer(&buffer);
        camera.setRenderTarget(&target);
        target.setSize(kSize, kSize);
        target.setClearColor(0, 0, 1, 1);
        camera.setFrustum(1, 100, 1.5707964f);
        camera.setPickRegionSize(1, 1);
        camera.setWorldTransform(matrix4x4::Identity());
        setTwoStrips(geometry);
        matrix4x4 world = matrix4x4::Identity();
        world.m[14] = -2;  // the 4-unit quad fills a 90-degree view at 2 units
        shape.setWorldTransform(world);
        shape.setGeometryBuffer(&geometry);
        texture.setTextureImage(&image);
        shape.setState(&texture, STATE_TEXTURE0, 0);
        shape.setState(shader.get(), STATE_SHADER, 0);
        bin.addShape3D(&shape);
        makeLive();
    }

    void TearDown() override {
        bin.removeShape3D(&shape);
        shader->setLive(false, rm.get());
        texture.setLive(false, rm.get());
        image.setLive(false);
        geometry.setLive(false);
        camera.setLive(false, rm.get());
        target.setLive(false);
        ContextLossGLTest::TearDown();
    }

    // In the order an app would: render manager, target, states, images, geometry, shapes,
    // cameras.
    void makeLive() {
        rm->init();
        target.setLive(true);
        shader->setLive(true, rm.get());
        texture.setLive(true, rm.get());
        image.setLive(true);
        image.bindImage(0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, sTexel);
        geometry.setLive(true);
        shape.setLive(true, rm.get());
        camera.setLive(true, rm.get());
    }

    // One frame; the centre pixel as the buffer reads it back.
    std::vector<uint8_t> frame() {
        camera.preDraw(nullptr);
        camera.setActiveCameraPass(0);
        bin.draw(0, &camera);
        camera.postDraw(nullptr);
        std::vector<uint8_t> pixels(kSize * kSize * 4, 0x55);
        buffer.readPixels(pixels.data());
        const int centre = (kSize / 2 * kSize + kSize / 2) * 4;
        return std::vector<uint8_t>(pixels.begin() + centre, pixels.begin() + centre + 4);
    }

    std::unique_ptr<ShaderState> shader;
    Es2FboBitmapBuffer buffer;
    Es2FboRenderTarget target;
    Camera camera;
    InterleavedGeometryBuffers geometry;
    TextureImage image;
    Texture2DState texture;
    Shape3D shape;
    RenderBinShaderState bin{0};
};

TEST_F(LostSceneGLTest, WhatWasLostIsNotDrawnAndSaysSoOnce) {
    frame();
    ASSERT_EQ(bin.getRenderedShapeCount(), 1);
    loseContext();
    GlContextLink::contextLost();
    rm->init();
    target.setLive(true);
    camera.setLive(true, rm.get());

    const std::string geometryLost =
        "Shape not drawn: its geometry is not live since the GL context was lost";
    LogCapture log;
    frame();
    frame();
    EXPECT_EQ(bin.getRenderedShapeCount(), 0);
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{LogCapture::kWarn, "Shape3D::draw", geometryLost}}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Said once per shape until it draws again, whatever part is still missing.
    log.clear();
    geometry.setLive(true);
    frame();
    EXPECT_EQ(bin.getRenderedShapeCount(), 0);
    EXPECT_TRUE(log.lines().empty());
    shader->setLive(true, rm.get());
    image.setLive(true);
    image.bindImage(0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, sTexel);
    frame();
    EXPECT_EQ(bin.getRenderedShapeCount(), 1);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Lost again: said again.
    loseContext();
    GlContextLink::contextLost();
    rm->init();
    target.setLive(true);
    camera.setLive(true, rm.get());
    frame();
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{LogCapture::kWarn, "Shape3D::draw", geometryLost}}));
}

TEST_F(LostSceneGLTest, ATargetFramedBeforeItIsLiveAgainSaysSoOnce) {
    loseContext();
    GlContextLink::contextLost();
    rm->init();
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        camera.preDraw(nullptr);
        camera.postDraw(nullptr);
    }
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "Es2FboRenderTarget",
                                                  "preDraw called when not live!"}}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The camera's switch alone does not bring the target back; the target's own does, and
    // then it frames. Lost again, it says so again.
    log.clear();
    camera.setLive(true, rm.get());
    camera.preDraw(nullptr);
    EXPECT_TRUE(log.lines().empty()) << "said once until it is live again";
    EXPECT_FALSE(target.isLive());
    target.setLive(true);
    camera.setLive(true, rm.get());
    camera.preDraw(nullptr);
    camera.postDraw(nullptr);
    EXPECT_TRUE(log.lines().empty());
    loseContext();
    GlContextLink::contextLost();
    camera.preDraw(nullptr);
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "Es2FboRenderTarget",
                                                  "preDraw called when not live!"}}));
}

TEST_F(LostSceneGLTest, MadeLiveAgainItDrawsTheSamePixels) {
    const std::vector<uint8_t> before = frame();
    // Orange texel times the tint (0.5, 1, 1, 1), well away from the blue clear colour.
    ASSERT_NEAR(before[0], 128, 1);
    ASSERT_NEAR(before[1], 128, 1);
    ASSERT_EQ(before[2], 0);

    loseContext();
    GlContextLink::contextLost();
    makeLive();
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(bin.getRenderedShapeCount(), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint bufferSize = 0;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, geometry.getIndexBufferName(1));
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bufferSize);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(bufferSize, static_cast<GLint>(sizeof sSecondTriangle));
    glBindFramebuffer(GL_FRAMEBUFFER, target.getFramebuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(LostSceneGLTest, ATextureDrawnBeforeItsDataIsBoundAgainSaysSoOnce) {
    loseContext();
    GlContextLink::contextLost();
    rm->init();
    target.setLive(true);
    shader->setLive(true, rm.get());
    texture.setLive(true, rm.get());
    image.setLive(true);  // no bindImage: the app forgot to give the pixels again
    geometry.setLive(true);
    camera.setLive(true, rm.get());

    LogCapture log;
    const std::vector<uint8_t> black = frame();
    frame();
    EXPECT_EQ(black, (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(
        log.lines(),
        (std::vector<LogLine>{{LogCapture::kWarn, "Texture2DState",
                               "bindTexture() on texture " + std::to_string(image.getTextureId()) +
                                   ", whose image was lost with the GL context: bind its bitmap or "
                                   "compressed data again"}}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    log.clear();
    image.bindImage(0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, sTexel);
    EXPECT_NEAR(frame()[0], 128, 1);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
