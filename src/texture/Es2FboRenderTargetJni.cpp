// Es2FboRenderTarget natives. The handle holds the RenderTarget base address, as every target's
// does, so the Es2RenderTarget natives and the camera take it too.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "texture/Es2FboRenderTarget.h"

#define FBO_TARGET_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2FboRenderTarget_##name

extern "C" {

JNIEXPORT jlong JNICALL FBO_TARGET_JNI(initNative)(JNIEnv* env, jobject) {
    return wrapJni(env, [&] {
        RenderTarget* target = new Es2FboRenderTarget();
        return toHandle(target);
    });
}

// Live only for the value 1, like the other live switches with that convention.
JNIEXPORT void JNICALL FBO_TARGET_JNI(setLiveImpl)(JNIEnv* env, jobject, jlong handle,
                                                   jboolean live) {
    wrapJni(env, [&] { fboTargetFromHandle(handle)->setLive(live == 1); });
}

JNIEXPORT void JNICALL FBO_TARGET_JNI(setSizeImpl)(JNIEnv* env, jobject, jlong handle, jint width,
                                                   jint height) {
    wrapJni(env, [&] { fboTargetFromHandle(handle)->setSize(width, height); });
}

JNIEXPORT void JNICALL FBO_TARGET_JNI(preDrawImpl)(JNIEnv*, jobject, jlong handle) {
    fboTargetFromHandle(handle)->preDraw();
}

JNIEXPORT void JNICALL FBO_TARGET_JNI(postDrawImpl)(JNIEnv*, jobject, jlong handle) {
    fboTargetFromHandle(handle)->postDraw();
}

}  // extern "C"
