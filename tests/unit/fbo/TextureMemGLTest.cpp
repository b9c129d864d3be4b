// TextureMem, the shared image memory (the device's code too), on Mesa's EGL and GL ES:
//  - CPU writes through the locked bitmap reach the GPU at unlock (sampled through a texture
//    bound to the EGL image), format 2 reading alpha 1 whatever the CPU left there;
//  - GPU rendering into the EGL image is what the CPU sees after the fence, through readPixels
//    and through a locked bitmap;
//  - a sub-rectangle lock: a bitmap of the rectangle alone, and only the rectangle written back;
//  - the caller's framebuffer, texture and pixel-store state survive every operation;
//  - refusals: rectangles outside the image, double locks, foreign bitmaps, memory that cannot
//    be made; a bitmap the caller recycled before the unlock ends the lock unwritten; a bitmap
//    still locked when the memory goes is recycled.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FboTestSupport.h"
#include "platform/TextureMem.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "texture/TextureImage.h"

using fbotest::pixelAt;
using fbotest::rgba;
using fbotest::Rgba;
using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

// GL_NO_ERROR is a bare int literal while glGetError returns an unsigned GLenum, so the typed copy
// keeps EXPECT_EQ comparing two values of one type.
constexpr GLenum kNoError = GL_NO_ERROR;

