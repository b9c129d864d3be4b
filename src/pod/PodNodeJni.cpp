// PodNode natives: the handle is the PodNode part of a wrapper (getPodNodePtr of PodShape,
// PodGroup, PodLight or PodCamera), not the renderer node.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "bridge/JniBoundary.h"
#include "pod/PodLoaderStrings.h"
#include "pod/PodNode.h"

// The Java runtime finds natives by this exact symbol pattern of package, class and method, so
// moving or renaming the Java class means changing the prefix here.
#define POD_NODE_JNI(name) Java_com_veltrano_lumenx_utils_podloader_PodNode_##name

extern "C" {

JNIEXPORT jstring JNICALL POD_NODE_JNI(getNameImpl)(JNIEnv* env, jobject, jlong handle) {
    // The name is null when the model file gives none, and it is passed on like that.
    return wrapJni(
        env, [&] { return newStringFromModel(env, fromHandle<PodNode>(handle)->getNodeName()); });
}

JNIEXPORT jint JNICALL POD_NODE_JNI(getPodIdImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<PodNode>(handle)->getPodId();
}

JNIEXPORT jint JNICALL POD_NODE_JNI(getParentIdImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<PodNode>(handle)->getParentId();
}

JNIEXPORT jboolean JNICALL POD_NODE_JNI(hasAnimationImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<PodNode>(handle)->hasAnimation() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL POD_NODE_JNI(setFrameImpl)(JNIEnv*, jobject, jlong handle, jfloat frame) {
    // Poses this node through its modifier; PodNode's version leaves the model's own current frame
    // alone. A negative frame means the model's current one.
    fromHandle<PodNode>(handle)->setFrame(frame);
}

JNIEXPORT jint JNICALL POD_NODE_JNI(getNumFramesImpl)(JNIEnv*, jobject, jlong handle) {
    // The count belongs to the whole model, so nodes of one scene report the same number.
    return fromHandle<PodNode>(handle)->getNumFrames();
}

JNIEXPORT void JNICALL POD_NODE_JNI(getLocalTransformImpl)(JNIEnv* env, jobject, jlong handle,
                                                           jfloat frame, jfloatArray translation,
                                                           jfloatArray rotation,
                                                           jfloatArray scale) {
    Transform3D t = Transform3D::neutral();
    // Evaluates into a local, so PodNode's stored transform and modifier keep their pose. Java
    // receives 3 translation, 9 rotation and 3 scale values.
    fromHandle<PodNode>(handle)->getTransform3D(t, frame);
    writeFloats(env, translation, 3, t.translation);
    writeFloats(env, rotation, 9, t.rotation);
    writeFloats(env, scale, 3, t.scale);
}

}  // extern "C"
