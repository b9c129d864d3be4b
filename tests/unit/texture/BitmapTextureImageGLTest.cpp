// Es2BitmapTextureImage natives called as the JVM calls them, with real managed bitmaps, on
// Mesa's GL ES driver:
//  - bitmaps of each config become textures whose samples are the bitmap's pixels, and the
//    bitmap is unlocked afterwards;
//  - bad input (null, not a bitmap, recycled, a format/type GL rejects, more bytes than the
//    bitmap holds, an image that is not live) uploads nothing and logs what the caller did;
//    GL's refusal of the pair and the library's of a bitmap too small are raised as the
//    GLException, and a pair GL takes that the library cannot size is refused without pixels;
//  - any non-zero jboolean makes the image live; destruction leaves the texture name.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TextureTestSupport.h"
#include "bridge/GlError.h"
#include "bridge/Handle.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "texture/TextureImage.h"

using testsupport::LogCapture;
using testsupport::LogLine;
using texturetest::Rgba;

#define BITMAP_IMAGE_JNI(name) \
    Java_com_veltrano_lumenx_android_renderer_Es2BitmapTextureImage_##name

extern "C" {
jlong BITMAP_IMAGE_JNI(initNative)(JNIEnv*, jobject);
void BITMAP_IMAGE_JNI(setLiveImpl)(JNIEnv*, jobject, jlong, jboolean);
void BITMAP_IMAGE_JNI(destroyImpl)(JNIEnv*, jobject, jlong);
void BITMAP_IMAGE_JNI(bindImageImpl)(JNIEnv*, jobject, jlong, jobject, jint, jint);
}

namespace {

// The natives as the JVM calls them; the receiver of a static native is not used.
jlong initNative(JNIEnv* env) {
    return BITMAP_IMAGE_JNI(initNative)(env, nullptr);
}
void setLiveImpl(JNIEnv* env, jlong h, jboolean live) {
    BITMAP_IMAGE_JNI(setLiveImpl)(env, nullptr, h, live);
}
void destroyImpl(JNIEnv* env, jlong h) {
    BITMAP_IMAGE_JNI(destroyImpl)(env, nullptr, h);
}
void bindImageImpl(JNIEnv* env, jlong h, jobject bitmap, jint format, jint type) {
    BITMAP_IMAGE_JNI(bindImageImpl)(env, nullptr, h, bitmap, format, type);
}

class BitmapTextureImageGLTest : public testsupport::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        env = testsupport::jniEnv();
        recordJavaVm(env, false);
        glActiveTexture(GL_TEXTURE0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        handle = initNative(env);
    }
    void TearDown() override {
        EXPECT_EQ(testsupport::takePendingException(env), "");
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        setLiveImpl(env, handle, JNI_FALSE);
        destroyImpl(env, handle);
    }
    TextureImage& image() { return *fromHandle<TextureImage>(handle); }
    // What GL samples from the image (or from texture 0 when it is not live), texel for texel.
    Rgba sampled(int width, int height) {
        glBindTexture(GL_TEXTURE_2D, image().getTextureId());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        texturetest::TextureProbe probe(width, height);
        return probe.sample();
    }
    JNIEnv* env = nullptr;
    jlong handle = 0;
};

struct UploadCase {
    const char* name;
    const char* config;
    int width, height;
    GLenum format, type;
    int unpackAlignment;
    std::vector<uint8_t> bytes;  // the bitmap's memory, rows packed
    Rgba expected;               // what an RGBA8 target reads back
};

void PrintTo(const UploadCase& c, std::ostream* os) {
    *os << c.name;
}

const Rgba kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255},
           kWhite = {255, 255, 255, 255}, kBlack = {0, 0, 0, 255};

