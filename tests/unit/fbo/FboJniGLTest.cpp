// The framebuffer and zero-copy natives called as the JVM calls them, with the embedded JVM's
// bitmaps and the GL context current:
//  - a frame driven through the exported methods only (target, bitmap buffer, background
//    colour, camera), read back with readIntoBitmapImpl, also through the target's own
//    preDrawImpl/postDrawImpl;
//  - the jboolean conventions: the target is live only for 1, buffers and images for any
//    non-zero value;
//  - texture-buffer handles: the embedded texture image, 0 for 0;
//  - lockBitmapImpl on both paths;
//  - zero-copy images: the flag choosing the format, locked pixels sampled through the bound
//    texture without an upload, fences, memory that could not be made.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FboTestSupport.h"
#include "bridge/GlError.h"
#include "bridge/Handle.h"
#include "platform/TextureMem.h"
#include "render/RenderManager.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "support/RenderManagerTest.h"
#include "texture/Es2FboBitmapBuffer.h"
#include "texture/Es2FboRenderTarget.h"
#include "texture/Es2FboTextureBuffer.h"
#include "texture/TextureImage.h"

extern "C" {
// Each of these macros pastes a method name onto the JNI symbol prefix of one managed class, so a
// declaration and its calls cannot drift apart. The prototypes are written by hand with C linkage,
// and the linker does not compare parameter types, so they must be changed together with the
// definitions.
#define FBO_TARGET(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2FboRenderTarget_##name
jlong FBO_TARGET(initNative)(JNIEnv*, jobject);
void FBO_TARGET(setLiveImpl)(JNIEnv*, jobject, jlong, jboolean);
void FBO_TARGET(setSizeImpl)(JNIEnv*, jobject, jlong, jint, jint);
void FBO_TARGET(preDrawImpl)(JNIEnv*, jobject, jlong);
void FBO_TARGET(postDrawImpl)(JNIEnv*, jobject, jlong);
#define FBO_TEXTURE(name) Java_com_veltrano_lumenx_android_renderer_Es2FboTextureBuffer_##name
jlong FBO_TEXTURE(initNative)(JNIEnv*, jobject);
jlong FBO_TEXTURE(initTextureNative)(JNIEnv*, jobject, jlong);
void FBO_TEXTURE(setLive)(JNIEnv*, jobject, jlong, jboolean);
void FBO_TEXTURE(setBufferOnTargetImpl)(JNIEnv*, jobject, jlong, jlong);
void FBO_TEXTURE(destroyImpl)(JNIEnv*, jobject, jlong);
#define FBO_BITMAP(name) Java_com_veltrano_lumenx_android_renderer_Es2FboBitmapBuffer_##name
jlong FBO_BITMAP(initNative)(JNIEnv*, jobject);
void FBO_BITMAP(setBufferOnTargetImpl)(JNIEnv*, jobject, jlong, jlong);
jobject FBO_BITMAP(lockBitmapImpl)(JNIEnv*, jobject, jlong);
void FBO_BITMAP(unlockBitmapImpl)(JNIEnv*, jobject, jlong);
void FBO_BITMAP(readIntoBitmapImpl)(JNIEnv*, jobject, jlong, jobject);
void FBO_BITMAP(destroyImpl)(JNIEnv*, jobject, jlong);
#define ZERO_COPY(name) \
    Java_com_veltrano_lumenx_android_renderer_Es2BitmapZeroCopyTextureImage_##name
// Returns the handle of a TextureMem, while initNativeTextureImage returns that of a TextureImage.
// setLiveImpl takes the texture handle; locking, fences and deinitNative take the memory handle;
// bindImageImpl takes both, memory first.
jlong ZERO_COPY(initNative)(JNIEnv*, jobject, jint, jint, jboolean);
jlong ZERO_COPY(initNativeTextureImage)(JNIEnv*, jobject);
void ZERO_COPY(setLiveImpl)(JNIEnv*, jobject, jlong, jboolean);
void ZERO_COPY(bindImageImpl)(JNIEnv*, jobject, jlong, jlong);
jobject ZERO_COPY(lockBitmapImpl)(JNIEnv*, jobject, jlong, jint, jint, jint, jint);
void ZERO_COPY(unlockBitmapImpl)(JNIEnv*, jobject, jlong, jobject);
void ZERO_COPY(addFence)(JNIEnv*, jobject, jlong);
void ZERO_COPY(waitForFence)(JNIEnv*, jobject, jlong);
void ZERO_COPY(deinitNative)(JNIEnv*, jobject, jlong);
#define TARGET(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderTarget_##name
// Called below with handles from FBO_TARGET(initNative), so both classes' natives have to read the
// same handle value.
void TARGET(setBackgroundColorImpl)(JNIEnv*, jobject, jlong, jfloat, jfloat, jfloat, jfloat);
#define CAMERA(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2Camera_##name
jlong CAMERA(nativeInit)(JNIEnv*, jobject);
void CAMERA(destroyImpl)(JNIEnv*, jobject, jlong);
void CAMERA(setRenderTargetImpl)(JNIEnv*, jobject, jlong, jlong);
void CAMERA(setFrustumImpl)(JNIEnv*, jobject, jlong, jfloat, jfloat, jfloat);
void CAMERA(setLive)(JNIEnv*, jobject, jlong, jboolean, jlong);
void CAMERA(preDrawImpl)(JNIEnv*, jobject, jlong);
void CAMERA(postDrawImpl)(JNIEnv*, jobject, jlong);
void CAMERA(setActiveCameraPassImpl)(JNIEnv*, jobject, jlong, jint);
}

