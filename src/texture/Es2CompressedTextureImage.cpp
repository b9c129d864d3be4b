#include "texture/Es2CompressedTextureImage.h"

#include <GLES2/gl2.h>

#include <cinttypes>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "platform/BufferAccess.h"
#include "platform/WriteOnce.h"
#include "texture/KtxImage.h"
#include "texture/TextureImage.h"

namespace {

constexpr const char* kTag = "Es2CompressedTextureImage";

// Buffer.remaining() counts elements; the typed classes say how many bytes an element is.
struct ElementClass {
    const char* name;
    int bytes;
};

constexpr ElementClass kElementClasses[] = {
    {"java/nio/ByteBuffer", 1},   {"java/nio/CharBuffer", 2},  {"java/nio/ShortBuffer", 2},
    {"java/nio/IntBuffer", 4},    {"java/nio/FloatBuffer", 4}, {"java/nio/LongBuffer", 8},
    {"java/nio/DoubleBuffer", 8},
};
constexpr int kElementClassCount = sizeof(kElementClasses) / sizeof(kElementClasses[0]);

// Looked up once; the global references keep the classes loaded and so the method ID valid.
struct BufferClasses {
    jmethodID remaining = nullptr;
    jclass elements[kElementClassCount] = {};
};

platform::WriteOnce<BufferClasses> sBufferClasses;

bool lookUpBufferClasses(JNIEnv* env, BufferClasses& found) {
    for (int i = 0; i < kElementClassCount; ++i) {
        jclass element = env->FindClass(kElementClasses[i].name);
        if (element == nullptr) {
            for (jclass made : found.elements) {
                if (made != nullptr) env->DeleteGlobalRef(made);
            }
            return false;
        }
        found.elements[i] = static_cast<jclass>(env->NewGlobalRef(element));
        env->DeleteLocalRef(element);
    }
    jclass buffer = env->FindClass("java/nio/Buffer");
    if (buffer != nullptr) {
        found.remaining = env->GetMethodID(buffer, "remaining", "()I");
        env->DeleteLocalRef(buffer);
    }
    if (found.remaining == nullptr) {
        for (jclass made : found.elements) env->DeleteGlobalRef(made);
        return false;
    }
    return true;
}

const BufferClasses* bufferClasses(JNIEnv* env) {
    return sBufferClasses.get(
        [env](BufferClasses& found) { return lookUpBufferClasses(env, found); });
}

// Bytes from the buffer's position to its limit; -1 when they cannot be told.
int64_t remainingBytes(JNIEnv* env, jobject buffer) {
    const BufferClasses* classes = bufferClasses(env);
    if (classes == nullptr) return -1;
    for (int i = 0; i < kElementClassCount; ++i) {
        if (!env->IsInstanceOf(buffer, classes->elements[i])) continue;
        const jint remaining = env->CallIntMethod(buffer, classes->remaining);
        if (env->ExceptionCheck()) return -1;
        return static_cast<int64_t>(remaining) * kElementClasses[i].bytes;
    }
    return -1;
}

// The bytes of a buffer from its position: a direct buffer's own address, or its managed array
// pinned. While an array is pinned no JNI call may run (the GL error checks may throw).
struct PinnedBuffer {
    const unsigned char* bytes = nullptr;
    jobject array = nullptr;
    void* base = nullptr;
};

bool pinBuffer(JNIEnv* env, jobject data, PinnedBuffer& pinned) {
    const jlong address = platform::getBasePointer(env, data);
    if (address != 0) {
        pinned.bytes = reinterpret_cast<const unsigned char*>(static_cast<intptr_t>(address));
        return true;
    }
    jobject array = platform::getBaseArray(env, data);
    const jint offset = array != nullptr ? platform::getBaseArrayOffset(env, data) : 0;
    if (array == nullptr || env->ExceptionCheck()) {
        loge_impl(kTag, "bindImage: the buffer's memory cannot be reached, nothing uploaded");
        if (array != nullptr) env->DeleteLocalRef(array);
        return false;
    }
    void* base = env->GetPrimitiveArrayCritical(static_cast<jarray>(array), nullptr);
    if (base == nullptr) {
        loge_impl(kTag, "bindImage: the buffer's array cannot be pinned, nothing uploaded");
        env->DeleteLocalRef(array);
        return false;
    }
    pinned = {static_cast<const unsigned char*>(base) + offset, array, base};
    return true;
}

// A heap buffer's array is released without copying back: GL only read it.
void unpinBuffer(JNIEnv* env, PinnedBuffer& pinned) {
    if (pinned.array == nullptr) return;
    env->ReleasePrimitiveArrayCritical(static_cast<jarray>(pinned.array), pinned.base, JNI_ABORT);
    env->DeleteLocalRef(pinned.array);
    pinned = PinnedBuffer{};
}

// Levels down to 1x1 make the texture complete for a minifying filter that reads them; with
// fewer (ES 2.0 has no GL_TEXTURE_MAX_LEVEL) such a filter would sample an incomplete texture.
bool completeMipChain(const KtxImage& ktx) {
    const KtxLevel& last = ktx.level(ktx.levelCount() - 1);
    return ktx.levelCount() > 1 && last.width == 1 && last.height == 1;
}

}  // namespace

