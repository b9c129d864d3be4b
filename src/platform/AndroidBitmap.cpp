#include "platform/AndroidBitmap.h"

#include "platform/WriteOnce.h"

namespace platform {
namespace {

// The config of each format, by the name both the platform's Bitmap.Config and the stand-in's
// give it.
const char* configName(AndroidBitmapFormat format) {
    // NONE and numbers outside the enum both end at the null below, which the callers turn into a
    // null bitmap before any JNI call, so no exception is pending in that case.
    switch (format) {
        // The native and the Java names order the channels differently for the same format; this
        // is no swap of channels.
        case ANDROID_BITMAP_FORMAT_RGBA_8888: return "ARGB_8888";
        case ANDROID_BITMAP_FORMAT_RGB_565: return "RGB_565";
        case ANDROID_BITMAP_FORMAT_RGBA_4444: return "ARGB_4444";
        case ANDROID_BITMAP_FORMAT_A_8: return "ALPHA_8";
        case ANDROID_BITMAP_FORMAT_RGBA_F16: return "RGBA_F16";
        case ANDROID_BITMAP_FORMAT_NONE: break;
    }
    return nullptr;
}

// Bitmap.createBitmap(int, int, Config), looked up once; the global reference keeps the class
// loaded, so the method ID stays valid. Bitmap.Config values are looked up per call: a lock is
// no per-draw path, and the cache stays one class wide.
struct CreateBitmap {
    jclass bitmap = nullptr;
    jclass config = nullptr;
    jmethodID create = nullptr;
};

WriteOnce<CreateBitmap> sCreateBitmap;

// Fills found only once both classes and the method are there, so a failure leaves it untouched
// and holds no global reference.
bool lookUpCreateBitmap(JNIEnv* env, CreateBitmap& found) {
    jclass bitmap = env->FindClass("android/graphics/Bitmap");
    if (bitmap == nullptr) return false;
    jclass config = env->FindClass("android/graphics/Bitmap$Config");
    jmethodID create = nullptr;
    // A failed FindClass leaves an exception pending, and GetStaticMethodID must not be called in
    // that state.
    if (config != nullptr) {
        create =
            env->GetStaticMethodID(bitmap, "createBitmap",
                                   "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;");
    }
    if (create != nullptr) {
        // Local references end when the native method returns to Java; the cached ones have to be
        // global to outlive this call.
        found.bitmap = static_cast<jclass>(env->NewGlobalRef(bitmap));
        found.config = static_cast<jclass>(env->NewGlobalRef(config));
        found.create = create;
    }
    // DeleteLocalRef is among the few JNI calls allowed while an exception is pending, so the
    // failure path may run it too.
    env->DeleteLocalRef(bitmap);
    if (config != nullptr) env->DeleteLocalRef(config);
    return create != nullptr;
}

const CreateBitmap* createBitmapMethod(JNIEnv* env) {
    return sCreateBitmap.get([env](CreateBitmap& found) { return lookUpCreateBitmap(env, found); });
}

}  // namespace

// The size is passed on as jint: a width above 2147483647 arrives negative, which Android's
// createBitmap refuses with an exception, giving null here. Call it with no exception pending,
// since the check at the end cannot tell an older one from its own.
jobject newBitmap(JNIEnv* env, uint32_t width, uint32_t height, AndroidBitmapFormat format) {
    const char* config = configName(format);
    if (config == nullptr) return nullptr;
    const CreateBitmap* method = createBitmapMethod(env);
    if (method == nullptr) return nullptr;
    // The config values are static fields of Bitmap.Config, found by name:
    // ANDROID_BITMAP_FORMAT_RGB_565 reads the field RGB_565.
    jfieldID configField =
        env->GetStaticFieldID(method->config, config, "Landroid/graphics/Bitmap$Config;");
    if (configField == nullptr) return nullptr;
    jobject configValue = env->GetStaticObjectField(method->config, configField);
    jobject result =
        env->CallStaticObjectMethod(method->bitmap, method->create, static_cast<jint>(width),
                                    static_cast<jint>(height), configValue);
    env->DeleteLocalRef(configValue);
    // After a throw the returned reference means nothing, so null is given instead and the
    // exception stays pending for the caller.
    return env->ExceptionCheck() ? nullptr : result;
}

}  // namespace platform

