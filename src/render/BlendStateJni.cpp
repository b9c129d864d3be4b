// Es2BlendState natives.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "render/BlendState.h"

// The JVM looks these functions up by exported name, so package, class and method must match the
// Java side exactly.
#define BLEND_STATE_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2BlendState_##name

extern "C" {

JNIEXPORT jlong JNICALL BLEND_STATE_JNI(initNative)(JNIEnv* env, jobject) {
    // The allocation can throw, and a C++ exception must not unwind into Java, hence wrapJni; the
    // setters below only store numbers.
    return wrapJni(env, [&] { return toHandle(new BlendState()); });
}

JNIEXPORT void JNICALL BLEND_STATE_JNI(setBlendFuncImpl)(JNIEnv*, jobject, jlong handle,
                                                         jint sourceRgb, jint destinationRgb,
                                                         jint sourceAlpha, jint destinationAlpha) {
    // GL enums are small positive values, so jint converts to unsigned unchanged: 770 stays 770.
    fromHandle<BlendState>(handle)->setBlendFunc(sourceRgb, destinationRgb, sourceAlpha,
                                                 destinationAlpha);
}

JNIEXPORT void JNICALL BLEND_STATE_JNI(setBlendOpImpl)(JNIEnv*, jobject, jlong handle,
                                                       jint rgbEquation, jint alphaEquation) {
    fromHandle<BlendState>(handle)->setBlendOp(rgbEquation, alphaEquation);
}

}  // extern "C"