// A TextureMem is a local of the test body, while the texture is a member of the fixture, so the
// texture tied to the EGL image outlives the memory and is only released in TearDown.
class TextureMemGLTest : public testsupport::GlTest {
protected:
    // The base part runs first because the GL calls below need a current context. They put
    // framebuffer, active unit and texture binding at 0, so bindings an earlier test left behind
    // cannot change what this one draws or samples.
    void SetUp() override {
        GlTest::SetUp();
        env = testsupport::jniEnv();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override {
        // The release comes before the error check, so a GL error raised by letting the texture go
        // fails the test too.
        if (image.isLive()) image.setLive(false);
        EXPECT_EQ(testsupport::takePendingException(env), "");
        EXPECT_EQ(glGetError(), kNoError);
    }
    // What a texture tied to the memory samples, width x height texels.
    Rgba sampled(TextureMem& memory) {
        // The texture is tied to the memory on the first call and reused afterwards, so one test
        // must pass the same memory each time; a second one would not be bound.
        if (!image.isLive()) {
            image.setLive(true);
            image.bindEglImage(memory.getNativeBuffer());
            // The default minification filter expects mip levels, and a texture with a single
            // level would then be incomplete and sample as black. Both calls act on the bound
            // texture, so they need the one bindEglImage has just worked on to be still bound.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        glBindTexture(GL_TEXTURE_2D, image.getTextureId());
        fbotest::TextureProbe probe(memory.getWidth(), memory.getHeight());
        const Rgba pixels = probe.sample();
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }
    Rgba whole(TextureMem& memory) {
        // readPixels is given no length, so the buffer must hold width * height * 4 bytes, for
        // example 60 for a 5 x 3 image.
        Rgba pixels(static_cast<size_t>(memory.getWidth()) * memory.getHeight() * 4, 0);
        memory.readPixels(pixels.data());
        return pixels;
    }
    // Distinct bytes for every pixel, alpha 0x40 so that format 2's override shows.
    static Rgba pattern(int pixels) {
        Rgba bytes;
        // Pixel 5, for example, becomes 50, 195, 5, 0x40. The red byte wraps from pixel 26 on (260
        // becomes 4), but the blue byte alone keeps pixels apart up to 256 of them.
        for (int i = 0; i < pixels; ++i) {
            bytes.insert(bytes.end(), {static_cast<uint8_t>(10 * i), static_cast<uint8_t>(200 - i),
                                       static_cast<uint8_t>(i), 0x40});
        }
        return bytes;
    }
    JNIEnv* env = nullptr;
    TextureImage image;
};

struct FormatCase {
    const char* name;
    int format;
    uint8_t gpuAlpha;  // what the GPU reads of the CPU's 0x40
    // Alpha that the first lock finds in new memory, before anything has been written.
    uint8_t initialAlpha;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of the struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class TextureMemFormatTest : public TextureMemGLTest,
                             public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TextureMemFormatTest, CpuWritesThroughTheLockedBitmapAreWhatTheGpuSamples) {
    TextureMem memory(4, 3, GetParam().format);
    ASSERT_TRUE(memory.isValid());
    EXPECT_EQ(memory.getFormat(), GetParam().format);
    jobject bitmap = memory.lockBitmap(env, 0, 0, 4, 3);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(memory.isLocked());
    EXPECT_EQ(fbotest::intCall(env, bitmap, "getWidth"), 4);
    EXPECT_EQ(fbotest::intCall(env, bitmap, "getHeight"), 3);
    // Four pixels of 4 bytes make 16, so the rows carry no padding and the bitmap's bytes compare
    // directly with a packed array.
    EXPECT_EQ(fbotest::intCall(env, bitmap, "getRowBytes"), 16);
    // New memory is black, transparent or (format 2) opaque.
    Rgba initial;
    for (int i = 0; i < 12; ++i) initial.insert(initial.end(), {0, 0, 0, GetParam().initialAlpha});
    EXPECT_EQ(fbotest::bitmapBytes(env, bitmap), initial);

    const Rgba written = pattern(12);
    fbotest::fillBitmap(env, bitmap, written);
    // The unlock does the upload and recycles the bitmap. The Java reference itself stays valid,
    // which is why isRecycled can still be asked about it.
    memory.unlockBitmap(env, bitmap);
    EXPECT_FALSE(memory.isLocked());
    EXPECT_TRUE(fbotest::isRecycled(env, bitmap));

    Rgba expected = written;
    // Starting at 3 in steps of 4 touches the alpha bytes alone: 0x40 stays for format 1 and
    // becomes 0xFF for format 2.
    for (size_t i = 3; i < expected.size(); i += 4) expected[i] = GetParam().gpuAlpha;
    // The same bytes are checked along two routes, through a texture sampler and through
    // readPixels, so the alpha override has to hold in both.
    EXPECT_EQ(sampled(memory), expected);
    EXPECT_EQ(whole(memory), expected);
}

// The lambda's result becomes the last part of the test name, so the names must be unique and made
// of characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Formats, TextureMemFormatTest,
                         ::testing::Values(FormatCase{"Rgba", 1, 0x40, 0},
                                           FormatCase{"Rgbx", 2, 0xFF, 0xFF}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureMemGLTest, GpuRenderingIsWhatTheCpuSeesAfterTheFence) {
    TextureMem memory(5, 3, TextureMem::FORMAT_RGBA_8888);
    ASSERT_TRUE(memory.isValid());
    // Extension functions are looked up at run time, and the assertion below stops the test before
    // it could call through a null pointer.
    auto storage = reinterpret_cast<PFNGLEGLIMAGETARGETRENDERBUFFERSTORAGEOESPROC>(
        eglGetProcAddress("glEGLImageTargetRenderbufferStorageOES"));
    ASSERT_NE(storage, nullptr);
    GLuint renderbuffer = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // This makes the EGL image the storage of the bound renderbuffer, so the clear below lands in
    // the shared memory itself with no copy in between.
    storage(GL_RENDERBUFFER, static_cast<GLeglImageOES>(memory.getNativeBuffer()));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // With an incomplete framebuffer glClear would only raise an error, and the comparisons below
    // would look at memory nothing had been drawn into.
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // round(0.6 * 255) = 153, round(0.2 * 255) = 51.
    glClearColor(0.0f, 0.6f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    EXPECT_EQ(memory.lastFence(), EGL_NO_SYNC_KHR);
    memory.waitForFence();  // without a fence: returns at once
    // The fence goes into the command stream after the clear, so once it signals, the clear has
    // finished as well.
    memory.addFence();
    const EGLSyncKHR fence = memory.lastFence();
    ASSERT_NE(fence, EGL_NO_SYNC_KHR);
    memory.waitForFence();
    // The sync object is queried after the wait, so waitForFence must leave it alive; the
    // signalled status shows that the wait really lasted until the GPU got there.
    auto getSyncAttrib =
        reinterpret_cast<PFNEGLGETSYNCATTRIBKHRPROC>(eglGetProcAddress("eglGetSyncAttribKHR"));
    EGLint type = 0, status = 0;
    ASSERT_TRUE(getSyncAttrib(eglGetCurrentDisplay(), fence, EGL_SYNC_TYPE_KHR, &type));
    ASSERT_TRUE(getSyncAttrib(eglGetCurrentDisplay(), fence, EGL_SYNC_STATUS_KHR, &status));
    EXPECT_EQ(type, EGL_SYNC_FENCE_KHR);
    EXPECT_EQ(status, EGL_SIGNALED_KHR);

    Rgba green;
    for (int i = 0; i < 15; ++i) green.insert(green.end(), {0, 153, 51, 255});
    EXPECT_EQ(whole(memory), green);
    jobject bitmap = memory.lockBitmap(env, 0, 0, 5, 3);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(fbotest::bitmapBytes(env, bitmap), green);
    // Neither the JNI environment nor the bitmap is passed, so the memory has to find both itself,
    // and the bitmap must still end up recycled.
    memory.unlockBitmap(nullptr, nullptr);  // the lock holder is known
    EXPECT_TRUE(fbotest::isRecycled(env, bitmap));

    // A new fence replaces the last.
    memory.addFence();
    // Only the presence of a fence is checked, not a different handle, because a driver may reuse
    // the value of a destroyed sync.
    EXPECT_NE(memory.lastFence(), EGL_NO_SYNC_KHR);
    memory.waitForFence();
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
}

TEST_F(TextureMemGLTest, SubRectangleLockStartsAtItsOriginAndWritesBackOnlyTheRectangle) {
    constexpr int kW = 4, kH = 3;
    TextureMem memory(kW, kH, TextureMem::FORMAT_RGBA_8888);
    jobject all = memory.lockBitmap(env, 0, 0, kW, kH);
    ASSERT_NE(all, nullptr);
    const Rgba original = pattern(kW * kH);
    fbotest::fillBitmap(env, all, original);
    memory.unlockBitmap(env, all);

    // Rectangle x 1..2, y 1..2 touches the last row and neither side: the bitmap holds the
    // rectangle alone, in rows of its own width.
    jobject part = memory.lockBitmap(env, 1, 1, 2, 2);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(fbotest::intCall(env, part, "getWidth"), 2);
    EXPECT_EQ(fbotest::intCall(env, part, "getHeight"), 2);
    EXPECT_EQ(fbotest::intCall(env, part, "getRowBytes"), 2 * 4);
    const Rgba seen = fbotest::bitmapBytes(env, part);
    // Pixel (x, y) of the part is pixel (x + 1, y + 1) of the image, and each side is indexed with
    // its own row width. Part pixel (0, 1) is image pixel (1, 2), number 2 * 4 + 1 = 9 of the
    // pattern: 90, 191, 9, 0x40.
    EXPECT_EQ(pixelAt(seen, 2, 0, 0), pixelAt(original, kW, 1, 1));
    EXPECT_EQ(pixelAt(seen, 2, 1, 0), pixelAt(original, kW, 2, 1));
    EXPECT_EQ(pixelAt(seen, 2, 0, 1), pixelAt(original, kW, 1, 2));
    EXPECT_EQ(pixelAt(seen, 2, 1, 1), pixelAt(original, kW, 2, 2));
    fbotest::fillBitmap(env, part, Rgba(seen.size(), 0xEE));
    // Meanwhile the GPU changes a pixel outside the rectangle; the unlock must not undo it.
    const uint8_t black[4] = {0, 0, 0, 255};
    glBindTexture(GL_TEXTURE_2D, 0);
    TextureImage gpuSide;
    gpuSide.setLive(true);
    gpuSide.bindEglImage(memory.getNativeBuffer());
    // Pixel (3, 1) shares a row with the rectangle and sits just right of it. An unlock that wrote
    // back whole rows, or the whole image, would put the old pattern value 70, 193, 7, 0x40 there
    // again.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 3, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, black);
    gpuSide.setLive(false);
    memory.unlockBitmap(env, part);

    const Rgba after = whole(memory);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Of the 12 pixels, four lie inside and read 0xEE, one is the black pixel of the GPU,
            // and seven keep the pattern. The two special cases never overlap, so the order of the
            // ifs below does not matter.
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            Rgba expected = pixelAt(original, kW, x, y);
            if (inside) expected = rgba(0xEE, 0xEE, 0xEE, 0xEE);
            if (x == 3 && y == 1) expected = rgba(0, 0, 0, 255);
            EXPECT_EQ(pixelAt(after, kW, x, y), expected) << "pixel " << x << ", " << y;
        }
    }
}

TEST_F(TextureMemGLTest, CallersGlStateSurvives) {
    TextureMem memory(2, 2, TextureMem::FORMAT_RGBA_8888);
    GLuint texture = 0, renderbuffer = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 2, 2);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // Both alignments differ from GL's default of 4 and from each other, so code that resets them
    // to the default instead of restoring them, or mixes the two up, is noticed.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);

