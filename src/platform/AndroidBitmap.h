// The one door to the platform's bitmap interface: the size, format and row stride of an
// android.graphics.Bitmap, and its pixel memory for as long as it is locked. On a device the
// calls go straight to the system library; on a host they read the project's own
// android.graphics.Bitmap stand-in (java-host/android/graphics/Bitmap.java) through JNI, so the
// callers are the same code on both.
//
// Results are 0 for success and negative for failure, as on the platform. A locked bitmap's
// pixels stay where they are until the matching unlock; lock and unlock are counted, so nested
// locks are allowed and an unlock without a lock is refused.
#pragma once

#include <jni.h>

#include <cstdint>

namespace platform {

struct AndroidBitmapInfo {
    uint32_t width;
    uint32_t height;
    uint32_t stride;  // bytes from the start of one row to the start of the next
    int32_t format;   // an AndroidBitmapFormat
    uint32_t flags;
};

enum AndroidBitmapResult : int {
    ANDROID_BITMAP_RESULT_SUCCESS = 0,
    ANDROID_BITMAP_RESULT_BAD_PARAMETER = -1,
    ANDROID_BITMAP_RESULT_JNI_EXCEPTION = -2,
    ANDROID_BITMAP_RESULT_ALLOCATION_FAILED = -3,
};

// The platform's numbering; each value names one pixel layout of a bitmap config.
enum AndroidBitmapFormat : int32_t {
    ANDROID_BITMAP_FORMAT_NONE = 0,
    ANDROID_BITMAP_FORMAT_RGBA_8888 = 1,  // bytes R, G, B, A
    ANDROID_BITMAP_FORMAT_RGB_565 = 4,    // one native-endian 16-bit word, red in the top bits
    ANDROID_BITMAP_FORMAT_RGBA_4444 = 7,  // one native-endian 16-bit word, red in the top bits
    ANDROID_BITMAP_FORMAT_A_8 = 8,        // one byte of alpha
    ANDROID_BITMAP_FORMAT_RGBA_F16 = 9,   // four half floats R, G, B, A
};

// Fills info. BAD_PARAMETER for a null or non-bitmap object.
int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info);
// Stores the address of the first row in *pixels. Fails for a recycled bitmap.
int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** pixels);
int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap);

// A new bitmap (local reference) of the format's config with rows as the platform lays them
// out: android.graphics.Bitmap.createBitmap through JNI, the system's class on a device and the
// stand-in on a host. Null, with the managed exception pending where the JVM threw, when the
// format has no config or the JVM refuses.
jobject newBitmap(JNIEnv* env, uint32_t width, uint32_t height, AndroidBitmapFormat format);

#ifndef __ANDROID__
// Host only: a new bitmap (local reference) whose pixels are the given memory, which must hold
// height * stride bytes and outlive the bitmap. This is how shared image memory is shown to
// the managed side on a host; on a device the platform builds such bitmaps itself. Null, with
// the managed exception pending, when the JVM refuses.
jobject newBitmapOverMemory(JNIEnv* env, void* pixels, uint32_t width, uint32_t height,
                            uint32_t stride, AndroidBitmapFormat format);
#endif

}  // namespace platform
