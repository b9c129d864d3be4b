// Es2BitmapZeroCopyTextureImage natives. "mem" handles are TextureMem, "texture" handles plain
// TextureImage; the managed class passes the right one to each method. The texture image has
// no destroy of its own here: it is a plain TextureImage, freed by the texture-image destroy
// native (the managed class calls Es2CompressedTextureImage's).
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "platform/TextureMem.h"
#include "texture/Es2BitmapZeroCopyTextureImage.h"
#include "texture/TextureImage.h"

#define ZERO_COPY_JNI(name) \
    Java_com_veltrano_lumenx_android_renderer_Es2BitmapZeroCopyTextureImage_##name

extern "C" {

JNIEXPORT jlong JNICALL ZERO_COPY_JNI(initNative)(JNIEnv* env, jobject, jint width, jint height,
                                                  jboolean flag) {
    return wrapJni(env, [&] {
        const int format = flag ? TextureMem::FORMAT_RGBX_8888 : TextureMem::FORMAT_RGBA_8888;
        return toHandle(new TextureMem(width, height, format));
    });
}

JNIEXPORT jlong JNICALL ZERO_COPY_JNI(initNativeTextureImage)(JNIEnv* env, jobject) {
    return wrapJni(env, [&] { return toHandle(new TextureImage()); });
}

// Any non-zero value means live here, as for every texture image.
JNIEXPORT void JNICALL ZERO_COPY_JNI(setLiveImpl)(JNIEnv*, jobject, jlong texture, jboolean live) {
    fromHandle<TextureImage>(texture)->setLive(live != JNI_FALSE);
}

JNIEXPORT void JNICALL ZERO_COPY_JNI(bindImageImpl)(JNIEnv*, jobject, jlong mem, jlong texture) {
    bindZeroCopyImage(*fromHandle<TextureImage>(texture), *fromHandle<TextureMem>(mem));
}

JNIEXPORT jobject JNICALL ZERO_COPY_JNI(lockBitmapImpl)(JNIEnv* env, jobject, jlong mem, jint x,
                                                        jint y, jint width, jint height) {
    return fromHandle<TextureMem>(mem)->lockBitmap(env, x, y, width, height);
}

JNIEXPORT void JNICALL ZERO_COPY_JNI(unlockBitmapImpl)(JNIEnv* env, jobject, jlong mem,
                                                       jobject bitmap) {
    fromHandle<TextureMem>(mem)->unlockBitmap(env, bitmap);
}

JNIEXPORT void JNICALL ZERO_COPY_JNI(addFence)(JNIEnv*, jobject, jlong mem) {
    fromHandle<TextureMem>(mem)->addFence();
}

JNIEXPORT void JNICALL ZERO_COPY_JNI(waitForFence)(JNIEnv*, jobject, jlong mem) {
    fromHandle<TextureMem>(mem)->waitForFence();
}

JNIEXPORT void JNICALL ZERO_COPY_JNI(deinitNative)(JNIEnv*, jobject, jlong mem) {
    destroyHandle<TextureMem>(mem);
}

}  // extern "C"
