// Es2MaterialState natives. Going live and destruction are Es2State's.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "shading/MaterialState.h"

// Builds the symbol the JVM looks up: setAlphaImpl gets the Es2MaterialState prefix, so both names
// must match the managed declaration.
#define MATERIAL_STATE_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2MaterialState_##name

extern "C" {

JNIEXPORT jlong JNICALL MATERIAL_STATE_JNI(initNative)(JNIEnv* env, jobject) {
    return wrapJni(env, [&] { return toHandle(new MaterialState()); });
}

JNIEXPORT void JNICALL MATERIAL_STATE_JNI(setAmbientColorImpl)(JNIEnv*, jobject, jlong handle,
                                                               jfloat r, jfloat g, jfloat b) {
    fromHandle<MaterialState>(handle)->setAmbientColor(r, g, b);
}

JNIEXPORT void JNICALL MATERIAL_STATE_JNI(setDiffuseColorImpl)(JNIEnv*, jobject, jlong handle,
                                                               jfloat r, jfloat g, jfloat b) {
    // Only three components are set. The fourth one sent beside them comes from setAlphaImpl, so
    // changing the colour leaves the opacity as it was.
    fromHandle<MaterialState>(handle)->setDiffuseColor(r, g, b);
}

JNIEXPORT void JNICALL MATERIAL_STATE_JNI(setSpecularColorImpl)(JNIEnv*, jobject, jlong handle,
                                                                jfloat r, jfloat g, jfloat b) {
    fromHandle<MaterialState>(handle)->setSpecularColor(r, g, b);
}

JNIEXPORT void JNICALL MATERIAL_STATE_JNI(setShininessImpl)(JNIEnv*, jobject, jlong handle,
                                                            jfloat value) {
    // This is the surface's exponent. A light keeps one of its own, set through setSpecCoefImpl,
    // and neither call affects the other.
    fromHandle<MaterialState>(handle)->setShininess(value);
}

JNIEXPORT void JNICALL MATERIAL_STATE_JNI(setAlphaImpl)(JNIEnv*, jobject, jlong handle,
                                                        jfloat value) {
    // The value is stored without clamping: 1.5 comes back from getAlpha as 1.5.
    fromHandle<MaterialState>(handle)->setAlpha(value);
}

}  // extern "C"