Rgba join(std::initializer_list<Rgba> pixels) {
    Rgba all;
    for (const Rgba& p : pixels) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// 16-bit pixels are native-endian words (little-endian here). Only channel extremes are used
// where GL widens 4-, 5- and 6-bit channels, because 0 and the maximum map to 0 and 255 exactly.
const UploadCase kUploads[] = {
    {"Argb8888AsRgbaBytes",
     "ARGB_8888",
     2,
     2,
     GL_RGBA,
     GL_UNSIGNED_BYTE,
     4,
     {255, 0, 0, 255, 0, 255, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80},
     {255, 0, 0, 255, 0, 255, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80}},
    // Words 0xF800, 0x07E0, 0x001F, 0xFFFF; no alpha channel, so alpha reads 1.
    {"Rgb565",
     "RGB_565",
     2,
     2,
     GL_RGB,
     GL_UNSIGNED_SHORT_5_6_5,
     4,
     {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF},
     join({kRed, kGreen, kBlue, kWhite})},
    // Words 0xF00F, 0x0F0F, 0x00FF, 0xFFF0: red in the top nibble, alpha in the bottom one.
    {"Argb4444",
     "ARGB_4444",
     2,
     2,
     GL_RGBA,
     GL_UNSIGNED_SHORT_4_4_4_4,
     4,
     {0x0F, 0xF0, 0x0F, 0x0F, 0xFF, 0x00, 0xF0, 0xFF},
     join({kRed, kGreen, kBlue, {255, 255, 255, 0}})},
    // Alpha textures sample as (0, 0, 0, a).
    {"Alpha8",
     "ALPHA_8",
     4,
     1,
     GL_ALPHA,
     GL_UNSIGNED_BYTE,
     4,
     {0, 85, 170, 255},
     {0, 0, 0, 0, 0, 0, 0, 85, 0, 0, 0, 170, 0, 0, 0, 255}},
    // 3 x 2 at 2 bytes a pixel: 6-byte rows fit GL's row step at alignment 2 (not at 4).
    {"Rgb565OddWidthAtAlignmentTwo",
     "RGB_565",
     3,
     2,
     GL_RGB,
     GL_UNSIGNED_SHORT_5_6_5,
     2,
     {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF8},
     join({kRed, kGreen, kBlue, kWhite, kBlack, kRed})},
};

class BitmapUploads : public BitmapTextureImageGLTest,
                      public ::testing::WithParamInterface<UploadCase> {};

TEST_P(BitmapUploads, TextureSamplesAreTheBitmapsPixels) {
    const UploadCase& c = GetParam();
    jobject bitmap = texturetest::newBitmap(env, c.width, c.height, c.config, c.bytes);
    setLiveImpl(env, handle, JNI_TRUE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, c.unpackAlignment);
    LogCapture log;
    bindImageImpl(env, handle, bitmap, c.format, c.type);
    EXPECT_EQ(log.lines(), std::vector<LogLine>{});
    EXPECT_EQ(texturetest::lockCount(env, bitmap), 0) << "locked only for the upload";
    EXPECT_EQ(texturetest::integer(GL_TEXTURE_BINDING_2D),
              static_cast<GLint>(image().getTextureId()));
    EXPECT_EQ(sampled(c.width, c.height), c.expected);
    env->DeleteLocalRef(bitmap);
}

INSTANTIATE_TEST_SUITE_P(, BitmapUploads, ::testing::ValuesIn(kUploads),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::function<jobject(JNIEnv*)> bitmap;
    GLenum format, type;
    bool live;
    std::vector<LogLine> log;
    std::string exception;  // pending afterwards, "" for none
};

LogLine bitmapLine(const char* text) {
    return {LogCapture::kError, "Es2BitmapTextureImage", text};
}

const char* const kTooSmall =
    "com.veltrano.lumenx.GLException: GL_ERROR Es2BitmapTextureImage.bindImage() bitmap holds "
    "fewer bytes than GL would read\n";

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

jobject argb2x2(JNIEnv* env) {
    return texturetest::newBitmap(env, 2, 2, "ARGB_8888", std::vector<uint8_t>(16, 255));
}

const RefusalCase kRefusals[] = {
    {"NullBitmap",
     [](JNIEnv*) { return jobject{nullptr}; },
     GL_RGBA,
     GL_UNSIGNED_BYTE,
     true,
     {bitmapLine("AndroidBitmap_getInfo() failed ! error=-1")},
     ""},
    {"NotABitmap",
     [](JNIEnv* env) -> jobject { return env->NewStringUTF("pixels"); },
     GL_RGBA,
     GL_UNSIGNED_BYTE,
     true,
     {bitmapLine("AndroidBitmap_getInfo() failed ! error=-1")},
     ""},
    // The platform reports a failed lock with no message, and so does the upload.
    {"RecycledBitmap",
     [](JNIEnv* env) {
         jobject b = argb2x2(env);
         texturetest::recycle(env, b);
         return b;
     },
     GL_RGBA,
     GL_UNSIGNED_BYTE,
     true,
     {},
     ""},
    // GL judges the pair, and its check raises the refusal.
    {"FormatAndTypeGlRejects",
     argb2x2,
     GL_RGB,
     GL_UNSIGNED_SHORT_4_4_4_4,
     true,
     {{LogCapture::kError, "TextureImage.bindImage()", "GL_INVALID_OPERATION\n"}},
     "com.veltrano.lumenx.GLException: GL_ERROR TextureImage.bindImage() GL_INVALID_OPERATION\n\n"},
    // 6-byte rows stepped at 8: GL would read 8 + 6 = 14 bytes of a 12-byte bitmap.
    {"RowsPaddedPastTheBitmap",
     [](JNIEnv* env) {
         return texturetest::newBitmap(env, 3, 2, "RGB_565", std::vector<uint8_t>(12, 0));
     },
     GL_RGB,
     GL_UNSIGNED_SHORT_5_6_5,
     true,
     {bitmapLine("bindImage: 3x2 bitmap holds 12 bytes, format 0x1907 type 0x8363 reads 14 at "
                 "unpack alignment 4, nothing uploaded")},
     kTooSmall},
    // A 16-bit bitmap read as 4 bytes a pixel: twice its memory.
    {"PixelsWiderThanTheBitmaps",
     [](JNIEnv* env) {
         return texturetest::newBitmap(env, 2, 2, "RGB_565", std::vector<uint8_t>(8, 0));
     },
     GL_RGBA,
     GL_UNSIGNED_BYTE,
     true,
     {bitmapLine("bindImage: 2x2 bitmap holds 8 bytes, format 0x1908 type 0x1401 reads 16 at "
                 "unpack alignment 4, nothing uploaded")},
     kTooSmall},
    {"ImageNotLive",
     argb2x2,
     GL_RGBA,
     GL_UNSIGNED_BYTE,
     false,
     {bitmapLine("bindImage called when not live!")},
     ""},
};

class BitmapRefusals : public BitmapTextureImageGLTest,
                       public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(BitmapRefusals, NothingIsUploadedAndTheCauseIsLoggedAndRaised) {
    const RefusalCase& c = GetParam();
    // A live image holds one blue texel beforehand; texture 0 has no image (samples black).
    Rgba before = kBlack;
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (c.live) {
        setLiveImpl(env, handle, JNI_TRUE);
        uint8_t blue[4] = {0, 0, 255, 255};
        image().bindImage(0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, blue);
        before = kBlue;
    }
    jobject bitmap = c.bitmap(env);
    LogCapture log;
    bindImageImpl(env, handle, bitmap, c.format, c.type);
    EXPECT_EQ(log.lines(), c.log);
    EXPECT_EQ(testsupport::takePendingException(env), c.exception);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(sampled(1, 1), before);
    if (bitmap != nullptr && env->IsInstanceOf(bitmap, env->FindClass("android/graphics/Bitmap"))) {
        EXPECT_EQ(texturetest::lockCount(env, bitmap), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(, BitmapRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BitmapTextureImageGLTest, RefusalsOnlyLogWhenProfiling) {
    recordJavaVm(env, true);
    setLiveImpl(env, handle, JNI_TRUE);
    jobject small = texturetest::newBitmap(env, 2, 2, "RGB_565", std::vector<uint8_t>(8, 0));
    LogCapture log;
    bindImageImpl(env, handle, small, GL_RGBA, GL_UNSIGNED_BYTE);
    bindImageImpl(env, handle, small, GL_RGB, GL_UNSIGNED_SHORT_4_4_4_4);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(testsupport::takePendingException(env), "");
    recordJavaVm(env, false);
}

// A pair GL takes through an extension but the library has no pixel size for: GL could read
// any amount of the bitmap, so it is given none.
TEST_F(BitmapTextureImageGLTest, PairTheLibraryCannotSizeIsNotGivenTheBitmap) {
    const struct {
        GLenum format, type;
    } candidates[] = {{GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV_EXT},
                      {GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
                      {GL_RED_EXT, GL_UNSIGNED_BYTE}};
    GLenum format = 0, type = 0;
    GLuint scratch = 0;
    glGenTextures(1, &scratch);
    glBindTexture(GL_TEXTURE_2D, scratch);
    for (const auto& c : candidates) {
        glTexImage2D(GL_TEXTURE_2D, 0, c.format, 1, 1, 0, c.format, c.type, nullptr);
        if (glGetError() == GL_NO_ERROR && format == 0) format = c.format, type = c.type;
    }
    glDeleteTextures(1, &scratch);
    if (format == 0) GTEST_SKIP() << "the driver takes none of the candidate pairs";
    setLiveImpl(env, handle, JNI_TRUE);
    jobject bitmap = argb2x2(env);
    LogCapture log;
    bindImageImpl(env, handle, bitmap, format, type);
    char text[120];
    snprintf(text, sizeof text,
             "bindImage: format 0x%X with type 0x%X has a pixel size unknown here, nothing "
             "uploaded",
             format, type);
    EXPECT_EQ(log.lines(), std::vector<LogLine>{bitmapLine(text)});
    EXPECT_EQ(testsupport::takePendingException(env),
              "com.veltrano.lumenx.GLException: GL_ERROR Es2BitmapTextureImage.bindImage() pixel "
              "size of the format and type unknown\n");
    EXPECT_EQ(texturetest::lockCount(env, bitmap), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BitmapTextureImageGLTest, AnyNonZeroJbooleanMakesTheImageLive) {
    setLiveImpl(env, handle, 2);
    EXPECT_TRUE(image().isLive());
    const GLuint name = image().getTextureId();
    EXPECT_TRUE(glIsTexture(name));
    setLiveImpl(env, handle, JNI_FALSE);
    EXPECT_FALSE(image().isLive());
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(BitmapTextureImageGLTest, DestroyingALiveImageReleasesItsTextureName) {
    jlong other = initNative(env);
    setLiveImpl(env, other, JNI_TRUE);
    GLuint name = fromHandle<TextureImage>(other)->getTextureId();
    ASSERT_TRUE(glIsTexture(name));
    destroyImpl(env, other);
    EXPECT_FALSE(glIsTexture(name)) << "its context is current here: the name goes at once";
    destroyImpl(env, 0);  // a 0 handle does nothing
}

}  // namespace