    jobject bitmap = memory.lockBitmap(env, 0, 0, 2, 2);
    memory.unlockBitmap(env, bitmap);
    Rgba pixels(16);
    memory.readPixels(pixels.data());

    EXPECT_EQ(fbotest::integer(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(framebuffer));
    EXPECT_EQ(fbotest::integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture));
    EXPECT_EQ(fbotest::integer(GL_PACK_ALIGNMENT), 8);
    EXPECT_EQ(fbotest::integer(GL_UNPACK_ALIGNMENT), 2);
    // SetUp resets bindings but not pixel-store state, so the defaults are put back here for
    // whatever uses the context next.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    glDeleteTextures(1, &texture);
}

struct LockCase {
    const char* name;
    int x, y, width, height;
};

void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class TextureMemBadRectangleTest : public TextureMemGLTest,
                                   public ::testing::WithParamInterface<LockCase> {};

TEST_P(TextureMemBadRectangleTest, IsRefusedWithALogLine) {
    TextureMem memory(4, 3, TextureMem::FORMAT_RGBA_8888);
    const LockCase& c = GetParam();
    // The capture opens after the memory is made, so the comparison covers what the refused lock
    // logs and nothing from construction.
    LogCapture log;
    EXPECT_EQ(memory.lockBitmap(env, c.x, c.y, c.width, c.height), nullptr);
    EXPECT_FALSE(memory.isLocked());
    char text[128];
    snprintf(text, sizeof text, "lockBitmap: rectangle %d,%d %dx%d is not inside the 4x3 image",
             c.x, c.y, c.width, c.height);
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "TextureMem", text}}));
}

