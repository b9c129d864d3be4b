// An ETC1 image made by an independent encoder (Debian's libETC1), uploaded through the
// managed compressed-image path (Es2CompressedTextureImage natives, direct buffer) and sampled
// back on Mesa:
//  - the sampled texels are exactly what the encoder's own decoder makes of the data, so the
//    data reached GL whole, in block order, as ETC1;
//  - and they are within ETC1's error of the source image.
#include <ETC1/etc1.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "FboTestSupport.h"
#include "bridge/GlError.h"
#include "bridge/Handle.h"
#include "support/CompressedImageTest.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "texture/TextureImage.h"

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 8;
// ETC1 keeps per 2 x 4 half-block one base colour (5 bits a channel, or 4 in individual
// mode) and adds one shared offset from a table of four to all three channels; on this smooth
// image (steps of 8 per texel, at most 56 across a block) the error stays well inside 24.
constexpr int kEtc1Tolerance = 24;

// Row y of the uploaded memory first: red rises along x, green along y, blue falls along x.
std::vector<uint8_t> sourceRgb() {
    std::vector<uint8_t> rgb(kWidth * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgb[(y * kWidth + x) * 3];
            p[0] = static_cast<uint8_t>(64 + 8 * x);
            p[1] = static_cast<uint8_t>(96 + 8 * y);
            p[2] = static_cast<uint8_t>(200 - 8 * x);
        }
    }
    return rgb;
}

class Etc1EncodedGLTest : public testsupport::CompressedImageGLTest {
protected:
    Etc1EncodedGLTest() : CompressedImageGLTest(JNI_TRUE) {}
};

TEST_F(Etc1EncodedGLTest, EncodedImageSamplesAsItsDecodingWithinEtc1ErrorOfTheSource) {
    const std::vector<uint8_t> source = sourceRgb();
    const etc1_uint32 size = etc1_get_encoded_data_size(kWidth, kHeight);
    ASSERT_EQ(size, 8u * (kWidth / 4) * (kHeight / 4));
    std::vector<uint8_t> encoded(size);
    ASSERT_EQ(etc1_encode_image(source.data(), kWidth, kHeight, 3, kWidth * 3, encoded.data()), 0);
    std::vector<uint8_t> decoded(source.size());
    ASSERT_EQ(etc1_decode_image(encoded.data(), decoded.data(), kWidth, kHeight, 3, kWidth * 3), 0);

    testsupport::LogCapture log;
    jobject data = env->NewDirectByteBuffer(encoded.data(), static_cast<jlong>(encoded.size()));
    COMPRESSED(bindImageImpl)
    (env, nullptr, handle, data, static_cast<jint>(size), kWidth, kHeight, GL_ETC1_RGB8_OES);
    EXPECT_TRUE(log.lines().empty());

    glBindTexture(GL_TEXTURE_2D, fromHandle<TextureImage>(handle)->getTextureId());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    fbotest::TextureProbe probe(kWidth, kHeight);
    const fbotest::Rgba sampled = probe.sample();

    int worst = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const fbotest::Rgba texel = fbotest::pixelAt(sampled, kWidth, x, y);
            const int i = (y * kWidth + x) * 3;
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(texel[c], decoded[i + c])
                    << "texel " << x << "," << y << " channel " << c;
                const int error = std::abs(texel[c] - source[i + c]);
                EXPECT_LE(error, kEtc1Tolerance) << "texel " << x << "," << y << " channel " << c;
                if (error > worst) worst = error;
            }
            EXPECT_EQ(texel[3], 255) << "texel " << x << "," << y;
        }
    }
    // The image really lost detail in the encoding (14 on this image with this encoder), so
    // the match above is with compressed data, not with the source passed through.
    EXPECT_GT(worst, 0);
}

}  // namespace
