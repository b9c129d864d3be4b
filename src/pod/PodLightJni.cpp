// PodLight natives: the handle is the light's (Light) handle from PodLoader.getLightNodeImpl.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "pod/PodLight.h"

// The exported name spells out the Java package and class, so it must follow them when either is
// renamed.
#define POD_LIGHT_JNI(name) Java_com_veltrano_lumenx_utils_podloader_PodLight_##name

extern "C" {

JNIEXPORT jlong JNICALL POD_LIGHT_JNI(getPodNodePtr)(JNIEnv*, jobject, jlong handle) {
    // The handle was made from a Light pointer, so reading it as a PodLight relies on Light
    // staying the first base.
    PodLight* light = fromHandle<PodLight>(handle);
    // PodNode is the second base, so the cast shifts the address and this result must be read back
    // only as a PodNode.
    return light != nullptr ? toHandle(static_cast<PodNode*>(light)) : 0;
}

JNIEXPORT void JNICALL POD_LIGHT_JNI(getLightDataImpl)(JNIEnv* env, jobject, jlong handle,
                                                       jfloatArray out) {
    float values[6];
    fromHandle<PodLight>(handle)->getLightData(values);
    writeFloats(env, out, 6, values);
}

JNIEXPORT jint JNICALL POD_LIGHT_JNI(getTargetIdImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<PodLight>(handle)->getTargetId();
}

}  // extern "C"
