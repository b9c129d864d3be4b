// KTX files uploaded through the Es2CompressedTextureImage natives on Mesa, every level
// sampled back:
//  - each level of a full chain reaches GL at its own level: drawn small enough, the sampler
//    reads the level whose colour it was encoded with; the info array reports size, levels and
//    a mipmapping minifying filter, for a direct buffer and for one backed by an array;
//  - a partial chain reports plain linear minification (it would be incomplete otherwise);
//  - a refused file is logged with its reason, uploads nothing and raises nothing.
#include <ETC1/etc1.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "TextureTestSupport.h"
#include "bridge/GlError.h"
#include "bridge/Handle.h"
#include "support/CompressedImageTest.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/KtxBuilder.h"
#include "support/LogCapture.h"
#include "texture/TextureImage.h"

namespace {

using testsupport::KtxDescription;
using texturetest::Rgba;
using texturetest::TextureProbe;

constexpr int kSide = 16;
// A distinct colour per level, far apart so that ETC1's error cannot confuse them.
constexpr uint8_t kLevelColors[5][3] = {
    {220, 30, 30}, {30, 220, 30}, {30, 30, 220}, {220, 220, 30}, {30, 220, 220}};
constexpr int kEtc1SolidTolerance = 12;

// Levels below 4x4 still take one whole block; the encoder is given whole blocks, since it
// encodes partial ones with the missing texels' garbage.
std::vector<uint8_t> solidEtc1(int w, int h, const uint8_t rgb[3]) {
    w = w < 4 ? 4 : w;
    h = h < 4 ? 4 : h;
    std::vector<uint8_t> pixels(size_t(w) * h * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) std::memcpy(&pixels[i], rgb, 3);
    std::vector<uint8_t> encoded(etc1_get_encoded_data_size(w, h));
    EXPECT_EQ(etc1_encode_image(pixels.data(), w, h, 3, w * 3, encoded.data()), 0);
    return encoded;
}

std::vector<uint8_t> coloredChain(int levels) {
    KtxDescription d;
    d.width = d.height = kSide;
    for (int i = 0; i < levels; ++i) {
        const int side = kSide >> i > 0 ? kSide >> i : 1;
        d.levels.push_back(solidEtc1(side, side, kLevelColors[i]));
    }
    return testsupport::ktxFile(d);
}

class KtxUploadGLTest : public testsupport::CompressedImageGLTest {
protected:
    KtxUploadGLTest() : CompressedImageGLTest(JNI_FALSE) {}
    // info after a successful upload, or empty.
    std::vector<jint> bind(jobject buffer) {
        jintArray info = env->NewIntArray(4);
        std::vector<jint> out;
        if (COMPRESSED(bindKtxImpl)(env, nullptr, handle, buffer, info)) {
            out.resize(4);
            env->GetIntArrayRegion(info, 0, 4, out.data());
        }
        env->DeleteLocalRef(info);
        return out;
    }
    // What a probe of side `side` samples from the image's texture, at its centre.
    Rgba sampleAt(int side, GLenum minFilter) {
        glBindTexture(GL_TEXTURE_2D, fromHandle<TextureImage>(handle)->getTextureId());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        TextureProbe probe(side, side);
        const Rgba pixels = probe.sample();
        return texturetest::pixel(pixels, (side / 2) * side + side / 2);
    }
};

void expectLevelColor(const Rgba& sampled, int level) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(int(sampled[c]), int(kLevelColors[level][c]), kEtc1SolidTolerance)
            << "level " << level << " channel " << c;
    }
}

TEST_F(KtxUploadGLTest, EveryLevelOfAFullChainIsSampledAtItsOwnLevel) {
    std::vector<uint8_t> file = coloredChain(5);
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct buffer" : "heap buffer");
        COMPRESSED(setLiveImpl)(env, nullptr, handle, JNI_TRUE);
        jobject buffer;
        if (direct) {
            buffer = env->NewDirectByteBuffer(file.data(), jlong(file.size()));
        } else {
            jbyteArray array = env->NewByteArray(jsize(file.size()));
            env->SetByteArrayRegion(array, 0, jsize(file.size()),
                                    reinterpret_cast<const jbyte*>(file.data()));
            jclass byteBuffer = env->FindClass("java/nio/ByteBuffer");
            buffer = env->CallStaticObjectMethod(
                byteBuffer, env->GetStaticMethodID(byteBuffer, "wrap", "([B)Ljava/nio/ByteBuffer;"),
                array);
        }
        testsupport::LogCapture log;
        EXPECT_EQ(bind(buffer), (std::vector<jint>{kSide, kSide, 5, GL_LINEAR_MIPMAP_LINEAR}));
        EXPECT_TRUE(log.lines().empty());
        // A probe of side s draws the texture over s pixels: level log2(16 / s).
        for (int level = 0; level < 5; ++level) {
            expectLevelColor(sampleAt(kSide >> level, GL_NEAREST_MIPMAP_NEAREST), level);
        }
        COMPRESSED(setLiveImpl)(env, nullptr, handle, JNI_FALSE);
    }
}

TEST_F(KtxUploadGLTest, PartialChainReportsLinearMinificationAndStillHoldsItsLevels) {
    std::vector<uint8_t> file = coloredChain(3);
    COMPRESSED(setLiveImpl)(env, nullptr, handle, JNI_TRUE);
    jobject buffer = env->NewDirectByteBuffer(file.data(), jlong(file.size()));
    EXPECT_EQ(bind(buffer), (std::vector<jint>{kSide, kSide, 3, GL_LINEAR}));
    expectLevelColor(sampleAt(4, GL_LINEAR), 0);
}

TEST_F(KtxUploadGLTest, RefusedFileIsLoggedWithItsReasonAndUploadsNothing) {
    std::vector<uint8_t> file = coloredChain(5);
    file[testsupport::ktxHeaderWord(9)] = 6;  // six faces: a cube map
    COMPRESSED(setLiveImpl)(env, nullptr, handle, JNI_TRUE);
    testsupport::LogCapture log;
    EXPECT_TRUE(bind(env->NewDirectByteBuffer(file.data(), jlong(file.size()))).empty());
    EXPECT_EQ(log.lines(),
              (std::vector<testsupport::LogLine>{
                  {testsupport::LogCapture::kError, "Es2CompressedTextureImage",
                   "bindKtx: texture arrays and cube maps are not supported (0 elements, 6 "
                   "faces), nothing uploaded"}}));
    // Still without an image: an incomplete texture samples as opaque black.
    const Rgba sampled = sampleAt(4, GL_NEAREST);
    EXPECT_EQ(sampled, (Rgba{0, 0, 0, 255}));
}

TEST_F(KtxUploadGLTest, ImageNotLiveIsRefused) {
    std::vector<uint8_t> file = coloredChain(5);
    testsupport::LogCapture log;
    EXPECT_TRUE(bind(env->NewDirectByteBuffer(file.data(), jlong(file.size()))).empty());
    EXPECT_TRUE(log.contains("Es2CompressedTextureImage", "bindKtx called when not live!"));
}

}  // namespace
