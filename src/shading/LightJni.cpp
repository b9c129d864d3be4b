// Es2Light natives; the node methods of a light (parent, children, id, visibility, local
// transform) are Es2Node's.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "bridge/JniBoundary.h"
#include "math/Matrix4x4.h"
#include "shading/Light.h"

// The JVM looks a native up by this symbol, so a change to the managed class, its package or a
// method name has to be made here as well.
#define LIGHT_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_##name

extern "C" {

JNIEXPORT jlong JNICALL LIGHT_JNI(initNative)(JNIEnv* env, jobject) {
    // The light starts with its constructor's defaults, so getAttenuationImpl and getFalloffImpl
    // return false for it until their setters have run.
    return wrapJni(env, [&] { return toHandle(new Light()); });
}

JNIEXPORT void JNICALL LIGHT_JNI(destroyImpl)(JNIEnv*, jobject, jlong handle) {
    destroyHandle<Light>(handle);
}

JNIEXPORT void JNICALL LIGHT_JNI(setTypeImpl)(JNIEnv*, jobject, jlong handle, jint type) {
    // LightType has a fixed 32-bit underlying type, so the cast keeps any value as it came. A 7 or
    // a -1 reaches setLightType unchanged and is refused there, and getTypeImpl goes on returning
    // the earlier type.
    fromHandle<Light>(handle)->setLightType(static_cast<LightType>(type));
}

JNIEXPORT jlong JNICALL LIGHT_JNI(getTypeImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<Light>(handle)->getLightType();
}

JNIEXPORT void JNICALL LIGHT_JNI(setDirectionImpl)(JNIEnv*, jobject, jlong handle, jfloat x,
                                                   jfloat y, jfloat z) {
    // Only the local direction changes here. The world direction follows at the next world matrix,
    // so a light that is turned this way needs one before the change shows.
    fromHandle<Light>(handle)->setLocalDirection(x, y, z);
}

JNIEXPORT void JNICALL LIGHT_JNI(getDirectionImpl)(JNIEnv* env, jobject, jlong handle,
                                                   jfloatArray out) {
    // This is the local direction, so the caller gets back what setDirectionImpl stored, however
    // the node is rotated. The components are copied into an array because writeFloats takes a
    // pointer to consecutive floats.
    const vector3 direction = fromHandle<Light>(handle)->getLocalDirection();
    const float values[3] = {direction.x, direction.y, direction.z};
    writeFloats(env, out, 3, values);
}

JNIEXPORT void JNICALL LIGHT_JNI(setColorImpl)(JNIEnv*, jobject, jlong handle, jfloat r, jfloat g,
                                               jfloat b) {
    fromHandle<Light>(handle)->setColor(r, g, b);
}

JNIEXPORT void JNICALL LIGHT_JNI(getColorImpl)(JNIEnv* env, jobject, jlong handle,
                                               jfloatArray out) {
    writeFloats(env, out, 3, fromHandle<Light>(handle)->getColor());
}

JNIEXPORT void JNICALL LIGHT_JNI(setAmbientColorImpl)(JNIEnv*, jobject, jlong handle, jfloat r,
                                                      jfloat g, jfloat b) {
    fromHandle<Light>(handle)->setAmbientColor(r, g, b);
}

JNIEXPORT jboolean JNICALL LIGHT_JNI(getAmbientColorImpl)(JNIEnv* env, jobject, jlong handle,
                                                          jfloatArray out) {
    writeFloats(env, out, 3, fromHandle<Light>(handle)->getAmbientColor());
    // The ambient colour has a value from construction, (1, 1, 1), so there is no unset case to
    // report as there is for attenuation and falloff.
    return JNI_TRUE;
}

JNIEXPORT void JNICALL LIGHT_JNI(setAttenuationImpl)(JNIEnv*, jobject, jlong handle,
                                                     jfloat constant, jfloat linear,
                                                     jfloat quadratic) {
    // Even (0, 0, 0) counts as set: from here on getAttenuationImpl returns true, and no setter
    // takes the light back to having no attenuation.
    fromHandle<Light>(handle)->setAttenuation(constant, linear, quadratic);
}

JNIEXPORT jboolean JNICALL LIGHT_JNI(getAttenuationImpl)(JNIEnv* env, jobject, jlong handle,
                                                         jfloatArray out) {
    // The array is checked before the light is asked, so an unsuitable array is treated the same
    // whether or not attenuation was ever set.
    if (!checkArray(env, out, 3)) return JNI_FALSE;
    const float* attenuation = fromHandle<Light>(handle)->getAttenuation();
    // False with the array untouched means the setter was never called, which differs from stored
    // terms that are all 0.
    if (attenuation == nullptr) return JNI_FALSE;
    writeFloats(env, out, 3, attenuation);
    return JNI_TRUE;
}

JNIEXPORT void JNICALL LIGHT_JNI(setFalloffImpl)(JNIEnv*, jobject, jlong handle, jfloat angle,
                                                 jfloat exponent) {
    // The angle passes through unconverted, so the managed side has to supply radians.
    fromHandle<Light>(handle)->setFalloff(angle, exponent);
}

JNIEXPORT jboolean JNICALL LIGHT_JNI(getFalloffImpl)(JNIEnv* env, jobject, jlong handle,
                                                     jfloatArray out) {
    // Two floats suffice: the angle goes to element 0 and the exponent to element 1.
    if (!checkArray(env, out, 2)) return JNI_FALSE;
    const float* falloff = fromHandle<Light>(handle)->getFalloff();
    if (falloff == nullptr) return JNI_FALSE;
    writeFloats(env, out, 2, falloff);
    return JNI_TRUE;
}

JNIEXPORT void JNICALL LIGHT_JNI(setSpecCoefImpl)(JNIEnv*, jobject, jlong handle, jfloat value) {
    fromHandle<Light>(handle)->setSpecCoef(value);
}

JNIEXPORT jfloat JNICALL LIGHT_JNI(getSpecCoefImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<Light>(handle)->getSpecCoef();
}

// A short array leaves the exception pending and the light as it was.
JNIEXPORT void JNICALL LIGHT_JNI(setWorldTransformImpl)(JNIEnv* env, jobject, jlong handle,
                                                        jfloatArray matrix) {
    matrix4x4 world;
    // The matrix is column-major: elements 12, 13 and 14 hold the translation, which becomes the
    // light's world position.
    if (!readFloats(env, matrix, 16, world.m)) return;
    fromHandle<Light>(handle)->setWorldTransform(world);
}

}  // extern "C"
