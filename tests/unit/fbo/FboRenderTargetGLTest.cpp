// Es2FboRenderTarget with its two buffers on Mesa's GL ES driver, driven through a camera as
// the managed side drives it:
//  - the live protocol: names made by the target's own switch only, once, never by the
//    camera's (which recomputes the projection alone), attachments, formats and sizes as GL
//    reports them, everything deleted again; the bitmap buffer on the copying path (the
//    driver's own vendor) and on the shared-memory path (vendor "NVIDIA");
//  - setSize on a live target redefining colour and depth storage at the new size;
//  - a frame (preDraw clear plus a scissored clear) read back pixel by pixel on both paths;
//    on the shared-memory path postDraw fences and lockBitmap shows the finished frame;
//  - render-to-texture: the texture buffer sampled afterwards, 5-6-5 with alpha 1;
//  - incomplete framebuffers logged with the status name and left bound, a never-sized
//    (0 x 0) target among them;
//  - misuse refused with a log line: no buffer, no camera, not live, bitmaps that do not fit.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FboTestSupport.h"
#include "bridge/GlError.h"
#include "render/Camera.h"
#include "render/RenderManager.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "support/RenderManagerTest.h"
#include "texture/Es2FboBitmapBuffer.h"
#include "texture/Es2FboRenderTarget.h"
#include "texture/Es2FboTextureBuffer.h"

using fbotest::pixelAt;
using fbotest::rgba;
using fbotest::Rgba;
using fbotest::unorm8;
using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr GLenum kNoError = GL_NO_ERROR;

class FboGLTest : public testsupport::RenderManagerGLTest {
protected:
    void SetUp() override {
        RenderManagerGLTest::SetUp();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
    }
    void TearDown() override {
        if (target.isLive()) target.setLive(false);
        RenderManagerGLTest::TearDown();
        EXPECT_EQ(glGetError(), kNoError);
    }
    // The managed side's order: buffer, size, camera with a frustum.
    void rig(Es2FboBuffer& buffer, int width, int height) {
        target.setBuffer(&buffer);
        target.setSize(width, height);
        camera.setRenderTarget(&target);
        camera.setFrustum(1.0f, 100.0f, kPi / 2);
    }
    // The target's own switch builds the framebuffer; the camera's records the render manager.
    void makeLive() {
        target.setLive(true);
        camera.setLive(true, renderManager.get());
    }

    Es2FboBitmapBuffer bitmapBuffer;
    Es2FboTextureBuffer textureBuffer;
    Es2FboRenderTarget target;
    Camera camera;
};

// ---------------------------------------------------------------- the live protocol

enum class Colour { Renderbuffer, Texture };

struct BufferKind {
    const char* name;
    const char* vendor;  // presented to the render manager; null for the driver's own
    Colour colour;
};

void PrintTo(const BufferKind& kind, std::ostream* os) {
    *os << kind.name;
}

const BufferKind kBufferKinds[] = {
    {"BitmapCopying", nullptr, Colour::Renderbuffer},
    {"BitmapSharedMemory", "NVIDIA Corporation", Colour::Renderbuffer},
    {"Texture", nullptr, Colour::Texture},
};

