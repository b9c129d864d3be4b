// TextureImage on Mesa's GL ES driver:
//  - the live protocol: one name for repeated setLive(true), deleted by setLive(false);
//  - each way of filling level 0, seen through sampling: client pixels, an ETC1 block, an EGL
//    image made from another texture;
//  - fills of an image that is not live are refused and texture 0 stays empty;
//  - GL errors of the fills are reported under their labels as a pending GLException.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TextureTestSupport.h"
#include "bridge/GlError.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "texture/TextureImage.h"

using testsupport::LogCapture;
using testsupport::LogLine;
using texturetest::integer;
using texturetest::Rgba;
using texturetest::TextureProbe;

namespace {

class TextureImageGLTest : public testsupport::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        env = testsupport::jniEnv();
        recordJavaVm(env, false);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override {
        EXPECT_EQ(testsupport::takePendingException(env), "");
        if (image.isLive()) image.setLive(false);
    }
    // Fills need sampling parameters from somewhere; in the renderer a Texture2DState sets them.
    static void sampleNearest() {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    JNIEnv* env = nullptr;
    TextureImage image;
};

// 2 x 2 RGBA texels, rows bottom-first as GL stores them.
const uint8_t kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};

TEST_F(TextureImageGLTest, LiveSwitchGeneratesOneNameAndDeletesIt) {
    EXPECT_FALSE(image.isLive());
    EXPECT_EQ(image.getTextureId(), 0u);

    image.setLive(true);
    const GLuint name = image.getTextureId();
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(name));

    // An unchanged value does nothing: no second name, not even a bind.
    glBindTexture(GL_TEXTURE_2D, 0);
    image.setLive(true);
    EXPECT_EQ(image.getTextureId(), name);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);

    image.setLive(false);
    EXPECT_FALSE(image.isLive());
    EXPECT_EQ(image.getTextureId(), 0u);
    EXPECT_FALSE(glIsTexture(name));
    image.setLive(false);
    EXPECT_EQ(image.getTextureId(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureImageGLTest, PixelsBecomeLevelZeroAndARefillReplacesThem) {
    image.setLive(true);
    image.bindImage(0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, const_cast<uint8_t*>(kTexels));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(image.getTextureId()));
    sampleNearest();
    TextureProbe probe(2, 2);
    EXPECT_EQ(probe.sample(), Rgba(kTexels, kTexels + 16));

    // A 1 x 1 refill: every pixel of the 2 x 2 probe now reads the one texel.
    uint8_t white[4] = {255, 255, 255, 255};
    image.bindImage(0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
    EXPECT_EQ(probe.sample(), Rgba(16, 255));
}

bool hasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return all != nullptr && strstr(all, name) != nullptr;
}

TEST_F(TextureImageGLTest, CompressedEtc1BlockDecodesToItsFormula) {
    if (!hasExtension("GL_OES_compressed_ETC1_RGB8_texture")) {
        GTEST_SKIP() << "driver without ETC1";
    }
    // One 4 x 4 block, individual mode, both halves base colour (0xF, 0x0, 0x8) = (255, 0, 136)
    // after 4-to-8-bit replication, modifier table 0 = {+2, +8, -2, -8}. Pixel indices are
    // column-major, bit x * 4 + y; column x gets index (msb, lsb) = 00, 11, 01, 10.
    const uint8_t block[8] = {0xFF, 0x00, 0x88, 0x00, 0xF0, 0xF0, 0x0F, 0xF0};
    const int modifier[4] = {+2, -8, +8, -2};
    image.setLive(true);
    image.bindCompressedImage(GL_ETC1_RGB8_OES, 4, 4, sizeof block, const_cast<uint8_t*>(block));
    sampleNearest();
    TextureProbe probe(4, 4);
    const Rgba pixels = probe.sample();
    auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int m = modifier[x];
            const Rgba expected = {clamp(255 + m), clamp(0 + m), clamp(136 + m), 255};
            EXPECT_EQ(texturetest::pixel(pixels, y * 4 + x), expected)
                << "pixel " << x << ", " << y;
        }
    }
}

