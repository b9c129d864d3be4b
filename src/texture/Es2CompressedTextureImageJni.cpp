// Es2CompressedTextureImage natives: the native object is a plain TextureImage. The buffer
// access the uploads use is the platform layer's (platform/BufferAccess.h), which looks its
// classes up once on first use and keeps them: initNative has nothing to look up, and no
// class reference is taken per image or replaced by a later one.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "bridge/JniBoundary.h"
#include "texture/Es2CompressedTextureImage.h"
#include "texture/TextureImage.h"

#define COMPRESSED_JNI(name) \
    Java_com_veltrano_lumenx_android_renderer_Es2CompressedTextureImage_##name

extern "C" {

JNIEXPORT jlong JNICALL COMPRESSED_JNI(initNative)(JNIEnv* env, jobject) {
    return wrapJni(env, [&] { return toHandle(new TextureImage()); });
}

// Any non-zero value means live here, as for every texture image.
JNIEXPORT void JNICALL COMPRESSED_JNI(setLiveImpl)(JNIEnv*, jobject, jlong handle, jboolean live) {
    fromHandle<TextureImage>(handle)->setLive(live != JNI_FALSE);
}

JNIEXPORT void JNICALL COMPRESSED_JNI(bindImageImpl)(JNIEnv* env, jobject, jlong handle,
                                                     jobject data, jint imageSize, jint width,
                                                     jint height, jint internalFormat) {
    bindCompressedBuffer(env, *fromHandle<TextureImage>(handle), data, imageSize, width, height,
                         static_cast<unsigned int>(internalFormat));
}

// info receives width, height, levels uploaded and the minifying filter that suits them.
JNIEXPORT jboolean JNICALL COMPRESSED_JNI(bindKtxImpl)(JNIEnv* env, jobject, jlong handle,
                                                       jobject data, jintArray info) {
    if (!checkArray(env, info, 4)) return JNI_FALSE;
    KtxUpload upload;
    if (!bindKtxBuffer(env, *fromHandle<TextureImage>(handle), data, upload)) return JNI_FALSE;
    const jint values[4] = {upload.width, upload.height, upload.levels, upload.minFilter};
    return writeInts(env, info, 4, values) ? JNI_TRUE : JNI_FALSE;
}

// The texture name is not deleted: the managed side makes the image non-live first.
JNIEXPORT void JNICALL COMPRESSED_JNI(destroyImpl)(JNIEnv*, jobject, jlong handle) {
    destroyHandle<TextureImage>(handle);
}

}  // extern "C"
