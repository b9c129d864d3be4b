/*
 * Drives the managed Bitmap class by looking up its methods by name and signature on each call.
 * Both newBitmap overloads go through createBitmap and then fillBitmap; pixel bytes cross in
 * direct buffers laid over a vector's memory. Class and buffer references are deleted by hand,
 * because a test thread attached from native code has no return to Java that would free them.
 */
#include "HostBitmap.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

jclass bitmapClass(JNIEnv* env) {
    return env->FindClass("android/graphics/Bitmap");
}

jobject createBitmap(JNIEnv* env, int width, int height, const char* config) {
    jclass bitmap = bitmapClass(env);
    jclass configClass = env->FindClass("android/graphics/Bitmap$Config");
    // config must be the exact name of a Config constant, such as ARGB_8888, since it is looked up
    // as a static field.
    jfieldID configField =
        env->GetStaticFieldID(configClass, config, "Landroid/graphics/Bitmap$Config;");
    jobject configValue = env->GetStaticObjectField(configClass, configField);
    jmethodID create = env->GetStaticMethodID(
        bitmap, "createBitmap", "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;");
    jobject result = env->CallStaticObjectMethod(bitmap, create, width, height, configValue);
    // EXPECT records the failure but does not stop the caller, which still receives the result.
    EXPECT_FALSE(env->ExceptionCheck()) << "could not build the bitmap";
    env->DeleteLocalRef(configValue);
    env->DeleteLocalRef(configClass);
    env->DeleteLocalRef(bitmap);
    return result;
}

}  // namespace

jobject newBitmap(JNIEnv* env, int width, int height, const char* config) {
    jobject result = createBitmap(env, width, height, config);
    // The size is asked of the bitmap rather than computed, so the fill fits whichever config was
    // chosen.
    fillBitmap(
        env, result,
        std::vector<uint8_t>(static_cast<size_t>(intCall(env, result, "getByteCount")), 0x5A));
    return result;
}

jobject newBitmap(JNIEnv* env, int width, int height, const char* config,
                  const std::vector<uint8_t>& bytes) {
    jobject result = createBitmap(env, width, height, config);
    fillBitmap(env, result, bytes);
    return result;
}

std::vector<uint8_t> bitmapBytes(JNIEnv* env, jobject bitmap) {
    // Sized before the buffer is made: the JVM writes straight into this memory, and resizing the
    // vector afterwards would leave the buffer pointing at freed storage. A tightly packed 4x2
    // ARGB_8888 bitmap gives 32 bytes.
    std::vector<uint8_t> bytes(static_cast<size_t>(intCall(env, bitmap, "getByteCount")), 0);
    jobject buffer = env->NewDirectByteBuffer(bytes.data(), static_cast<jlong>(bytes.size()));
    jclass cls = bitmapClass(env);
    env->CallVoidMethod(bitmap, env->GetMethodID(cls, "copyPixelsToBuffer", "(Ljava/nio/Buffer;)V"),
                        buffer);
    EXPECT_FALSE(env->ExceptionCheck()) << "could not read the bitmap";
    env->DeleteLocalRef(cls);
    env->DeleteLocalRef(buffer);
    return bytes;
}

void fillBitmap(JNIEnv* env, jobject bitmap, const std::vector<uint8_t>& bytes) {
    // The const_cast is needed because JNI takes a plain pointer; copyPixelsFromBuffer only reads
    // from the buffer.
    jobject buffer = env->NewDirectByteBuffer(const_cast<uint8_t*>(bytes.data()),
                                              static_cast<jlong>(bytes.size()));
    jclass cls = bitmapClass(env);
    env->CallVoidMethod(
        bitmap, env->GetMethodID(cls, "copyPixelsFromBuffer", "(Ljava/nio/Buffer;)V"), buffer);
    EXPECT_FALSE(env->ExceptionCheck()) << "could not fill the bitmap";
    env->DeleteLocalRef(cls);
    env->DeleteLocalRef(buffer);
}

int intCall(JNIEnv* env, jobject bitmap, const char* method) {
    jclass cls = bitmapClass(env);
    // The signature is fixed to no arguments and an int result, so a method of another shape is
    // not found.
    const int value = env->CallIntMethod(bitmap, env->GetMethodID(cls, method, "()I"));
    env->DeleteLocalRef(cls);
    return value;
}

int lockCount(JNIEnv* env, jobject bitmap) {
    return intCall(env, bitmap, "getLockCount");
}

bool isRecycled(JNIEnv* env, jobject bitmap) {
    jclass cls = bitmapClass(env);
    const bool recycled =
        env->CallBooleanMethod(bitmap, env->GetMethodID(cls, "isRecycled", "()Z")) == JNI_TRUE;
    env->DeleteLocalRef(cls);
    return recycled;
}

void recycle(JNIEnv* env, jobject bitmap) {
    jclass cls = bitmapClass(env);
    env->CallVoidMethod(bitmap, env->GetMethodID(cls, "recycle", "()V"));
    env->DeleteLocalRef(cls);
}

}  // namespace testsupport