class FboLiveTest : public FboGLTest, public ::testing::WithParamInterface<BufferKind> {
protected:
    void SetUp() override {
        FboGLTest::SetUp();
        if (GetParam().vendor != nullptr) {
            vendor.reset(new fbotest::VendorScope(*renderManager, GetParam().vendor));
        }
    }
    void TearDown() override {
        FboGLTest::TearDown();
        vendor.reset();
    }
    Es2FboBuffer& buffer() {
        if (GetParam().colour == Colour::Texture) return textureBuffer;
        return bitmapBuffer;
    }
    GLuint colourName() {
        if (GetParam().colour == Colour::Texture) return textureBuffer.getTexture()->getTextureId();
        return bitmapBuffer.getRenderbuffer();
    }
    // Attachments of the target's framebuffer as GL reports them, at the given size.
    void expectCompleteAt(int width, int height) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.getFramebuffer());
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        const bool texture = GetParam().colour == Colour::Texture;
        EXPECT_EQ(fbotest::attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
                  texture ? GL_TEXTURE : GL_RENDERBUFFER);
        EXPECT_EQ(fbotest::attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
                  static_cast<GLint>(colourName()));
        EXPECT_EQ(fbotest::attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
                  static_cast<GLint>(target.getDepthBuffer()));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const GLuint depth = target.getDepthBuffer();
        EXPECT_EQ(fbotest::renderbufferParameter(depth, GL_RENDERBUFFER_INTERNAL_FORMAT),
                  GL_DEPTH_COMPONENT16);
        EXPECT_EQ(fbotest::renderbufferParameter(depth, GL_RENDERBUFFER_WIDTH), width);
        EXPECT_EQ(fbotest::renderbufferParameter(depth, GL_RENDERBUFFER_HEIGHT), height);
        if (!texture) {
            const GLuint colour = colourName();
            // Storage from an EGL image reports the image's format, unsized on Mesa.
            EXPECT_EQ(fbotest::renderbufferParameter(colour, GL_RENDERBUFFER_INTERNAL_FORMAT),
                      bitmapBuffer.isZeroCopy() ? GL_RGBA : GL_RGBA8_OES);
            EXPECT_EQ(fbotest::renderbufferParameter(colour, GL_RENDERBUFFER_WIDTH), width);
            EXPECT_EQ(fbotest::renderbufferParameter(colour, GL_RENDERBUFFER_HEIGHT), height);
        }
        if (bitmapBuffer.isZeroCopy()) {
            ASSERT_NE(bitmapBuffer.getTextureMem(), nullptr);
            EXPECT_EQ(bitmapBuffer.getTextureMem()->getWidth(), width);
            EXPECT_EQ(bitmapBuffer.getTextureMem()->getHeight(), height);
        }
    }
    std::unique_ptr<fbotest::VendorScope> vendor;
};