using fbotest::rgba;
using fbotest::Rgba;
using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

constexpr float kPi = 3.14159265358979f;

// The base fixture supplies env, the current GL context and renderManager. Tests create native
// objects through the exported methods and look at them through pointers taken from the handles.
class FboJniGLTest : public testsupport::RenderManagerGLTest {
protected:
    void SetUp() override { RenderManagerGLTest::SetUp(); }
    void TearDown() override {
        // The base teardown runs before the error query, so a GL error raised while cleaning up
        // fails the test too. The context must still be current at that point.
        RenderManagerGLTest::TearDown();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The handle is borrowed: renderManager keeps ownership.
    jlong managerHandle() { return toHandle(renderManager.get()); }
    // Takes a count of pixels, not bytes: 24 for a 6 x 4 bitmap gives 96 bytes. As every pixel is
    // equal, comparisons with it say nothing about row order.
    static Rgba filled(int pixels, const Rgba& colour) {
        Rgba all;
        for (int i = 0; i < pixels; ++i) all.insert(all.end(), colour.begin(), colour.end());
        return all;
    }
};

TEST_F(FboJniGLTest, FrameDrivenThroughTheExportedMethodsIsReadBack) {
    const jlong target = FBO_TARGET(initNative)(env, nullptr);
    const jlong buffer = FBO_BITMAP(initNative)(env, nullptr);
    // The buffer and then the size are given to the target while it is not yet live, so both are
    // known when setLiveImpl is called.
    FBO_BITMAP(setBufferOnTargetImpl)(env, nullptr, buffer, target);
    FBO_TARGET(setSizeImpl)(env, nullptr, target, 6, 4);
    TARGET(setBackgroundColorImpl)(env, nullptr, target, 0.2f, 0.4f, 0.6f, 0.8f);
    const jlong camera = CAMERA(nativeInit)(env, nullptr);
    CAMERA(setRenderTargetImpl)(env, nullptr, camera, target);
    // Nothing but the background is drawn, so these frustum values do not affect the expected
    // pixels.
    CAMERA(setFrustumImpl)(env, nullptr, camera, 1.0f, 100.0f, kPi / 2);
    // The camera's switch leaves the framebuffer to the target's own.
    CAMERA(setLive)(env, nullptr, camera, JNI_TRUE, managerHandle());
    Es2FboRenderTarget* native = fboTargetFromHandle(target);
    EXPECT_FALSE(native->isLive());
    FBO_TARGET(setLiveImpl)(env, nullptr, target, JNI_TRUE);
    ASSERT_TRUE(native->isLive());

    CAMERA(preDrawImpl)(env, nullptr, camera);
    CAMERA(setActiveCameraPassImpl)(env, nullptr, camera, 0);
    CAMERA(postDrawImpl)(env, nullptr, camera);
    jobject bitmap = fbotest::newBitmap(env, 6, 4);
    FBO_BITMAP(readIntoBitmapImpl)(env, nullptr, buffer, bitmap);
    // round(c * 255) per channel.
    EXPECT_EQ(fbotest::bitmapBytes(env, bitmap), filled(24, rgba(51, 102, 153, 204)));

    // The target's own frame natives do what the camera's do.
    TARGET(setBackgroundColorImpl)(env, nullptr, target, 1.0f, 0.0f, 0.2f, 1.0f);
    FBO_TARGET(preDrawImpl)(env, nullptr, target);
    FBO_TARGET(postDrawImpl)(env, nullptr, target);
    FBO_BITMAP(readIntoBitmapImpl)(env, nullptr, buffer, bitmap);
    // The bitmap still held the first frame's colour, so these bytes can only come from a newly
    // drawn and newly read frame.
    EXPECT_EQ(fbotest::bitmapBytes(env, bitmap), filled(24, rgba(255, 0, 51, 255)));
    EXPECT_EQ(FBO_BITMAP(lockBitmapImpl)(env, nullptr, buffer), nullptr);  // copying path
    // Unlocking after a lock that returned null has to be harmless, so callers can pair the two
    // without checking the path.
    FBO_BITMAP(unlockBitmapImpl)(env, nullptr, buffer);

    // 2 is not 1: the target goes non-live and its names go.
    const GLuint framebuffer = native->getFramebuffer();
    FBO_TARGET(setLiveImpl)(env, nullptr, target, 2);
    EXPECT_FALSE(native->isLive());
    // The name was saved before the switch so that GL can still be asked about it after the target
    // has let go of it.
    EXPECT_FALSE(glIsFramebuffer(framebuffer));

    // The camera refers to the target and the buffer is attached to it, so both go before the
    // target is deleted.
    CAMERA(destroyImpl)(env, nullptr, camera);
    FBO_BITMAP(destroyImpl)(env, nullptr, buffer);
    FBO_BITMAP(destroyImpl)(env, nullptr, 0);
    delete native;  // the managed side has no destroy for targets
}

TEST_F(FboJniGLTest, TextureBufferHandlesNameItsEmbeddedTexture) {
    const jlong buffer = FBO_TEXTURE(initNative)(env, nullptr);
    Es2FboTextureBuffer* native = fromHandle<Es2FboTextureBuffer>(buffer);
    // The texture is a part of the buffer object, so taking its address from a null buffer could
    // yield an offset instead of 0. The zero handle needs its own answer.
    EXPECT_EQ(FBO_TEXTURE(initTextureNative)(env, nullptr, 0), 0);
    // This handle points into the buffer, so it ends with the buffer and must not be deleted by
    // itself.
    EXPECT_EQ(FBO_TEXTURE(initTextureNative)(env, nullptr, buffer), toHandle(native->getTexture()));

    FBO_TEXTURE(setLive)(env, nullptr, buffer, 2);  // any non-zero value
    const GLuint name = native->getTexture()->getTextureId();
    // glIsTexture is true only once a generated name has been bound, so going live must have done
    // both. No target is attached yet.
    EXPECT_TRUE(glIsTexture(name));
    FBO_TEXTURE(setLive)(env, nullptr, buffer, JNI_FALSE);
    EXPECT_FALSE(glIsTexture(name));

    const jlong target = FBO_TARGET(initNative)(env, nullptr);
    FBO_TEXTURE(setBufferOnTargetImpl)(env, nullptr, buffer, target);
    // One call has to set the link in both directions, buffer to target and target to buffer.
    EXPECT_EQ(fboTargetFromHandle(target)->getBuffer(), native);
    EXPECT_EQ(native->getTarget(), fboTargetFromHandle(target));
    // The buffer is destroyed while still set on the target, and the target is deleted after it.
    // The target was never live here.
    FBO_TEXTURE(destroyImpl)(env, nullptr, buffer);
    FBO_TEXTURE(destroyImpl)(env, nullptr, 0);
    delete fboTargetFromHandle(target);
}

TEST_F(FboJniGLTest, LockBitmapImplHandsOutTheFrameOnTheSharedMemoryPath) {
    // The vendor string selects the shared-memory path, where lockBitmapImpl returns a bitmap
    // instead of null. It is set before the target goes live and stays for the whole test.
    fbotest::VendorScope vendor(*renderManager, "NVIDIA Corporation");
    const jlong target = FBO_TARGET(initNative)(env, nullptr);
    const jlong buffer = FBO_BITMAP(initNative)(env, nullptr);
    FBO_BITMAP(setBufferOnTargetImpl)(env, nullptr, buffer, target);
    FBO_TARGET(setSizeImpl)(env, nullptr, target, 3, 2);
    TARGET(setBackgroundColorImpl)(env, nullptr, target, 0.0f, 0.2f, 1.0f, 1.0f);
    const jlong camera = CAMERA(nativeInit)(env, nullptr);
    CAMERA(setRenderTargetImpl)(env, nullptr, camera, target);
    FBO_TARGET(setLiveImpl)(env, nullptr, target, JNI_TRUE);
    // Target first, then camera, the reverse of the first test: both orders have to work.
    CAMERA(setLive)(env, nullptr, camera, JNI_TRUE, managerHandle());
    CAMERA(preDrawImpl)(env, nullptr, camera);
    CAMERA(postDrawImpl)(env, nullptr, camera);

    jobject bitmap = FBO_BITMAP(lockBitmapImpl)(env, nullptr, buffer);
    ASSERT_NE(bitmap, nullptr);
    // The pixels are read between lock and unlock, because unlocking recycles the bitmap. 3 x 2 is
    // 6 pixels, and 0.2 gives 51.
    EXPECT_EQ(fbotest::bitmapBytes(env, bitmap), filled(6, rgba(0, 51, 255, 255)));
    FBO_BITMAP(unlockBitmapImpl)(env, nullptr, buffer);
    EXPECT_TRUE(fbotest::isRecycled(env, bitmap));

    FBO_TARGET(setLiveImpl)(env, nullptr, target, JNI_FALSE);
    CAMERA(destroyImpl)(env, nullptr, camera);
    FBO_BITMAP(destroyImpl)(env, nullptr, buffer);
    delete fboTargetFromHandle(target);
}

// ---------------------------------------------------------------- zero-copy images

TEST_F(FboJniGLTest, ZeroCopyFlagChoosesTheMemoryFormat) {
    // The value 2 shows that the flag is tested for non-zero and not compared with JNI_TRUE,
    // unlike the switch of the framebuffer target.
    const struct {
        jboolean flag;
        int format;
    } cases[] = {{JNI_FALSE, 1}, {JNI_TRUE, 2}, {2, 2}};
    for (const auto& c : cases) {
        const jlong mem = ZERO_COPY(initNative)(env, nullptr, 3, 2, c.flag);
        TextureMem* memory = fromHandle<TextureMem>(mem);
        EXPECT_TRUE(memory->isValid());
        EXPECT_EQ(memory->getFormat(), c.format) << "flag " << int(c.flag);
        EXPECT_EQ(memory->getWidth(), 3);
        EXPECT_EQ(memory->getHeight(), 2);
        // Frees the object behind memory, so every check comes before it.
        ZERO_COPY(deinitNative)(env, nullptr, mem);
    }
    ZERO_COPY(deinitNative)(env, nullptr, 0);
}

TEST_F(FboJniGLTest, LockedPixelsAreSampledThroughTheBoundTextureWithoutAnUpload) {
    const jlong mem = ZERO_COPY(initNative)(env, nullptr, 2, 2, JNI_FALSE);
    const jlong texture = ZERO_COPY(initNativeTextureImage)(env, nullptr);
    ZERO_COPY(setLiveImpl)(env, nullptr, texture, 2);  // any non-zero value
    TextureImage* image = fromHandle<TextureImage>(texture);
    ASSERT_TRUE(image->isLive());

    // The four pixels all differ, so swapped rows, columns or channels would show. Green 255 with
    // alpha 128 also shows that colour is not multiplied by alpha on the way.
    const Rgba first = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 10, 20, 30, 40};
    jobject bitmap = ZERO_COPY(lockBitmapImpl)(env, nullptr, mem, 0, 0, 2, 2);
    ASSERT_NE(bitmap, nullptr);
    fbotest::fillBitmap(env, bitmap, first);
    ZERO_COPY(unlockBitmapImpl)(env, nullptr, mem, bitmap);
    // The only bind in this test: both samples below read through it.
    ZERO_COPY(bindImageImpl)(env, nullptr, mem, texture);

