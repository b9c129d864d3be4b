// Managed bitmaps (the host android.graphics.Bitmap) built and inspected through plain JNI, so
// that fixtures do not lean on the native bitmap layer under test. Every jobject returned is a
// local reference.
#pragma once

#include <jni.h>

#include <cstdint>
#include <vector>

namespace testsupport {

// Bitmap.createBitmap(width, height, Config.<config>), every byte 0x5A so that a read that
// did not happen shows.
jobject newBitmap(JNIEnv* env, int width, int height, const char* config = "ARGB_8888");
// The same filled with bytes, which must be exactly getByteCount() long.
jobject newBitmap(JNIEnv* env, int width, int height, const char* config,
                  const std::vector<uint8_t>& bytes);
// getByteCount() bytes of the bitmap, through copyPixelsToBuffer.
std::vector<uint8_t> bitmapBytes(JNIEnv* env, jobject bitmap);
// copyPixelsFromBuffer over the bytes.
void fillBitmap(JNIEnv* env, jobject bitmap, const std::vector<uint8_t>& bytes);
// The int that the bitmap's method of that name, without arguments, returns.
int intCall(JNIEnv* env, jobject bitmap, const char* method);
int lockCount(JNIEnv* env, jobject bitmap);
bool isRecycled(JNIEnv* env, jobject bitmap);
void recycle(JNIEnv* env, jobject bitmap);

}  // namespace testsupport
