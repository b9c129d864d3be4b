// Es2ActivityNativeRenderTarget natives. There is no destroy: the on-screen target lives as long
// as the process. Target handles hold the RenderTarget base address, so that the Es2RenderTarget
// natives and the camera read any kind of target through one conversion.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "render/Es2ActivityNativeRenderTarget.h"

#define ACTIVITY_TARGET_JNI(name) \
    Java_com_veltrano_lumenx_android_renderer_Es2ActivityNativeRenderTarget_##name

extern "C" {

JNIEXPORT jlong JNICALL ACTIVITY_TARGET_JNI(initNative)(JNIEnv* env, jobject) {
    return wrapJni(env, [&] {
        RenderTarget* target = new Es2ActivityNativeRenderTarget();
        return toHandle(target);
    });
}

JNIEXPORT void JNICALL ACTIVITY_TARGET_JNI(setSizeImpl)(JNIEnv*, jobject, jlong handle, jint width,
                                                        jint height) {
    fromHandle<RenderTarget>(handle)->setSize(width, height);
}

}  // extern "C"
