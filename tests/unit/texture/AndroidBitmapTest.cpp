// The host bitmap layer over the managed android.graphics.Bitmap stand-in, in the real JVM:
//  - the info of each config (size, stride, platform format number);
//  - locking hands out the bitmap's own pixel memory and counts locks; unlock without a lock
//    is refused;
//  - null, non-bitmap and recycled bitmaps are refused without a pending exception;
//  - memory of our own shown as a bitmap (the way shared image memory reaches the managed side).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TextureTestSupport.h"
#include "platform/AndroidBitmap.h"
#include "support/EmbeddedJvm.h"

using namespace platform;

namespace {

// Exercises the native bitmap calls against managed bitmap objects created through JNI, looking at
// each effect from both sides: what the native call returns, and what the managed object then
// holds or counts. Tests take their `JNIEnv` from the fixture, whose teardown insists that no Java
// exception is left pending, so a refused call must report its failure by return code alone. A
// test that expects an exception has to take it before it ends.
class AndroidBitmapTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(testsupport::takePendingException(env), ""); }
    // A `JNIEnv` is valid only on the thread it belongs to, so it must not be handed to another
    // one.
    JNIEnv* env = testsupport::jniEnv();
};

struct ConfigCase {
    const char* config;
    int bytesPerPixel;
    int32_t format;
};

// Without this overload GoogleTest would print a case as raw bytes. It has to live in the
// namespace of `ConfigCase` to be found.
void PrintTo(const ConfigCase& c, std::ostream* os) {
    *os << c.config;
}

const ConfigCase kConfigs[] = {
    {"ARGB_8888", 4, ANDROID_BITMAP_FORMAT_RGBA_8888},
    {"RGB_565", 2, ANDROID_BITMAP_FORMAT_RGB_565},
    {"ARGB_4444", 2, ANDROID_BITMAP_FORMAT_RGBA_4444},
    {"ALPHA_8", 1, ANDROID_BITMAP_FORMAT_A_8},
    {"RGBA_F16", 8, ANDROID_BITMAP_FORMAT_RGBA_F16},
};

// Mixes in `WithParamInterface` instead of deriving from `TestWithParam`, which would bring in a
// second `::testing::Test` base beside the one from the fixture.
class BitmapConfigs : public AndroidBitmapTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(BitmapConfigs, InfoReportsSizeStrideAndFormat) {
    const ConfigCase& c = GetParam();
    jobject bitmap = texturetest::newBitmap(env, 3, 2, c.config,
                                            std::vector<uint8_t>(3 * 2 * c.bytesPerPixel, 0));
    AndroidBitmapInfo info{};
    ASSERT_EQ(AndroidBitmap_getInfo(env, bitmap, &info), ANDROID_BITMAP_RESULT_SUCCESS);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
    // Rows are tightly packed here: 3 pixels give 12 bytes for ARGB_8888 and 24 for RGBA_F16. The
    // padded case is tested at the end.
    EXPECT_EQ(info.stride, static_cast<uint32_t>(3 * c.bytesPerPixel));
    EXPECT_EQ(info.format, c.format);
    env->DeleteLocalRef(bitmap);
}

INSTANTIATE_TEST_SUITE_P(, BitmapConfigs, ::testing::ValuesIn(kConfigs),
                         [](const auto& info) { return std::string(info.param.config); });

