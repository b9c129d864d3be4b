// com.veltrano.lumenx.host.ImageFile: the demo reads texture images with the decoder pod-convert
// uses (Debian's stb_image: PNG, JPEG, TGA, BMP, GIF, ...), and asks the library's own KTX
// reader why it refuses a file.
#include <jni.h>
#include <stb_image.h>

#include <cstring>
#include <memory>

#include "texture/KtxImage.h"

#define IMAGE_JNI(name) Java_com_veltrano_lumenx_host_ImageFile_##name

namespace {

struct StbFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};

// The array's bytes, copied: decoding takes long enough that the array should not stay pinned.
bool bytesOf(JNIEnv* env, jbyteArray array, std::unique_ptr<unsigned char[]>& out, jsize& size) {
    if (array == nullptr) return false;
    size = env->GetArrayLength(array);
    out.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    if (out == nullptr) return false;
    env->GetByteArrayRegion(array, 0, size, reinterpret_cast<jbyte*>(out.get()));
    return !env->ExceptionCheck();
}

}  // namespace

extern "C" {

// RGBA bytes, rows top first, with width and height in size[0] and size[1]; null when the bytes
// are no image the decoder knows (decodeFailure() says why).
JNIEXPORT jbyteArray JNICALL IMAGE_JNI(decode)(JNIEnv* env, jclass, jbyteArray file,
                                               jintArray size) {
    std::unique_ptr<unsigned char[]> bytes;
    jsize length = 0;
    if (size == nullptr || env->GetArrayLength(size) < 2 || !bytesOf(env, file, bytes, length)) {
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<unsigned char, StbFree> pixels(
        stbi_load_from_memory(bytes.get(), length, &w, &h, &channels, 4));
    if (pixels == nullptr) return nullptr;
    const jsize count = jsize(size_t(w) * size_t(h) * 4);
    jbyteArray out = env->NewByteArray(count);
    if (out == nullptr) return nullptr;
    env->SetByteArrayRegion(out, 0, count, reinterpret_cast<const jbyte*>(pixels.get()));
    const jint wh[2] = {w, h};
    env->SetIntArrayRegion(size, 0, 2, wh);
    return out;
}

JNIEXPORT jstring JNICALL IMAGE_JNI(decodeFailure)(JNIEnv* env, jclass) {
    const char* reason = stbi_failure_reason();
    return env->NewStringUTF(reason != nullptr ? reason : "unknown");
}

// Why the library's KTX reader refuses the file; null when it reads it.
JNIEXPORT jstring JNICALL IMAGE_JNI(ktxRefusal)(JNIEnv* env, jclass, jbyteArray file) {
    std::unique_ptr<unsigned char[]> bytes;
    jsize length = 0;
    if (!bytesOf(env, file, bytes, length)) return nullptr;
    KtxImage ktx;
    if (ktx.read(bytes.get(), size_t(length))) return nullptr;
    return env->NewStringUTF(ktx.failureReason());
}

}  // extern "C"
