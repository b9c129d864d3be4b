#include "texture/Es2BitmapZeroCopyTextureImage.h"

#include "bridge/Log.h"
#include "platform/TextureMem.h"
#include "texture/TextureImage.h"

void bindZeroCopyImage(TextureImage& texture, TextureMem& memory) {
    // A null image is GL_INVALID_VALUE at best; at worst a driver takes it for an address.
    if (!memory.isValid()) {
        loge_impl("Es2BitmapZeroCopyTextureImage",
                  "bindImage: the shared memory could not be made, nothing bound");
        return;
    }
    texture.bindEglImage(memory.getNativeBuffer());
}
