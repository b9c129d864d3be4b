// Es2BitmapTextureImage natives: the native object is a plain TextureImage.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "texture/Es2BitmapTextureImage.h"
#include "texture/TextureImage.h"

#define BITMAP_IMAGE_JNI(name) \
    Java_com_veltrano_lumenx_android_renderer_Es2BitmapTextureImage_##name

extern "C" {

JNIEXPORT jlong JNICALL BITMAP_IMAGE_JNI(initNative)(JNIEnv* env, jobject) {
    return wrapJni(env, [&] { return toHandle(new TextureImage()); });
}

// Unlike the states' switch, any non-zero value means live here.
JNIEXPORT void JNICALL BITMAP_IMAGE_JNI(setLiveImpl)(JNIEnv*, jobject, jlong handle,
                                                     jboolean live) {
    fromHandle<TextureImage>(handle)->setLive(live != JNI_FALSE);
}

// The texture name is not deleted: the managed side makes the image non-live first.
JNIEXPORT void JNICALL BITMAP_IMAGE_JNI(destroyImpl)(JNIEnv*, jobject, jlong handle) {
    destroyHandle<TextureImage>(handle);
}

JNIEXPORT void JNICALL BITMAP_IMAGE_JNI(bindImageImpl)(JNIEnv* env, jobject, jlong handle,
                                                       jobject bitmap, jint format, jint type) {
    bindBitmapImage(env, *fromHandle<TextureImage>(handle), bitmap, format, type);
}

}  // extern "C"
