// Es2CompressedTextureImage natives with the embedded JVM's own buffers, on Mesa's ETC1 support:
//  - a block built from the format's definition, uploaded from a direct buffer, from a heap
//    buffer's array (at a position, through a slice, as ints) and sampled back;
//  - refusals with a log line, the texture keeping its image: not live, no buffer, imageSize
//    beyond the buffer's remaining bytes or negative, a read-only heap buffer;
//  - GL errors of both upload branches reported as a pending GLException after the array is
//    released;
//  - repeated initNative, and any non-zero jboolean making the image live.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FboTestSupport.h"
#include "bridge/GlError.h"
#include "bridge/Handle.h"
#include "support/CompressedImageTest.h"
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

// One 4 x 4 ETC1 block, individual mode, not flipped: the left 2 x 4 half has base colour
// (0xF, 0, 0), the right (0, 0, 0xF), 4 bits widened by replication to (255, 0, 0) and
// (0, 0, 255); both use modifier table 0 {+2, +8, -2, -8}. Every pixel index is 00 (+2) except
// pixel x 0, y 3, whose most significant index bit (bit 16 + x * 4 + y of the low word, in
// byte 5) makes it 10 (-2).
const uint8_t kBlock[8] = {0xF0, 0x00, 0x0F, 0x00, 0x00, 0x08, 0x00, 0x00};
// Another block that reads green everywhere, so that data taken from the wrong place shows.
const uint8_t kDecoy[8] = {0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

Rgba decodedBlock() {
    Rgba pixels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int m = (x == 0 && y == 3) ? -2 : +2;
            auto c = [m](int base) {
                return static_cast<uint8_t>(std::min(255, std::max(0, base + m)));
            };
            const Rgba p = x < 2 ? rgba(c(255), c(0), c(0), 255) : rgba(c(0), c(0), c(255), 255);
            pixels.insert(pixels.end(), p.begin(), p.end());
        }
    }
    return pixels;
}

Rgba decodedDecoy() {
    Rgba pixels;
    for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {2, 255, 2, 255});
    return pixels;
}

class CompressedGLTest : public testsupport::CompressedImageGLTest {
protected:
    CompressedGLTest() : CompressedImageGLTest(2) {}
    TextureImage& image(jlong of = 0) { return *fromHandle<TextureImage>(of != 0 ? of : handle); }
    void upload(jobject data, jint imageSize = 8, jint format = GL_ETC1_RGB8_OES) {
        COMPRESSED(bindImageImpl)(env, nullptr, handle, data, imageSize, 4, 4, format);
    }
    Rgba sampled(jlong of = 0) {
        glBindTexture(GL_TEXTURE_2D, image(of).getTextureId());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        fbotest::TextureProbe probe(4, 4);
        return probe.sample();
    }
};

// ---------------------------------------------------------------- managed buffers

jobject call(JNIEnv* env, jobject target, const char* name, const char* signature, jint arg) {
    jclass cls = env->GetObjectClass(target);
    jobject result = env->CallObjectMethod(target, env->GetMethodID(cls, name, signature), arg);
    env->DeleteLocalRef(cls);
    return result;
}

jobject call(JNIEnv* env, jobject target, const char* name, const char* signature) {
    jclass cls = env->GetObjectClass(target);
    jobject result = env->CallObjectMethod(target, env->GetMethodID(cls, name, signature));
    env->DeleteLocalRef(cls);
    return result;
}

jobject wrapBytes(JNIEnv* env, const std::vector<uint8_t>& bytes) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                            reinterpret_cast<const jbyte*>(bytes.data()));
    jclass cls = env->FindClass("java/nio/ByteBuffer");
    jobject buffer = env->CallStaticObjectMethod(
        cls, env->GetStaticMethodID(cls, "wrap", "([B)Ljava/nio/ByteBuffer;"), array);
    env->DeleteLocalRef(cls);
    return buffer;
}

std::vector<uint8_t> joined(std::initializer_list<const uint8_t*> blocks) {
    std::vector<uint8_t> bytes;
    for (const uint8_t* block : blocks) bytes.insert(bytes.end(), block, block + 8);
    return bytes;
}

jobject atPosition(JNIEnv* env, jobject buffer, jint position) {
    return call(env, buffer, "position", "(I)Ljava/nio/Buffer;", position);
}

// The decoy, then the block; the buffer's position is on the block.
jobject directBuffer(JNIEnv* env) {
    static std::vector<uint8_t> sMemory;  // outlives the buffer over it
    sMemory = joined({kDecoy, kBlock});
    return atPosition(env, env->NewDirectByteBuffer(sMemory.data(), 16), 8);
}

jobject arrayAtPosition(JNIEnv* env) {
    return atPosition(env, wrapBytes(env, joined({kDecoy, kBlock})), 8);
}

// A slice starts 8 bytes into its array and sits at position 8 within itself: offset 16.
jobject arraySlice(JNIEnv* env) {
    jobject whole = atPosition(env, wrapBytes(env, joined({kDecoy, kDecoy, kBlock})), 8);
    jobject slice = call(env, whole, "slice", "()Ljava/nio/ByteBuffer;");
    return atPosition(env, slice, 8);
}

