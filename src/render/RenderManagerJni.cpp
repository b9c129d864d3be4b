// Es2RenderManager natives.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "render/RenderManager.h"

extern "C" {

// The returned handle is what the other natives here turn back into the manager, so they need one
// that came from this call and whose manager still exists.
JNIEXPORT jlong JNICALL Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderManager_initNative(
    JNIEnv* env, jobject peer, jint unused1, jint unused2, jboolean profiling) {
    return wrapJni(
        env, [&] { return toHandle(new RenderManager(env, peer, unused1, unused2, profiling)); });
}

// Call it on the GL thread with the context current, since init() issues GL calls and adopts both.
JNIEXPORT void JNICALL Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderManager_initImpl(
    JNIEnv*, jobject, jlong handle) {
    fromHandle<RenderManager>(handle)->init();
}

JNIEXPORT void JNICALL Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderManager_contextLostImpl(
    JNIEnv*, jclass, jlong handle) {
    fromHandle<RenderManager>(handle)->contextLost();
}

JNIEXPORT void JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderManager_setLeanDrawingImpl(JNIEnv*, jclass,
                                                                                jlong handle,
                                                                                jboolean on) {
    // Comparing with JNI_FALSE makes a true bool of whatever nonzero value arrives.
    fromHandle<RenderManager>(handle)->setLeanDrawing(on != JNI_FALSE);
}

JNIEXPORT void JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderManager_invalidateGlStateImpl(JNIEnv*, jclass,
                                                                                   jlong handle) {
    fromHandle<RenderManager>(handle)->invalidateGlState();
}

}  // extern "C"
