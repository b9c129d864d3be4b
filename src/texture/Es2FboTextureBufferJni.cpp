// Es2FboTextureBuffer natives. The buffer's handle names the Es2FboTextureBuffer; its texture's
// handle (initTextureNative) names the TextureImage inside it, which lives and dies with the
// buffer and is what a Texture2DState takes.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "texture/Es2FboRenderTarget.h"
#include "texture/Es2FboTextureBuffer.h"

#define FBO_TEXTURE_JNI(name) Java_com_veltrano_lumenx_android_renderer_Es2FboTextureBuffer_##name

extern "C" {

JNIEXPORT jlong JNICALL FBO_TEXTURE_JNI(initNative)(JNIEnv* env, jobject) {
    return wrapJni(env, [&] { return toHandle(new Es2FboTextureBuffer()); });
}

JNIEXPORT jlong JNICALL FBO_TEXTURE_JNI(initTextureNative)(JNIEnv*, jobject, jlong handle) {
    if (handle == 0) return 0;
    return toHandle(fromHandle<Es2FboTextureBuffer>(handle)->getTexture());
}

// Any non-zero value means live here, as for the texture images.
JNIEXPORT void JNICALL FBO_TEXTURE_JNI(setLive)(JNIEnv* env, jobject, jlong handle, jboolean live) {
    wrapJni(env, [&] { fromHandle<Es2FboTextureBuffer>(handle)->setLive(live != JNI_FALSE); });
}

JNIEXPORT void JNICALL FBO_TEXTURE_JNI(setBufferOnTargetImpl)(JNIEnv* env, jobject, jlong handle,
                                                              jlong target) {
    if (refusedNullHandle(target, "Es2FboTextureBuffer", "setBufferOnTargetImpl", "target")) {
        return;
    }
    wrapJni(env, [&] {
        fboTargetFromHandle(target)->setBuffer(fromHandle<Es2FboTextureBuffer>(handle));
    });
}

JNIEXPORT void JNICALL FBO_TEXTURE_JNI(destroyImpl)(JNIEnv*, jobject, jlong handle) {
    destroyHandle<Es2FboTextureBuffer>(handle);
}

}  // extern "C"