TEST_F(AndroidBitmapTest, LockHandsOutTheBitmapsOwnPixelsAndCountsLocks) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    jobject bitmap = texturetest::newBitmap(env, 2, 1, "ARGB_8888", bytes);
    void* pixels = nullptr;
    ASSERT_EQ(AndroidBitmap_lockPixels(env, bitmap, &pixels), ANDROID_BITMAP_RESULT_SUCCESS);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(memcmp(pixels, bytes.data(), bytes.size()), 0);
    static_cast<uint8_t*>(pixels)[0] = 99;  // written here, seen by the managed side below
    void* again = nullptr;
    // A nested lock yields the same address and raises the count to 2, so each lock needs its own
    // unlock.
    ASSERT_EQ(AndroidBitmap_lockPixels(env, bitmap, &again), ANDROID_BITMAP_RESULT_SUCCESS);
    EXPECT_EQ(again, pixels);
    EXPECT_EQ(texturetest::lockCount(env, bitmap), 2);

    EXPECT_EQ(AndroidBitmap_unlockPixels(env, bitmap), ANDROID_BITMAP_RESULT_SUCCESS);
    EXPECT_EQ(AndroidBitmap_unlockPixels(env, bitmap), ANDROID_BITMAP_RESULT_SUCCESS);
    EXPECT_EQ(texturetest::lockCount(env, bitmap), 0);
    // The count is already 0, so a third unlock must be refused instead of taking it below zero.
    EXPECT_EQ(AndroidBitmap_unlockPixels(env, bitmap), ANDROID_BITMAP_RESULT_BAD_PARAMETER);

    std::vector<uint8_t> seen(8, 0);
    // The direct buffer wraps the vector's storage without copying, so the managed side writes
    // straight into `seen`, which must not be resized or destroyed while the buffer is in use.
    jobject destination = env->NewDirectByteBuffer(seen.data(), 8);
    jclass cls = env->GetObjectClass(bitmap);
    env->CallVoidMethod(bitmap, env->GetMethodID(cls, "copyPixelsToBuffer", "(Ljava/nio/Buffer;)V"),
                        destination);
    EXPECT_EQ(seen, (std::vector<uint8_t>{99, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(AndroidBitmapTest, NullAndOtherObjectsAreBadParameters) {
    jobject notABitmap = env->NewStringUTF("not a bitmap");
    // The string is a valid reference of the wrong class, so it gets past a mere null check and
    // needs a type check.
    for (jobject candidate : {jobject{nullptr}, notABitmap}) {
        AndroidBitmapInfo info{};
        void* pixels = nullptr;
        EXPECT_EQ(AndroidBitmap_getInfo(env, candidate, &info),
                  ANDROID_BITMAP_RESULT_BAD_PARAMETER);
        EXPECT_EQ(AndroidBitmap_lockPixels(env, candidate, &pixels),
                  ANDROID_BITMAP_RESULT_BAD_PARAMETER);
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(AndroidBitmap_unlockPixels(env, candidate), ANDROID_BITMAP_RESULT_BAD_PARAMETER);
    }
}

TEST_F(AndroidBitmapTest, RecycledBitmapKeepsItsInfoButCannotBeLocked) {
    jobject bitmap = texturetest::newBitmap(env, 1, 1, "ALPHA_8", {7});
    texturetest::recycle(env, bitmap);
    AndroidBitmapInfo info{};
    EXPECT_EQ(AndroidBitmap_getInfo(env, bitmap, &info), ANDROID_BITMAP_RESULT_SUCCESS);
    void* pixels = nullptr;
    // Only a negative result is required here, not a particular error code.
    EXPECT_LT(AndroidBitmap_lockPixels(env, bitmap, &pixels), 0);
    EXPECT_EQ(pixels, nullptr);
    // A failed lock must not be counted, as the caller has nothing to unlock.
    EXPECT_EQ(texturetest::lockCount(env, bitmap), 0);
}

TEST_F(AndroidBitmapTest, OwnMemoryShownAsABitmapIsLockedInPlace) {
    // Rows padded to 12 bytes, as image memory with an aligned stride would be.
    uint8_t memory[2 * 12] = {};
    // The bitmap refers to this stack array, so it must not be used after the test returns. A row
    // holds 2 * 4 = 8 bytes of pixels and 4 of padding.
    jobject bitmap = newBitmapOverMemory(env, memory, 2, 2, 12, ANDROID_BITMAP_FORMAT_RGBA_8888);
    ASSERT_NE(bitmap, nullptr);
    AndroidBitmapInfo info{};
    ASSERT_EQ(AndroidBitmap_getInfo(env, bitmap, &info), ANDROID_BITMAP_RESULT_SUCCESS);
    EXPECT_EQ(info.width, 2u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.stride, 12u);
    EXPECT_EQ(info.format, ANDROID_BITMAP_FORMAT_RGBA_8888);
    void* pixels = nullptr;
    ASSERT_EQ(AndroidBitmap_lockPixels(env, bitmap, &pixels), ANDROID_BITMAP_RESULT_SUCCESS);
    // Equal addresses show that the memory is used directly, not copied.
    EXPECT_EQ(pixels, static_cast<void*>(memory));
    AndroidBitmap_unlockPixels(env, bitmap);

    EXPECT_EQ(newBitmapOverMemory(env, memory, 2, 2, 12, ANDROID_BITMAP_FORMAT_NONE), nullptr);
    // A stride shorter than a row is refused by the managed side.
    EXPECT_EQ(newBitmapOverMemory(env, memory, 4, 2, 12, ANDROID_BITMAP_FORMAT_RGBA_8888), nullptr);
    // Four pixels need 16 bytes, more than the stride of 12. `rfind` at position 0 tests for a
    // prefix, so the message after the class name is left open, and taking the exception keeps the
    // teardown check satisfied.
    EXPECT_EQ(testsupport::takePendingException(env).rfind("java.lang.IllegalArgumentException", 0),
              0u);
}

}  // namespace
