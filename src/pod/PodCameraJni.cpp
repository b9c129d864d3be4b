// PodCamera natives: the handle is the camera's (Camera) handle from PodLoader.getCameraNodeImpl.
#include <jni.h>

#include "bridge/Handle.h"
#include "pod/PodCamera.h"

// Java binds natives by this exact symbol pattern, so the prefix must match the Java package and
// class.
#define POD_CAMERA_JNI(name) Java_com_veltrano_lumenx_utils_podloader_PodCamera_##name

extern "C" {

JNIEXPORT jlong JNICALL POD_CAMERA_JNI(getPodNodePtr)(JNIEnv*, jobject, jlong handle) {
    PodCamera* camera = fromHandle<PodCamera>(handle);
    // The cast must precede the conversion to a number: PodNode is the second base, so its address
    // inside the object can differ from the camera's.
    return camera != nullptr ? toHandle(static_cast<PodNode*>(camera)) : 0;
}

JNIEXPORT jfloat JNICALL POD_CAMERA_JNI(getFieldOfViewImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<PodCamera>(handle)->getFieldOfViewDegrees();
}

JNIEXPORT jfloat JNICALL POD_CAMERA_JNI(getNearPlaneImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<PodCamera>(handle)->getNearPlane();
}

JNIEXPORT jfloat JNICALL POD_CAMERA_JNI(getFarPlaneImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<PodCamera>(handle)->getFarPlane();
}

}  // extern "C"