    glActiveTexture(GL_TEXTURE0);
    auto sample = [&] {
        glBindTexture(GL_TEXTURE_2D, image->getTextureId());
        // The default minifying filter needs mipmaps, and without them the texture would be
        // incomplete and sample as black. Nearest filtering also keeps neighbouring texels from
        // blending, so exact comparison is possible.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        fbotest::TextureProbe probe(2, 2);
        const Rgba pixels = probe.sample();
        ZERO_COPY(addFence)(env, nullptr, mem);  // after the GPU work that read the memory
        return pixels;
    };
    EXPECT_EQ(sample(), first);

    // New contents through another lock; the texture is not bound again.
    ZERO_COPY(waitForFence)(env, nullptr, mem);
    // The wait comes before the lock so that the GPU has finished reading the memory before the
    // CPU writes to it.
    jobject again = ZERO_COPY(lockBitmapImpl)(env, nullptr, mem, 0, 0, 2, 2);
    ASSERT_NE(again, nullptr);
    // A new lock shows the earlier contents, so a caller may change just some of the pixels.
    EXPECT_EQ(fbotest::bitmapBytes(env, again), first);
    const Rgba second = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    fbotest::fillBitmap(env, again, second);
    ZERO_COPY(unlockBitmapImpl)(env, nullptr, mem, again);
    // The new bytes appear with no bindImageImpl in between, which a texture holding its own copy
    // could not do.
    EXPECT_EQ(sample(), second);