// PastTheRight starts inside but ends at 3 + 2 = 5 of 4, and PastTheTop ends at 1 + 3 = 4 of 3. In
// Overflowing, x + width exceeds the largest int, so a check that adds the two could wrap to a
// negative number and let the rectangle through; comparing the width with 4 - x cannot.
INSTANTIATE_TEST_SUITE_P(Rectangles, TextureMemBadRectangleTest,
                         ::testing::Values(LockCase{"NegativeX", -1, 0, 2, 2},
                                           LockCase{"NegativeY", 0, -1, 2, 2},
                                           LockCase{"Empty", 0, 0, 0, 3},
                                           LockCase{"PastTheRight", 3, 0, 2, 1},
                                           LockCase{"PastTheTop", 0, 1, 4, 3},
                                           LockCase{"Overflowing", 1, 0, 0x7FFFFFFF, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureMemGLTest, LockProtocolRefusesDoubleLocksAndForeignBitmaps) {
    TextureMem memory(2, 2, TextureMem::FORMAT_RGBA_8888);
    LogCapture log;
    // Nothing is locked yet, so this yields the first of the three expected log lines; the calls
    // below add the other two in order.
    memory.unlockBitmap(env, nullptr);
    jobject bitmap = memory.lockBitmap(env, 0, 0, 2, 2);
    ASSERT_NE(bitmap, nullptr);
    // A 1 x 1 rectangle would fit, so the lock already held is the sole reason for this refusal.
    EXPECT_EQ(memory.lockBitmap(env, 0, 0, 1, 1), nullptr);
    // The stranger has the same size as the locked bitmap, so the two can only be told apart by
    // identity. It belongs to its creator and must not be recycled by the refused unlock.
    jobject stranger = fbotest::newBitmap(env, 2, 2);
    memory.unlockBitmap(env, stranger);
    EXPECT_TRUE(memory.isLocked());
    EXPECT_FALSE(fbotest::isRecycled(env, stranger));
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{
                  {LogCapture::kError, "TextureMem", "unlockBitmap without lockBitmap"},
                  {LogCapture::kError, "TextureMem", "lockBitmap: already locked, unlock first"},
                  {LogCapture::kError, "TextureMem",
                   "unlockBitmap: not the bitmap lockBitmap handed out, still locked"}}));
    // The refusals must leave the lock usable, so the right bitmap still ends it.
    memory.unlockBitmap(env, bitmap);
    EXPECT_FALSE(memory.isLocked());
}

