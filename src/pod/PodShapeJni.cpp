// PodShape natives: the handle is the shape's (Shape3D) handle from PodLoader.getShapePtr.
#include <jni.h>

#include "bridge/Handle.h"
#include "pod/PodShape.h"

#define POD_SHAPE_JNI(name) Java_com_veltrano_lumenx_utils_podloader_PodShape_##name

extern "C" {

JNIEXPORT jlong JNICALL POD_SHAPE_JNI(getPodNodePtr)(JNIEnv*, jobject, jlong handle) {
    PodShape* shape = fromHandle<PodShape>(handle);
    // The cast moves the pointer to the PodNode part, which, as the second base, does not start
    // where the shape does. The result must therefore be read back as a PodNode, not as a
    // PodShape. A null shape gives 0.
    return shape != nullptr ? toHandle(static_cast<PodNode*>(shape)) : 0;
}

JNIEXPORT jint JNICALL POD_SHAPE_JNI(getMeshIdImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<PodShape>(handle)->getMeshId();
}

JNIEXPORT jint JNICALL POD_SHAPE_JNI(getMaterialIdImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<PodShape>(handle)->getMaterialId();
}

JNIEXPORT jint JNICALL POD_SHAPE_JNI(getTextureIdImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<PodShape>(handle)->getTextureId();
}

JNIEXPORT jboolean JNICALL POD_SHAPE_JNI(isSkinnedImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<PodShape>(handle)->isSkinned();
}

}  // extern "C"