TEST_P(FboLiveTest, LiveSwitchBuildsACompleteFramebufferOnceAndDeletesIt) {
    rig(buffer(), 8, 6);
    // The camera's switch alone recomputes the projection and makes no GL object.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    camera.setLive(true, renderManager.get());
    EXPECT_FALSE(target.isLive());
    EXPECT_EQ(target.getFramebuffer(), 0u);
    EXPECT_EQ(target.getDepthBuffer(), 0u);
    EXPECT_EQ(colourName(), 0u);
    EXPECT_EQ(fbotest::integer(GL_RENDERBUFFER_BINDING), 0);
    LogCapture notLive;
    camera.preDraw(nullptr);
    camera.postDraw(nullptr);
    EXPECT_EQ(notLive.lines(), (std::vector<LogLine>{{LogCapture::kError, "Es2FboRenderTarget",
                                                      "preDraw called when not live!"}}));
    target.setLive(true);
    ASSERT_TRUE(target.isLive());
    EXPECT_EQ(bitmapBuffer.isZeroCopy(), GetParam().vendor != nullptr);
    const GLuint framebuffer = target.getFramebuffer();
    const GLuint depth = target.getDepthBuffer();
    const GLuint colour = colourName();
    EXPECT_TRUE(glIsFramebuffer(framebuffer));
    EXPECT_TRUE(glIsRenderbuffer(depth));
    EXPECT_TRUE(GetParam().colour == Colour::Texture ? glIsTexture(colour)
                                                     : glIsRenderbuffer(colour));
    // Left for the window, with the depth buffer bound and the baseline culling and depth on.
    EXPECT_EQ(fbotest::integer(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(fbotest::integer(GL_RENDERBUFFER_BINDING), static_cast<GLint>(depth));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(fbotest::integer(GL_CULL_FACE_MODE), GL_BACK);
    expectCompleteAt(8, 6);

    // A second switch, the camera's, and the buffer's find everything made: no second name.
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    target.setLive(true);
    camera.setLive(true, renderManager.get());
    buffer().setLive(true);
    EXPECT_EQ(target.getFramebuffer(), framebuffer);
    EXPECT_EQ(target.getDepthBuffer(), depth);
    EXPECT_EQ(colourName(), colour);
    EXPECT_EQ(fbotest::integer(GL_RENDERBUFFER_BINDING), static_cast<GLint>(depth));

    // Switched off by the camera the target keeps its names; by its own switch it deletes them.
    camera.setLive(false, renderManager.get());
    EXPECT_TRUE(target.isLive());
    EXPECT_TRUE(glIsFramebuffer(framebuffer));
    target.setLive(false);
    EXPECT_FALSE(target.isLive());
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsRenderbuffer(depth));
    EXPECT_FALSE(glIsTexture(colour) || glIsRenderbuffer(colour));
    EXPECT_EQ(target.getFramebuffer(), 0u);
    EXPECT_EQ(target.getDepthBuffer(), 0u);
    EXPECT_EQ(colourName(), 0u);
    EXPECT_EQ(bitmapBuffer.getTextureMem(), nullptr);
}

TEST_P(FboLiveTest, SetSizeOnALiveTargetRedefinesColourAndDepthStorage) {
    rig(buffer(), 8, 6);
    target.setSize(3, 5);  // not live: only stored
    EXPECT_EQ(target.getFramebuffer(), 0u);
    EXPECT_EQ(buffer().getWidth(), 3);
    makeLive();
    expectCompleteAt(3, 5);
    const GLuint framebuffer = target.getFramebuffer();
    const GLuint colour = colourName();

    target.setSize(7, 2);
    EXPECT_EQ(buffer().getWidth(), 7);
    EXPECT_EQ(buffer().getHeight(), 2);
    EXPECT_EQ(target.getFramebuffer(), framebuffer);
    EXPECT_EQ(colourName(), colour);
    expectCompleteAt(7, 2);
    EXPECT_EQ(fbotest::integer(GL_FRAMEBUFFER_BINDING), 0);

    // 0 is stored as 1 by the target; the buffer gets the same, or colour and depth differ.
    target.setSize(0, 4);
    expectCompleteAt(1, 4);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FboLiveTest, ::testing::ValuesIn(kBufferKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- frames read back

struct ReadPath {
    const char* name;
    const char* vendor;
};

void PrintTo(const ReadPath& path, std::ostream* os) {
    *os << path.name;
}

class FboFrameTest : public FboGLTest, public ::testing::WithParamInterface<ReadPath> {
protected:
    static constexpr int kWidth = 8;
    static constexpr int kHeight = 6;
    // Scissored rectangle of the frame, in GL's window coordinates (origin bottom left).
    static constexpr int kX = 2, kY = 1, kW = 3, kH = 2;

    void SetUp() override {
        FboGLTest::SetUp();
        if (GetParam().vendor != nullptr) {
            vendor.reset(new fbotest::VendorScope(*renderManager, GetParam().vendor));
        }
        rig(bitmapBuffer, kWidth, kHeight);
        makeLive();
        ASSERT_EQ(bitmapBuffer.isZeroCopy(), GetParam().vendor != nullptr);
    }
    void TearDown() override {
        FboGLTest::TearDown();
        vendor.reset();
    }
    // The background through preDraw, then a scissored clear in the rectangle.
    void drawFrame(float r, float g, float b, float a, const float (&inside)[4]) {
        target.setClearColor(r, g, b, a);
        camera.preDraw(nullptr);
        camera.setActiveCameraPass(0);
        glEnable(GL_SCISSOR_TEST);
        glScissor(kX, kY, kW, kH);
        glClearColor(inside[0], inside[1], inside[2], inside[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        camera.postDraw(nullptr);
    }
    // Each channel stored in 8 bits: round(c * 255); rows bottom first.
    static void expectFrame(const Rgba& pixels, const Rgba& background, const Rgba& inside) {
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight * 4));
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool in = x >= kX && x < kX + kW && y >= kY && y < kY + kH;
                EXPECT_EQ(pixelAt(pixels, kWidth, x, y), in ? inside : background)
                    << "pixel " << x << ", " << y;
            }
        }
    }
    std::unique_ptr<fbotest::VendorScope> vendor;
};

const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};