TEST_F(TextureMemGLTest, BitmapRecycledByTheCallerEndsTheLockWithoutWritingBack) {
    TextureMem memory(2, 1, TextureMem::FORMAT_RGBA_8888);
    jobject bitmap = memory.lockBitmap(env, 0, 0, 2, 1);
    ASSERT_NE(bitmap, nullptr);
    fbotest::fillBitmap(env, bitmap, Rgba(8, 0x77));
    testsupport::recycle(env, bitmap);
    LogCapture log;
    memory.unlockBitmap(env, bitmap);
    // The lock has to end even though the write-back failed, since a recycled bitmap can never be
    // unlocked successfully and the memory would stay locked for good.
    EXPECT_FALSE(memory.isLocked());
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "TextureMem",
                                                  "unlockBitmap: the bitmap's pixels cannot be "
                                                  "locked (error -1)"}}));
    // The two pixels are still the zeros of new memory; the 0x77 bytes went with the recycled
    // bitmap.
    EXPECT_EQ(whole(memory), Rgba(8, 0));
    // The memory takes the next lock as before.
    jobject again = memory.lockBitmap(env, 0, 0, 2, 1);
    ASSERT_NE(again, nullptr);
    memory.unlockBitmap(env, again);
}

TEST_F(TextureMemGLTest, BitmapStillLockedWhenTheMemoryGoesIsRecycled) {
    jobject bitmap = nullptr;
    {
        // The inner scope runs the destructor while the lock is held, and the reference declared
        // outside it lets the bitmap be examined afterwards.
        TextureMem memory(2, 2, TextureMem::FORMAT_RGBA_8888);
        bitmap = memory.lockBitmap(env, 0, 0, 2, 2);
        ASSERT_NE(bitmap, nullptr);
    }
    EXPECT_TRUE(fbotest::isRecycled(env, bitmap));
}

struct UnmadeCase {
    const char* name;
    int width, height, format;
    const char* text;
};

void PrintTo(const UnmadeCase& c, std::ostream* os) {
    *os << c.name;
}

class TextureMemUnmadeTest : public TextureMemGLTest,
                             public ::testing::WithParamInterface<UnmadeCase> {};