#ifdef __ANDROID__

#include <android/bitmap.h>

namespace platform {

// The system's struct is a different type from this namespace's, so the fields are copied one by
// one. On failure info keeps what it held.
int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info) {
    ::AndroidBitmapInfo system{};
    // The leading :: selects the system's function rather than the one of the same name in this
    // namespace.
    const int result = ::AndroidBitmap_getInfo(env, bitmap, &system);
    if (result >= 0) {
        info->width = system.width;
        info->height = system.height;
        info->stride = system.stride;
        info->format = system.format;
        info->flags = system.flags;
    }
    return result;
}

int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** pixels) {
    return ::AndroidBitmap_lockPixels(env, bitmap, pixels);
}

int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap) {
    return ::AndroidBitmap_unlockPixels(env, bitmap);
}

}  // namespace platform

#else  // host: the android.graphics.Bitmap stand-in of the Java tree

namespace platform {
namespace {

// Field and method IDs of the stand-in, looked up once: they stay valid while the class is
// loaded, and the global reference keeps it loaded.
struct BitmapClass {
    // Set only when every lookup has succeeded, so a non-null value here also marks the whole
    // struct as complete.
    jclass bitmap = nullptr;
    jfieldID width = nullptr;
    jfieldID height = nullptr;
    jfieldID rowBytes = nullptr;
    jfieldID nativeFormat = nullptr;
    jfieldID pixels = nullptr;
    jfieldID lockCount = nullptr;
    jmethodID wrapPixels = nullptr;
    jclass config = nullptr;
};

WriteOnce<BitmapClass> sBitmapClass;

// Null with the JVM's exception pending when the stand-in is missing or lacks a member.
bool lookUpBitmapClass(JNIEnv* env, BitmapClass& found) {
    jclass bitmap = env->FindClass("android/graphics/Bitmap");
    if (bitmap == nullptr) return false;
    jclass config = env->FindClass("android/graphics/Bitmap$Config");
    if (config == nullptr) {
        env->DeleteLocalRef(bitmap);
        return false;
    }
    // Each lookup runs only while none has failed: JNI takes no calls with an exception pending.
    auto field = [env, bitmap](const char* name, const char* signature) -> jfieldID {
        return env->ExceptionCheck() ? nullptr : env->GetFieldID(bitmap, name, signature);
    };
    found.width = field("mWidth", "I");
    found.height = field("mHeight", "I");
    found.rowBytes = field("mRowBytes", "I");
    found.nativeFormat = field("mNativeFormat", "I");
    found.pixels = field("mPixels", "Ljava/nio/ByteBuffer;");
    found.lockCount = field("mLockCount", "I");
    if (!env->ExceptionCheck()) {
        found.wrapPixels = env->GetStaticMethodID(
            bitmap, "wrapPixels",
            "(Ljava/nio/ByteBuffer;IIILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;");
    }
    if (!env->ExceptionCheck()) {
        // Global references are made last, so a lookup that fails on a missing member has none to
        // give back.
        found.bitmap = static_cast<jclass>(env->NewGlobalRef(bitmap));
        found.config = static_cast<jclass>(env->NewGlobalRef(config));
    }
    env->DeleteLocalRef(bitmap);
    env->DeleteLocalRef(config);
    return found.bitmap != nullptr;
}

const BitmapClass* bitmapClass(JNIEnv* env) {
    return sBitmapClass.get([env](BitmapClass& found) { return lookUpBitmapClass(env, found); });
}

// A failed lookup leaves the JVM's exception pending, which is what JNI_EXCEPTION reports.
int checkBitmap(JNIEnv* env, jobject bitmap, const BitmapClass** out) {
    // This test has to come before IsInstanceOf, because JNI answers true for a null object
    // whatever the class.
    if (bitmap == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    const BitmapClass* cls = bitmapClass(env);
    if (cls == nullptr) return ANDROID_BITMAP_RESULT_JNI_EXCEPTION;
    if (!env->IsInstanceOf(bitmap, cls->bitmap)) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    *out = cls;
    return ANDROID_BITMAP_RESULT_SUCCESS;
}

}  // namespace

int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info) {
    const BitmapClass* cls = nullptr;
    const int result = checkBitmap(env, bitmap, &cls);
    if (result < 0) return result;
    info->width = static_cast<uint32_t>(env->GetIntField(bitmap, cls->width));
    info->height = static_cast<uint32_t>(env->GetIntField(bitmap, cls->height));
    info->stride = static_cast<uint32_t>(env->GetIntField(bitmap, cls->rowBytes));
    info->format = env->GetIntField(bitmap, cls->nativeFormat);
    info->flags = 0;
    return ANDROID_BITMAP_RESULT_SUCCESS;
}

int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** pixels) {
    const BitmapClass* cls = nullptr;
    const int result = checkBitmap(env, bitmap, &cls);
    if (result < 0) return result;
    jobject buffer = env->GetObjectField(bitmap, cls->pixels);
    if (buffer == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;  // recycled
    // Null when the buffer is not a direct one. The address outlives the local reference deleted
    // next, because the bitmap's own field still holds the buffer.
    void* address = env->GetDirectBufferAddress(buffer);
    env->DeleteLocalRef(buffer);
    if (address == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    // Counted only after the address is known, so a failed lock needs no unlock. A null pixels
    // argument still takes the lock.
    env->SetIntField(bitmap, cls->lockCount, env->GetIntField(bitmap, cls->lockCount) + 1);
    if (pixels != nullptr) *pixels = address;
    return ANDROID_BITMAP_RESULT_SUCCESS;
}

int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap) {
    const BitmapClass* cls = nullptr;
    const int result = checkBitmap(env, bitmap, &cls);
    if (result < 0) return result;
    const jint locks = env->GetIntField(bitmap, cls->lockCount);
    // Two locks bring the count to 2, two unlocks bring it back to 0, and a third unlock is
    // refused here without making it negative.
    if (locks <= 0) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    env->SetIntField(bitmap, cls->lockCount, locks - 1);
    return ANDROID_BITMAP_RESULT_SUCCESS;
}

// The buffer wraps the memory without copying it, so writes on either side show on the other. A
// format without a config or null pixels gives null with no exception pending.
jobject newBitmapOverMemory(JNIEnv* env, void* pixels, uint32_t width, uint32_t height,
                            uint32_t stride, AndroidBitmapFormat format) {
    const char* config = configName(format);
    if (config == nullptr || pixels == nullptr) return nullptr;
    const BitmapClass* cls = bitmapClass(env);
    if (cls == nullptr) return nullptr;
    jfieldID configField =
        env->GetStaticFieldID(cls->config, config, "Landroid/graphics/Bitmap$Config;");
    if (configField == nullptr) return nullptr;
    jobject configValue = env->GetStaticObjectField(cls->config, configField);
    // Height is widened before the multiplication, which would otherwise wrap at 32 bits: 40000
    // rows of 160000 bytes are 6400000000, above the 4294967295 a uint32_t holds.
    jobject buffer = env->NewDirectByteBuffer(pixels, static_cast<jlong>(height) * stride);
    jobject result = nullptr;
    // Without a buffer the call is skipped, since an exception may be pending, and result stays
    // null.
    if (buffer != nullptr) {
        result = env->CallStaticObjectMethod(cls->bitmap, cls->wrapPixels, buffer,
                                             static_cast<jint>(width), static_cast<jint>(height),
                                             static_cast<jint>(stride), configValue);
        env->DeleteLocalRef(buffer);
    }
    env->DeleteLocalRef(configValue);
    return env->ExceptionCheck() ? nullptr : result;
}

}  // namespace platform

#endif  // __ANDROID__