TEST_P(FboFrameTest, FrameIsReadIntoTheBitmapPixelByPixel) {
    drawFrame(0.2f, 0.4f, 0.6f, 0.8f, kRed);
    EXPECT_EQ(fbotest::integer(GL_FRAMEBUFFER_BINDING), 0);  // postDraw rebinds the window
    jobject bitmap = fbotest::newBitmap(env, kWidth, kHeight);
    EXPECT_TRUE(bitmapBuffer.readIntoBitmap(env, bitmap));
    EXPECT_EQ(fbotest::lockCount(env, bitmap), 0);
    expectFrame(fbotest::bitmapBytes(env, bitmap), rgba(51, 102, 153, 204), rgba(255, 0, 0, 255));
    EXPECT_EQ(fbotest::integer(GL_FRAMEBUFFER_BINDING), 0);

    // A second frame replaces the first in the same bitmap.
    drawFrame(1.0f, 1.0f, 1.0f, 1.0f, kGreen);
    EXPECT_TRUE(bitmapBuffer.readIntoBitmap(env, bitmap));
    expectFrame(fbotest::bitmapBytes(env, bitmap), rgba(255, 255, 255, 255), rgba(0, 255, 0, 255));
}

TEST_P(FboFrameTest, OddWidthsReadNoPaddingAtAnyPackAlignment) {
    // At pack alignment 8, GL pads rows of 5 * 4 bytes to 24: a bitmap of 5 x 3 would be overrun
    // unless the read sets its own alignment.
    target.setSize(5, 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    target.setClearColor(0.2f, 0.4f, 0.6f, 0.8f);
    camera.preDraw(nullptr);
    camera.postDraw(nullptr);
    jobject bitmap = fbotest::newBitmap(env, 5, 3);
    EXPECT_TRUE(bitmapBuffer.readIntoBitmap(env, bitmap));
    EXPECT_EQ(fbotest::bitmapBytes(env, bitmap), fbotest::Rgba([] {
                  Rgba all;
                  for (int i = 0; i < 15; ++i) all.insert(all.end(), {51, 102, 153, 204});
                  return all;
              }()));
    EXPECT_EQ(fbotest::integer(GL_PACK_ALIGNMENT), 8);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

TEST_P(FboFrameTest, DepthBufferOrdersQuadsAndEachFrameClearsIt) {
    fbotest::SolidQuads quads;
    auto frame = [&](bool withNear) {
        target.setClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        camera.preDraw(nullptr);
        camera.setActiveCameraPass(0);
        // The near quad over the left half first, then the far one over everything: the depth
        // test (GL_LEQUAL from the render manager) keeps the near one where they overlap.
        if (withNear) quads.draw(-1.0f, -1.0f, 0.0f, 1.0f, -0.5f, kRed);
        quads.draw(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f, kGreen);
        camera.postDraw(nullptr);
        jobject bitmap = fbotest::newBitmap(env, kWidth, kHeight);
        EXPECT_TRUE(bitmapBuffer.readIntoBitmap(env, bitmap));
        return fbotest::bitmapBytes(env, bitmap);
    };
    const Rgba first = frame(true);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            EXPECT_EQ(pixelAt(first, kWidth, x, y),
                      x < kWidth / 2 ? rgba(255, 0, 0, 255) : rgba(0, 255, 0, 255))
                << "pixel " << x << ", " << y;
        }
    }
    // Without preDraw's depth clear the far quad would lose to the last frame's near one.
    const Rgba second = frame(false);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        EXPECT_EQ(pixelAt(second, kWidth, i, 0), rgba(0, 255, 0, 255)) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, FboFrameTest,
                         ::testing::Values(ReadPath{"Copying", nullptr},
                                           ReadPath{"SharedMemory", "NVIDIA Corporation"}),
                         [](const auto& info) { return std::string(info.param.name); });

using FboSharedMemoryTest = FboFrameTest;