TEST_P(TextureMemUnmadeTest, LeavesAnUnusableObjectThatRefusesEverything) {
    const UnmadeCase& c = GetParam();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    GLint maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    // The smaller limit counts, as the image serves both as a texture and as a renderbuffer: 16384
    // and 8192 would give 8192.
    if (maxRenderbuffer < maxSize) maxSize = maxRenderbuffer;
    const int width = c.width == -99 ? maxSize + 1 : c.width;
    LogCapture log;
    TextureMem memory(width, c.height, c.format);
    EXPECT_FALSE(memory.isValid());
    EXPECT_EQ(memory.getNativeBuffer(), nullptr);
    std::string text = c.text;
    // With a limit of 8192, the TooWide text becomes "8193x1 is not a size the driver takes (1 to
    // 8192), no memory made". Only the first match is replaced, so a text may hold each word once;
    // the unknown-format text holds neither.
    const auto at = text.find("MAX");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(maxSize));
    const auto wide = text.find("WIDE");
    if (wide != std::string::npos) text.replace(wide, 4, std::to_string(maxSize + 1));
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "TextureMem", text}}));

    log.clear();
    // Recognisable values show that the refused readPixels writes nothing into the caller's
    // buffer.
    uint8_t untouched[4] = {1, 2, 3, 4};
    EXPECT_EQ(memory.lockBitmap(env, 0, 0, 1, 1), nullptr);
    memory.readPixels(untouched);
    memory.addFence();
    memory.waitForFence();
    EXPECT_EQ(Rgba(untouched, untouched + 4), rgba(1, 2, 3, 4));
    // Four calls give three lines: waitForFence has no fence to wait for and returns silently.
    EXPECT_EQ(
        log.lines(),
        (std::vector<LogLine>{
            {LogCapture::kError, "TextureMem", "lockBitmap on memory that could not be made"},
            {LogCapture::kError, "TextureMem", "readPixels on memory that could not be made"},
            {LogCapture::kError, "TextureMem", "addFence on memory that could not be made"}}));
}

// Each case has a single thing wrong, so the message can be tied to it: format 3 comes with a
// valid size, and the bad sizes come with formats 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureMemUnmadeTest,
    ::testing::Values(UnmadeCase{"UnknownFormat", 2, 2, 3, "unknown format 3, no memory made"},
                      UnmadeCase{"ZeroWidth", 0, 2, 1,
                                 "0x2 is not a size the driver takes (1 to MAX), no memory made"},
                      UnmadeCase{"NegativeHeight", 2, -1, 2,
                                 "2x-1 is not a size the driver takes (1 to MAX), no memory made"},
                      UnmadeCase{
                          "TooWide", -99, 1, 1,
                          "WIDEx1 is not a size the driver takes (1 to MAX), no memory made"}),
    [](const auto& info) { return std::string(info.param.name); });

// This is a plain TEST because the fixture's SetUp and TearDown make GL calls, which need the very
// context this test has to do without.
TEST(TextureMemWithoutContextTest, IsNotMade) {
    // Whatever is current is released for the test and made current again afterwards.
    const EGLDisplay display = eglGetCurrentDisplay();
    // eglMakeCurrent needs the context and both surfaces to restore the earlier state, and they
    // can no longer be queried once released.
    const EGLContext context = eglGetCurrentContext();
    const EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    const EGLSurface read = eglGetCurrentSurface(EGL_READ);
    if (display != EGL_NO_DISPLAY) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    {
        // The braces end the memory and the log capture while no context is current, so the
        // destructor of an unmade object is exercised in that state too.
        LogCapture log;
        TextureMem memory(2, 2, TextureMem::FORMAT_RGBA_8888);
        EXPECT_FALSE(memory.isValid());
        EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "TextureMem",
                                                      "no current EGL context, no memory made"}}));
    }
    if (display != EGL_NO_DISPLAY) eglMakeCurrent(display, draw, read, context);
}

}  // namespace