// Ints count 4 bytes each: position 2 is byte 8, remaining 2 is 8 bytes.
jobject intArrayAtPosition(JNIEnv* env) {
    const std::vector<uint8_t> bytes = joined({kDecoy, kBlock});
    jint ints[4];
    memcpy(ints, bytes.data(), sizeof ints);
    jintArray array = env->NewIntArray(4);
    env->SetIntArrayRegion(array, 0, 4, ints);
    jclass cls = env->FindClass("java/nio/IntBuffer");
    jobject buffer = env->CallStaticObjectMethod(
        cls, env->GetStaticMethodID(cls, "wrap", "([I)Ljava/nio/IntBuffer;"), array);
    env->DeleteLocalRef(cls);
    return atPosition(env, buffer, 2);
}

struct SourceCase {
    const char* name;
    jobject (*buffer)(JNIEnv*);
};

void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.name;
}

class CompressedSourceTest : public CompressedGLTest,
                             public ::testing::WithParamInterface<SourceCase> {};

TEST_P(CompressedSourceTest, BlockAtTheBufferPositionIsUploadedAndDecodesToItsFormula) {
    jobject data = GetParam().buffer(env);
    ASSERT_NE(data, nullptr) << testsupport::takePendingException(env);
    LogCapture log;
    upload(data);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(sampled(), decodedBlock());
}

INSTANTIATE_TEST_SUITE_P(Buffers, CompressedSourceTest,
                         ::testing::Values(SourceCase{"Direct", directBuffer},
                                           SourceCase{"ArrayAtPosition", arrayAtPosition},
                                           SourceCase{"ArraySlice", arraySlice},
                                           SourceCase{"IntArrayAtPosition", intArrayAtPosition}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompressedGLTest, ArrayIsReleasedWithoutCopyingBack) {
    // JNI_ABORT: even if the JVM handed out a copy, nothing flows back into the array.
    jobject data = arrayAtPosition(env);
    upload(data);
    jbyteArray array = static_cast<jbyteArray>(call(env, data, "array", "()Ljava/lang/Object;"));
    std::vector<uint8_t> bytes(16);
    env->GetByteArrayRegion(array, 0, 16, reinterpret_cast<jbyte*>(bytes.data()));
    EXPECT_EQ(bytes, joined({kDecoy, kBlock}));
}

// ---------------------------------------------------------------- refusals

struct RefusalCase {
    const char* name;
    bool live;
    jobject (*buffer)(JNIEnv*);
    jint imageSize;
    const char* text;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

const RefusalCase kRefusals[] = {
    {"NotLive", false, directBuffer, 8, "bindImage called when not live!"},
    {"NoBuffer", true, [](JNIEnv*) -> jobject { return nullptr; }, 8,
     "bindImage without a data buffer, nothing uploaded"},
    {"PastTheLimit", true,
     [](JNIEnv* env) {
         return atPosition(env, wrapBytes(env, joined({kDecoy, kBlock})), 9);
     },
     8, "bindImage: imageSize 8 but the buffer holds 7 bytes from its position, nothing uploaded"},
    {"PastTheDirectLimit", true, [](JNIEnv* env) { return atPosition(env, directBuffer(env), 12); },
     8, "bindImage: imageSize 8 but the buffer holds 4 bytes from its position, nothing uploaded"},
    {"NegativeSize", true, arrayAtPosition, -1,
     "bindImage: imageSize -1 but the buffer holds 8 bytes from its position, nothing uploaded"},
    {"ReadOnlyHeap", true,
     [](JNIEnv* env) {
         return call(env, arrayAtPosition(env), "asReadOnlyBuffer", "()Ljava/nio/ByteBuffer;");
     },
     8, "bindImage: the buffer's memory cannot be reached, nothing uploaded"},
};

class CompressedRefusalTest : public CompressedGLTest,
                              public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CompressedRefusalTest, IsLoggedAndTheTextureKeepsItsImage) {
    jobject decoy = wrapBytes(env, joined({kDecoy}));
    upload(decoy);
    if (!GetParam().live) COMPRESSED(setLiveImpl)(env, nullptr, handle, JNI_FALSE);
    jobject data = GetParam().buffer(env);
    LogCapture log;
    upload(data, GetParam().imageSize);
    EXPECT_EQ(
        log.lines(),
        (std::vector<LogLine>{{LogCapture::kError, "Es2CompressedTextureImage", GetParam().text}}));
    EXPECT_EQ(testsupport::takePendingException(env), "");
    if (GetParam().live) {
        EXPECT_EQ(sampled(), decodedDecoy());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CompressedRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompressedGLTest, GlErrorOfEitherBranchIsPendingAsAGLException) {
    // GL_RGBA is no compressed format: GL_INVALID_ENUM.
    for (auto buffer : {directBuffer, arrayAtPosition}) {
        upload(buffer(env), 8, GL_RGBA);
        EXPECT_EQ(testsupport::takePendingException(env),
                  "com.veltrano.lumenx.GLException: GL_ERROR TextureImage.bindCompressedImage() "
                  "GL_INVALID_ENUM\n\n");
    }
}

TEST_F(CompressedGLTest, EveryInitNativeGivesAWorkingImage) {
    const jlong second = COMPRESSED(initNative)(env, nullptr);
    ASSERT_NE(second, 0);
    ASSERT_NE(second, handle);
    COMPRESSED(setLiveImpl)(env, nullptr, second, JNI_TRUE);
    COMPRESSED(bindImageImpl)
    (env, nullptr, second, arrayAtPosition(env), 8, 4, 4, GL_ETC1_RGB8_OES);
    EXPECT_EQ(sampled(second), decodedBlock());
    COMPRESSED(setLiveImpl)(env, nullptr, second, JNI_FALSE);
    COMPRESSED(destroyImpl)(env, nullptr, second);
    COMPRESSED(destroyImpl)(env, nullptr, 0);  // nothing
}

}  // namespace