TEST_P(FboSharedMemoryTest, PostDrawFencesAndLockBitmapShowsTheFinishedFrame) {
    TextureMem* memory = bitmapBuffer.getTextureMem();
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->lastFence(), EGL_NO_SYNC_KHR);
    drawFrame(0.2f, 0.4f, 0.6f, 0.8f, kRed);
    const EGLSyncKHR fence = memory->lastFence();
    ASSERT_NE(fence, EGL_NO_SYNC_KHR);

    jobject bitmap = bitmapBuffer.lockBitmap(env);
    ASSERT_NE(bitmap, nullptr);
    // The lock waited for the frame's fence.
    auto getSyncAttrib =
        reinterpret_cast<PFNEGLGETSYNCATTRIBKHRPROC>(eglGetProcAddress("eglGetSyncAttribKHR"));
    EGLint status = 0;
    ASSERT_TRUE(getSyncAttrib(eglGetCurrentDisplay(), fence, EGL_SYNC_STATUS_KHR, &status));
    EXPECT_EQ(status, EGL_SIGNALED_KHR);
    EXPECT_EQ(fbotest::intCall(env, bitmap, "getWidth"), kWidth);
    EXPECT_EQ(fbotest::intCall(env, bitmap, "getHeight"), kHeight);
    expectFrame(fbotest::bitmapBytes(env, bitmap), rgba(51, 102, 153, 204), rgba(255, 0, 0, 255));
    bitmapBuffer.unlockBitmap();
    EXPECT_TRUE(fbotest::isRecycled(env, bitmap));
    EXPECT_FALSE(memory->isLocked());

    // Each frame gets its own fence, and a new lock shows the new frame, not a stale copy.
    drawFrame(0.0f, 0.0f, 0.0f, 1.0f, kGreen);
    EXPECT_NE(memory->lastFence(), EGL_NO_SYNC_KHR);
    jobject second = bitmapBuffer.lockBitmap(env);
    ASSERT_NE(second, nullptr);
    expectFrame(fbotest::bitmapBytes(env, second), rgba(0, 0, 0, 255), rgba(0, 255, 0, 255));
    bitmapBuffer.unlockBitmap();
}

INSTANTIATE_TEST_SUITE_P(Nvidia, FboSharedMemoryTest,
                         ::testing::Values(ReadPath{"SharedMemory", "NVIDIA Corporation"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FboGLTest, CopyingPathHasNoBitmapToLockAndNoFence) {
    rig(bitmapBuffer, 4, 4);
    makeLive();
    ASSERT_FALSE(bitmapBuffer.isZeroCopy());
    camera.preDraw(nullptr);
    camera.postDraw(nullptr);
    LogCapture log;
    EXPECT_EQ(bitmapBuffer.lockBitmap(env), nullptr);
    bitmapBuffer.unlockBitmap();
    EXPECT_EQ(bitmapBuffer.getTextureMem(), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

// ---------------------------------------------------------------- render to texture

TEST_F(FboGLTest, RenderedTextureSamplesAs565WithAlphaOne) {
    constexpr int kSize = 4;
    rig(textureBuffer, kSize, kSize);
    makeLive();
    // Background in the bottom half, white in the top half.
    target.setClearColor(0.2f, 0.4f, 0.3f, 0.25f);
    camera.preDraw(nullptr);
    camera.setActiveCameraPass(0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 2, kSize, 2);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    camera.postDraw(nullptr);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureBuffer.getTexture()->getTextureId());
    EXPECT_EQ(glGetError(), kNoError);
    fbotest::TextureProbe probe(kSize, kSize);
    const Rgba pixels = probe.sample();
    // A channel of b bits holds round(c * (2^b - 1)); sampled it reads back as that fraction
    // of 255. 0.2 -> 6/31 -> 49, 0.4 -> 25/63 -> 101, 0.3 -> 9/31 -> 74 (8-bit storage would
    // give 51, 102, 77); there is no alpha channel, so alpha samples as 1 whatever was cleared.
    auto quantized = [](float c, int bits) {
        const int levels = (1 << bits) - 1;
        return unorm8(static_cast<float>(std::lround(c * levels)) / levels);
    };
    const Rgba background = {quantized(0.2f, 5), quantized(0.4f, 6), quantized(0.3f, 5), 255};
    ASSERT_EQ(background, rgba(49, 101, 74, 255));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            EXPECT_EQ(pixelAt(pixels, kSize, x, y), y >= 2 ? rgba(255, 255, 255, 255) : background)
                << "texel " << x << ", " << y;
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// ---------------------------------------------------------------- incomplete framebuffers

// Colour storage of the test's choosing, to make framebuffers GL refuses.
class OddBuffer : public Es2FboBuffer {
public:
    explicit OddBuffer(std::function<void(GLuint texture, GLuint renderbuffer)> define)
        : mDefine(std::move(define)) {}
    void setLive(bool live) override {
        if (live) {
            glGenTextures(1, &mTexture);
            glGenRenderbuffers(1, &mRenderbuffer);
            // Binding makes the objects; an unbound name cannot be attached.
            glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffer);
        } else {
            glDeleteTextures(1, &mTexture);
            glDeleteRenderbuffers(1, &mRenderbuffer);
            mTexture = mRenderbuffer = 0;
        }
    }
    void bindTexture() override { mDefine(mTexture, mRenderbuffer); }
    void bindFramebuffer() override {
        if (mUseTexture) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture,
                                   0);
        } else {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      mRenderbuffer);
        }
    }
    bool mUseTexture = true;
    GLuint mTexture = 0;
    GLuint mRenderbuffer = 0;

private:
    std::function<void(GLuint, GLuint)> mDefine;
};