TEST_F(TextureImageGLTest, EglImageSharesTheSourceTexturePixels) {
    auto createImage =
        reinterpret_cast<PFNEGLCREATEIMAGEKHRPROC>(eglGetProcAddress("eglCreateImageKHR"));
    auto destroyImage =
        reinterpret_cast<PFNEGLDESTROYIMAGEKHRPROC>(eglGetProcAddress("eglDestroyImageKHR"));
    ASSERT_NE(createImage, nullptr);
    GLuint source = 0;
    glGenTextures(1, &source);
    glBindTexture(GL_TEXTURE_2D, source);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexels);
    sampleNearest();
    const EGLint attributes[] = {EGL_GL_TEXTURE_LEVEL_KHR, 0, EGL_NONE};
    EGLImageKHR eglImage =
        createImage(eglGetCurrentDisplay(), eglGetCurrentContext(), EGL_GL_TEXTURE_2D_KHR,
                    reinterpret_cast<EGLClientBuffer>(static_cast<uintptr_t>(source)), attributes);
    ASSERT_NE(eglImage, EGL_NO_IMAGE_KHR) << "EGL error 0x" << std::hex << eglGetError();

    image.setLive(true);
    image.bindEglImage(eglImage);
    sampleNearest();
    TextureProbe probe(2, 2);
    EXPECT_EQ(probe.sample(), Rgba(kTexels, kTexels + 16));

    // No copy was made: new source pixels show through the image's texture.
    const uint8_t blue[4] = {0, 0, 255, 255};
    glBindTexture(GL_TEXTURE_2D, source);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, blue);
    glFinish();
    glBindTexture(GL_TEXTURE_2D, image.getTextureId());
    EXPECT_EQ(texturetest::pixel(probe.sample(), 0), Rgba(blue, blue + 4));

    image.setLive(false);
    destroyImage(eglGetCurrentDisplay(), eglImage);
    glDeleteTextures(1, &source);
}

struct FillCase {
    const char* name;
    void (*fill)(TextureImage&);
    const char* label;  // the fill's log text when refused, its error label when GL fails
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

uint8_t sRed[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};

const FillCase kNotLive[] = {
    {"Pixels", [](TextureImage& i) { i.bindImage(0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, sRed); },
     "bindImage called when not live!"},
    {"Compressed", [](TextureImage& i) { i.bindCompressedImage(GL_ETC1_RGB8_OES, 4, 4, 8, sRed); },
     "bindCompressedImage called when not live!"},
    {"EglImage", [](TextureImage& i) { i.bindEglImage(sRed); },
     "bindEglImage called when not live!"},
};

class FillWhenNotLive : public TextureImageGLTest,
                        public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillWhenNotLive, IsRefusedAndLeavesTextureZeroEmpty) {
    // Texture 0 starts empty (a 0 x 0 image) and would sample red if the pixels reached it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    sampleNearest();
    LogCapture log;
    GetParam().fill(image);
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{LogCapture::kError, "TextureImage", GetParam().label}}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    TextureProbe probe(2, 2);
    const Rgba black = {0, 0, 0, 255};  // an ES 2.0 texture without an image samples this
    EXPECT_EQ(texturetest::pixel(probe.sample(), 0), black);
}

INSTANTIATE_TEST_SUITE_P(, FillWhenNotLive, ::testing::ValuesIn(kNotLive),
                         [](const auto& info) { return std::string(info.param.name); });

const FillCase kGlErrors[] = {
    // A packed type that does not fit the format: GL_INVALID_OPERATION.
    {"PixelsWithMismatchedType",
     [](TextureImage& i) { i.bindImage(0, 1, 1, GL_RGBA, GL_UNSIGNED_SHORT_5_6_5, sRed); },
     "TextureImage.bindImage()"},
    {"CompressedWithUnknownFormat",
     [](TextureImage& i) { i.bindCompressedImage(0x1234, 4, 4, 8, sRed); },
     "TextureImage.bindCompressedImage()"},
    {"EglImageThatIsNone", [](TextureImage& i) { i.bindEglImage(EGL_NO_IMAGE_KHR); },
     "TextureImage.bindEglImage()"},
};

class FillGlError : public TextureImageGLTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillGlError, IsLoggedUnderItsLabelAndThrown) {
    image.setLive(true);
    LogCapture log;
    GetParam().fill(image);
    ASSERT_EQ(log.lines().size(), 1u);
    const LogLine line = log.lines()[0];
    EXPECT_EQ(line.tag, GetParam().label);
    EXPECT_EQ(testsupport::takePendingException(env), "com.veltrano.lumenx.GLException: GL_ERROR " +
                                                          std::string(GetParam().label) + " " +
                                                          line.text + "\n");
    EXPECT_EQ(line.text.rfind("GL_INVALID_", 0), 0u) << line.text;
}

INSTANTIATE_TEST_SUITE_P(, FillGlError, ::testing::ValuesIn(kGlErrors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
