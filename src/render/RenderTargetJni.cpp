// Es2RenderTarget natives: they apply to any target handle, on-screen or framebuffer.
#include <jni.h>

#include "bridge/Handle.h"
#include "render/RenderTarget.h"

// Builds the symbol the JVM resolves a native method by, so setAmbientColorImpl must keep the
// package, class and method names of the Java side.
#define RENDER_TARGET_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderTarget_##name

extern "C" {

JNIEXPORT void JNICALL RENDER_TARGET_JNI(setBackgroundColorImpl)(JNIEnv*, jobject, jlong handle,
                                                                 jfloat r, jfloat g, jfloat b,
                                                                 jfloat a) {
    // The setter is not virtual: each kind of target stores the colour the same way.
    fromHandle<RenderTarget>(handle)->setClearColor(r, g, b, a);
}

JNIEXPORT void JNICALL RENDER_TARGET_JNI(setAmbientColorImpl)(JNIEnv*, jobject, jlong handle,
                                                              jfloat r, jfloat g, jfloat b) {
    fromHandle<RenderTarget>(handle)->setAmbientColor(r, g, b);
}

}  // extern "C"