struct IncompleteCase {
    const char* name;
    bool useTexture;
    void (*define)(GLuint texture, GLuint renderbuffer);
    const char* statusText;
};

void PrintTo(const IncompleteCase& c, std::ostream* os) {
    *os << c.name;
}

const IncompleteCase kIncomplete[] = {
    // Luminance is not colour-renderable in ES 2.0.
    {"NotColourRenderable", true,
     [](GLuint texture, GLuint) {
         glBindTexture(GL_TEXTURE_2D, texture);
         glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 4, 4, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                      nullptr);
     },
     "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
    // A renderbuffer without storage has no image to draw into.
    {"NoStorage", false, [](GLuint, GLuint) {}, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
};

class FboIncompleteTest : public FboGLTest, public ::testing::WithParamInterface<IncompleteCase> {};

TEST_P(FboIncompleteTest, IsLoggedWithItsStatusNameAndLeftBound) {
    OddBuffer odd(GetParam().define);
    odd.mUseTexture = GetParam().useTexture;
    rig(odd, 4, 4);
    LogCapture log;
    target.setLive(true);
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{LogCapture::kError, "Es2FboRenderTarget",
                                     std::string("ERROR: Frame buffer not set up correctly ") +
                                         GetParam().statusText + "\n"}}));
    // The objects stay made and the target live, so that setLive(false) releases them.
    EXPECT_TRUE(target.isLive());
    const GLuint framebuffer = target.getFramebuffer();
    EXPECT_TRUE(glIsFramebuffer(framebuffer));
    EXPECT_EQ(fbotest::integer(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(framebuffer));
    EXPECT_NE(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.setLive(false);
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_EQ(glGetError(), kNoError);
}

INSTANTIATE_TEST_SUITE_P(Cases, FboIncompleteTest, ::testing::ValuesIn(kIncomplete),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FboGLTest, NeverSizedTargetIsZeroByZeroAndItsFramebufferIncomplete) {
    target.setBuffer(&textureBuffer);
    camera.setRenderTarget(&target);
    camera.setFrustum(1.0f, 100.0f, kPi / 2);
    EXPECT_EQ(target.getWidth(), 0);
    EXPECT_EQ(target.getHeight(), 0);
    LogCapture log;
    target.setLive(true);
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "Es2FboRenderTarget",
                                                  "ERROR: Frame buffer not set up correctly "
                                                  "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT\n"}}));
    EXPECT_EQ(fbotest::integer(GL_FRAMEBUFFER_BINDING),
              static_cast<GLint>(target.getFramebuffer()));
    EXPECT_EQ(fbotest::renderbufferParameter(target.getDepthBuffer(), GL_RENDERBUFFER_WIDTH), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Sized afterwards, the live target redefines its storage and is complete.
    log.clear();
    target.setSize(4, 4);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(fbotest::integer(GL_FRAMEBUFFER_BINDING), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.getFramebuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---------------------------------------------------------------- misuse

struct MisuseCase {
    const char* name;
    // Sets the fixture up short of what the operation needs.
    void (*arrange)(Es2FboRenderTarget&, Camera&, Es2FboBitmapBuffer&);
    void (*act)(Es2FboRenderTarget&);
    const char* text;
};

void PrintTo(const MisuseCase& c, std::ostream* os) {
    *os << c.name;
}

void noBuffer(Es2FboRenderTarget&, Camera&, Es2FboBitmapBuffer&) {}
void noCamera(Es2FboRenderTarget& target, Camera&, Es2FboBitmapBuffer& buffer) {
    target.setBuffer(&buffer);
    target.setSize(4, 4);
    target.setLive(true);
}
void notLive(Es2FboRenderTarget& target, Camera& camera, Es2FboBitmapBuffer& buffer) {
    target.setBuffer(&buffer);
    target.setSize(4, 4);
    camera.setRenderTarget(&target);
}

const MisuseCase kMisuse[] = {
    {"SetLiveWithoutBuffer", noBuffer, [](Es2FboRenderTarget& t) { t.setLive(true); },
     "FboRenderTarget has no buffer, aborting !"},
    {"SetSizeWithoutBuffer", noBuffer, [](Es2FboRenderTarget& t) { t.setSize(4, 4); },
     "setSize without a buffer: size not stored"},
    {"PreDrawWithoutBuffer", noBuffer, [](Es2FboRenderTarget& t) { t.preDraw(); },
     "preDraw without a buffer: frame not started"},
    {"PostDrawWithoutBuffer", noBuffer, [](Es2FboRenderTarget& t) { t.postDraw(); },
     "postDraw without a buffer: nothing to finish"},
    {"PreDrawWithoutCamera", noCamera, [](Es2FboRenderTarget& t) { t.preDraw(); },
     "preDraw without a camera: frame not started"},
    {"PreDrawNotLive", notLive, [](Es2FboRenderTarget& t) { t.preDraw(); },
     "preDraw called when not live!"},
    {"PostDrawNotLive", notLive, [](Es2FboRenderTarget& t) { t.postDraw(); },
     "postDraw called when not live!"},
    {"NegativeSize", notLive, [](Es2FboRenderTarget& t) { t.setSize(-2, 3); },
     "setSize -2x3 refused: the size stays 4x4"},
};

class FboMisuseTest : public FboGLTest, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(FboMisuseTest, IsLoggedAndChangesNothing) {
    GetParam().arrange(target, camera, bitmapBuffer);
    // A window clear the operation must not disturb, and a binding it must leave alone.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLuint framebuffer = target.getFramebuffer();
    const int width = target.getWidth();
    LogCapture log;
    GetParam().act(target);
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{LogCapture::kError, "Es2FboRenderTarget", GetParam().text}}));
    EXPECT_EQ(target.getFramebuffer(), framebuffer);
    EXPECT_EQ(target.getWidth(), width);
    EXPECT_EQ(fbotest::integer(GL_FRAMEBUFFER_BINDING), 0);
    uint8_t pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(Rgba(pixel, pixel + 4), rgba(0, 0, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(Cases, FboMisuseTest, ::testing::ValuesIn(kMisuse),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FboGLTest, BufferCannotBeSwappedOnALiveTarget) {
    rig(bitmapBuffer, 4, 4);
    makeLive();
    LogCapture log;
    target.setBuffer(&textureBuffer);
    EXPECT_TRUE(log.contains("Es2FboRenderTarget",
                             "setBuffer on a live target refused: make it not live first"));
    EXPECT_EQ(target.getBuffer(), &bitmapBuffer);
    EXPECT_EQ(textureBuffer.getTarget(), nullptr);
}

struct BadBitmapCase {
    const char* name;
    bool live;
    jobject (*bitmap)(JNIEnv*);  // for an 8 x 6 buffer
    const char* text;
};

void PrintTo(const BadBitmapCase& c, std::ostream* os) {
    *os << c.name;
}

const BadBitmapCase kBadBitmaps[] = {
    {"NotLive", false, [](JNIEnv* env) { return fbotest::newBitmap(env, 8, 6); },
     "readPixels called when not live!"},
    {"Null", true, [](JNIEnv*) -> jobject { return nullptr; },
     "readIntoBitmap: not a bitmap (error -1), nothing read"},
    {"Smaller", true, [](JNIEnv* env) { return fbotest::newBitmap(env, 8, 5); },
     "readIntoBitmap: bitmap 8x5 format 1 with rows of 32 bytes, frame 8x6 RGBA_8888 with rows "
     "of 32: nothing read"},
    {"OtherShape", true, [](JNIEnv* env) { return fbotest::newBitmap(env, 6, 8); },
     "readIntoBitmap: bitmap 6x8 format 1 with rows of 24 bytes, frame 8x6 RGBA_8888 with rows "
     "of 32: nothing read"},
    {"Rgb565", true, [](JNIEnv* env) { return fbotest::newBitmap(env, 8, 6, "RGB_565"); },
     "readIntoBitmap: bitmap 8x6 format 4 with rows of 16 bytes, frame 8x6 RGBA_8888 with rows "
     "of 32: nothing read"},
    {"Recycled", true,
     [](JNIEnv* env) {
         jobject bitmap = fbotest::newBitmap(env, 8, 6);
         jclass cls = env->GetObjectClass(bitmap);
         env->CallVoidMethod(bitmap, env->GetMethodID(cls, "recycle", "()V"));
         return bitmap;
     },
     "readIntoBitmap: the bitmap's pixels cannot be locked, nothing read"},
};

class FboBadBitmapTest : public FboGLTest, public ::testing::WithParamInterface<BadBitmapCase> {};

TEST_P(FboBadBitmapTest, IsRefusedWithALogLineAndLeftUntouched) {
    rig(bitmapBuffer, 8, 6);
    if (GetParam().live) makeLive();
    jobject bitmap = GetParam().bitmap(env);
    const bool readable = bitmap != nullptr && !fbotest::isRecycled(env, bitmap);
    const Rgba before = readable ? fbotest::bitmapBytes(env, bitmap) : Rgba();
    LogCapture log;
    EXPECT_FALSE(bitmapBuffer.readIntoBitmap(env, bitmap));
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{LogCapture::kError, "Es2FboBitmapBuffer", GetParam().text}}));
    EXPECT_EQ(testsupport::takePendingException(env), "");
    if (readable) {
        EXPECT_EQ(fbotest::bitmapBytes(env, bitmap), before);
        EXPECT_EQ(fbotest::lockCount(env, bitmap), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FboBadBitmapTest, ::testing::ValuesIn(kBadBitmaps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FboGLTest, GlErrorOfTheStorageIsThrownUnderItsLabel) {
    recordJavaVm(env, false);
    // Wider than any renderbuffer the driver allows: the depth storage fails first.
    const int tooWide = fbotest::integer(GL_MAX_RENDERBUFFER_SIZE) + 1;
    rig(bitmapBuffer, tooWide, 1);
    makeLive();
    // The colour storage fails, then the depth storage; the last error is the one pending.
    EXPECT_EQ(testsupport::takePendingException(env),
              "com.veltrano.lumenx.GLException: GL_ERROR Es2FboRenderTarget::setLive "
              "glRenderbufferStorage GL_INVALID_VALUE\n\n");
    testsupport::drainGlErrors();
}

}  // namespace
