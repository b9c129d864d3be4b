// Es2RenderState natives.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "render/RenderState.h"

// JNI's default lookup finds a native by this mangled name, so the prefix has to match the package
// and class of the Java peer.
#define RENDER_STATE_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderState_##name

extern "C" {

JNIEXPORT jlong JNICALL RENDER_STATE_JNI(initNative)(JNIEnv* env, jobject) {
    return wrapJni(env, [&] { return toHandle(new RenderState()); });
}

JNIEXPORT void JNICALL RENDER_STATE_JNI(setDepthTestImpl)(JNIEnv*, jobject, jlong handle,
                                                          jboolean enabled, jint function) {
    // GL constants are positive as jint, so the conversion to unsigned keeps their value:
    // GL_LEQUAL stays 0x0203.
    fromHandle<RenderState>(handle)->setDepthTest(enabled, function);
}

JNIEXPORT void JNICALL RENDER_STATE_JNI(setCullFaceImpl)(JNIEnv*, jobject, jlong handle,
                                                         jboolean enabled, jint mode) {
    fromHandle<RenderState>(handle)->setCullFace(enabled, mode);
}

JNIEXPORT void JNICALL RENDER_STATE_JNI(setColorMaskImpl)(JNIEnv*, jobject, jlong handle,
                                                          jboolean red, jboolean green,
                                                          jboolean blue, jboolean alpha) {
    fromHandle<RenderState>(handle)->setColorMask(red, green, blue, alpha);
}

// The parallax-transparency sort adds the offset to the camera distance and draws the farthest
// first: a shape at 10 with offset 5 counts as 15 and is drawn before one at 12.
JNIEXPORT void JNICALL RENDER_STATE_JNI(setRenderOffsetImpl)(JNIEnv*, jobject, jlong handle,
                                                             jfloat offset) {
    fromHandle<RenderState>(handle)->setRenderOffset(offset);
}

}  // extern "C"
