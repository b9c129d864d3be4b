/*
 * Copies an Android bitmap's pixels into a live texture image. Liveness, the bitmap's info and the
 * byte count GL would read are checked before the pixels are locked, so those early returns have
 * nothing to release. The size check queries GL state, so a context must be current on the calling
 * thread.
 */
#include "texture/Es2BitmapTextureImage.h"

#include <GLES2/gl2.h>

#include <cinttypes>

#include "bridge/Log.h"
#include "platform/AndroidBitmap.h"
#include "texture/PixelTransfer.h"
#include "texture/TextureImage.h"

namespace {

constexpr const char* kTag = "Es2BitmapTextureImage";

// GL trusts the pointer: rows it reads beyond the bitmap's memory would be someone else's.
bool fitsInBitmap(const platform::AndroidBitmapInfo& info, unsigned int format, unsigned int type) {
    const int pixelBytes = bytesPerPixel(format, type);
    if (pixelBytes == 0) {
        loge_impl(kTag, "bindImage: unsupported format 0x%X with type 0x%X, nothing uploaded",
                  format, type);
        return false;
    }
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Row padding counts: three 2-byte pixels fill 6 bytes, but at alignment 4 GL starts the next
    // row at byte 8.
    const uint64_t needed = pixelRectangleBytes(info.width, info.height, pixelBytes, alignment);
    // Widened before multiplying: 65536 rows of 65536 bytes would wrap to 0 in 32 bits.
    const uint64_t held = uint64_t{info.height} * info.stride;
    if (needed > held) {
        loge_impl(kTag,
                  "bindImage: %ux%u bitmap holds %" PRIu64
                  " bytes, format 0x%X type 0x%X "
                  "reads %" PRIu64 " at unpack alignment %d, nothing uploaded",
                  info.width, info.height, held, format, type, needed, alignment);
        return false;
    }
    return true;
}

}  // namespace

bool bindBitmapImage(JNIEnv* env, TextureImage& image, jobject bitmap, unsigned int format,
                     unsigned int type) {
    if (!image.isLive()) {
        loge_impl(kTag, "bindImage called when not live!");
        return false;
    }
    platform::AndroidBitmapInfo info{};
    const int infoResult = platform::AndroidBitmap_getInfo(env, bitmap, &info);
    if (infoResult < 0) {
        loge_impl(kTag, "AndroidBitmap_getInfo() failed ! error=%d", infoResult);
        return false;
    }
    if (!fitsInBitmap(info, format, type)) return false;
    void* pixels = nullptr;
    if (platform::AndroidBitmap_lockPixels(env, bitmap, &pixels) < 0) return false;
    // The format goes in twice because ES 2.0 requires the internal format to equal the pixel
    // format.
    image.bindImage(format, static_cast<int>(info.width), static_cast<int>(info.height), format,
                    type, pixels);
    // glTexImage2D has copied the pixels by the time it returns, so the lock can end here.
    platform::AndroidBitmap_unlockPixels(env, bitmap);
    return true;
}