    // The texture stops being sampled before the memory goes.
    ZERO_COPY(setLiveImpl)(env, nullptr, texture, JNI_FALSE);
    delete image;
    // The second sample added another fence, so the memory is released only after that read has
    // finished.
    ZERO_COPY(waitForFence)(env, nullptr, mem);
    ZERO_COPY(deinitNative)(env, nullptr, mem);
}

TEST_F(FboJniGLTest, BindImageOfMemoryThatCouldNotBeMadeIsRefused) {
    // A width of 0 makes the allocation fail. The caller gets no exception here; the failure is
    // reported when the memory is bound.
    const jlong mem = ZERO_COPY(initNative)(env, nullptr, 0, 2, JNI_FALSE);
    const jlong texture = ZERO_COPY(initNativeTextureImage)(env, nullptr);
    // The texture is made live so that the memory is the only reason left for refusing.
    ZERO_COPY(setLiveImpl)(env, nullptr, texture, JNI_TRUE);
    LogCapture log;
    ZERO_COPY(bindImageImpl)(env, nullptr, mem, texture);
    // Capturing began just before the bind and the whole list is compared, so exactly one line may
    // be logged.
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{LogCapture::kError, "Es2BitmapZeroCopyTextureImage",
                                     "bindImage: the shared memory could not be "
                                     "made, nothing bound"}}));
    ZERO_COPY(setLiveImpl)(env, nullptr, texture, JNI_FALSE);
    delete fromHandle<TextureImage>(texture);
    // deinitNative has to accept the handle even though its memory was never made.
    ZERO_COPY(deinitNative)(env, nullptr, mem);
}

}  // namespace