bool bindCompressedBuffer(JNIEnv* env, TextureImage& image, jobject data, int imageSize, int width,
                          int height, unsigned int internalFormat) {
    if (!image.isLive()) {
        loge_impl(kTag, "bindImage called when not live!");
        return false;
    }
    if (data == nullptr) {
        loge_impl(kTag, "bindImage without a data buffer, nothing uploaded");
        return false;
    }
    const int64_t available = remainingBytes(env, data);
    if (available < 0) {
        loge_impl(kTag, "bindImage: the size of the data buffer cannot be read, nothing uploaded");
        return false;
    }
    // GL trusts imageSize: bytes it reads beyond the buffer's limit are someone else's.
    if (imageSize < 0 || imageSize > available) {
        loge_impl(kTag,
                  "bindImage: imageSize %d but the buffer holds %" PRId64
                  " bytes from its position, nothing uploaded",
                  imageSize, available);
        return false;
    }
    PinnedBuffer pinned;
    if (!pinBuffer(env, data, pinned)) return false;
    // Not TextureImage::bindCompressedImage: its error check may throw, and no JNI call may run
    // while the array is held critical. The check follows the release, under the same label.
    glBindTexture(GL_TEXTURE_2D, image.getTextureId());
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, imageSize,
                           pinned.bytes);
    unpinBuffer(env, pinned);
    image.markImageDefined();
    glErrorCheck("TextureImage.bindCompressedImage()");
    return true;
}

void uploadKtxLevels(TextureImage& image, const KtxImage& ktx, KtxUpload& upload) {
    glBindTexture(GL_TEXTURE_2D, image.getTextureId());
    for (int i = 0; i < ktx.levelCount(); ++i) {
        const KtxLevel& level = ktx.level(i);
        glCompressedTexImage2D(GL_TEXTURE_2D, i, ktx.internalFormat(), GLsizei(level.width),
                               GLsizei(level.height), 0, GLsizei(level.size), level.data);
    }
    upload.width = int(ktx.width());
    upload.height = int(ktx.height());
    upload.levels = ktx.levelCount();
    upload.minFilter = completeMipChain(ktx) ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
}

bool bindKtxBuffer(JNIEnv* env, TextureImage& image, jobject data, KtxUpload& upload) {
    upload = KtxUpload{};
    if (!image.isLive()) {
        loge_impl(kTag, "bindKtx called when not live!");
        return false;
    }
    if (data == nullptr) {
        loge_impl(kTag, "bindKtx without a data buffer, nothing uploaded");
        return false;
    }
    const int64_t available = remainingBytes(env, data);
    if (available < 0) {
        loge_impl(kTag, "bindKtx: the size of the data buffer cannot be read, nothing uploaded");
        return false;
    }
    PinnedBuffer pinned;
    if (!pinBuffer(env, data, pinned)) return false;
    KtxImage ktx;
    const bool readable = ktx.read(pinned.bytes, size_t(available));
    if (readable) {
        uploadKtxLevels(image, ktx, upload);
        image.markImageDefined();
    }
    unpinBuffer(env, pinned);
    if (!readable) {
        loge_impl(kTag, "bindKtx: %s, nothing uploaded", ktx.failureReason());
        return false;
    }
    glErrorCheck("TextureImage.bindCompressedImage()");
    return true;
}
