#include "texture/Es2BitmapTextureImage.h"

#include <GLES2/gl2.h>

#include <cinttypes>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "platform/AndroidBitmap.h"
#include "texture/PixelTransfer.h"
#include "texture/TextureImage.h"

namespace {

constexpr const char* kTag = "Es2BitmapTextureImage";
constexpr const char* kRefusalLabel = "Es2BitmapTextureImage.bindImage()";

// The library's own refusals reach the app the way GL's do: a GLException, unless profiling
// turned exceptions off.
void raiseRefusal(const char* reason) {
    if (!mEnableProfiler) throwGLException(kRefusalLabel, reason);
}

// GL trusts the pointer: rows it reads beyond the bitmap's memory would be someone else's.
bool fitsInBitmap(const platform::AndroidBitmapInfo& info, int pixelBytes, unsigned int format,
                  unsigned int type) {
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    const uint64_t needed = pixelRectangleBytes(info.width, info.height, pixelBytes, alignment);
    const uint64_t held = uint64_t{info.height} * info.stride;
    if (needed <= held) return true;
    loge_impl(kTag,
              "bindImage: %ux%u bitmap holds %" PRIu64
              " bytes, format 0x%X type 0x%X "
              "reads %" PRIu64 " at unpack alignment %d, nothing uploaded",
              info.width, info.height, held, format, type, needed, alignment);
    raiseRefusal("bitmap holds fewer bytes than GL would read");
    return false;
}

// GL judges a pair the library cannot size, as it judges every upload, but is not shown the
// bitmap's memory: nobody could say how much of it GL would read. A pair GL refuses is then
// refused by GL's own check; one it takes (an extension's) gets storage without pixels and is
// refused here.
void uploadUnsizedPair(TextureImage& image, const platform::AndroidBitmapInfo& info,
                       unsigned int format, unsigned int type) {
    if (!image.bindImage(format, static_cast<int>(info.width), static_cast<int>(info.height),
                         format, type, nullptr)) {
        return;
    }
    loge_impl(kTag,
              "bindImage: format 0x%X with type 0x%X has a pixel size unknown here, nothing "
              "uploaded",
              format, type);
    raiseRefusal("pixel size of the format and type unknown");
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
    const int pixelBytes = bytesPerPixel(format, type);
    if (pixelBytes == 0) {
        uploadUnsizedPair(image, info, format, type);
        return false;
    }
    if (!fitsInBitmap(info, pixelBytes, format, type)) return false;
    void* pixels = nullptr;
    if (platform::AndroidBitmap_lockPixels(env, bitmap, &pixels) < 0) return false;
    const bool taken = image.bindImage(format, static_cast<int>(info.width),
                                       static_cast<int>(info.height), format, type, pixels);
    platform::AndroidBitmap_unlockPixels(env, bitmap);
    return taken;
}
