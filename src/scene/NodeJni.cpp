// Es2Node natives: convert, forward to Node, convert back.
#include <jni.h>

#include <cstdio>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "bridge/JniBoundary.h"
#include "math/TransformFlags.h"
#include "scene/Modifier.h"
#include "scene/Node.h"

// Lets a managed node object drive a native Node through the jlong handle it holds. initNative
// makes the handle, the other entries turn it back into a Node pointer, and destroyImpl ends it,
// so no call may use the handle afterwards. Transforms cross as flat float arrays: 9 values for a
// rotation, 3 for a translation or scale, 16 for the world matrix. The macro builds the exported
// symbol by which the VM finds each native, so package, class and method names must match the Java
// declarations exactly.
#define NODE_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_##name

extern "C" {

// The returned handle is the only reference to the new Node, so the managed side has to keep it
// until it calls destroyImpl.
JNIEXPORT jlong JNICALL NODE_JNI(initNative)(JNIEnv* env, jobject) {
    return wrapJni(env, [&] { return toHandle(new Node()); });
}

JNIEXPORT void JNICALL NODE_JNI(destroyImpl)(JNIEnv*, jobject, jlong handle) {
    destroyHandle<Node>(handle);
}

JNIEXPORT void JNICALL NODE_JNI(setIdImpl)(JNIEnv*, jobject, jlong handle, jint id) {
    fromHandle<Node>(handle)->setId(id);
}

// Rotation comes first here but second in getLocalTransformImpl; all three arrays have the same
// type, so the compiler cannot catch a swap.
JNIEXPORT void JNICALL NODE_JNI(setLocalTransformImpl)(JNIEnv* env, jobject, jlong handle,
                                                       jfloatArray rotation,
                                                       jfloatArray translation, jfloatArray scale) {
    Transform3D local;
    // The values are gathered in a local copy, and the first read that fails ends the call, so the
    // node never receives a half-filled transform.
    if (!readFloats(env, rotation, 9, local.rotation) ||
        !readFloats(env, translation, 3, local.translation) ||
        !readFloats(env, scale, 3, local.scale)) {
        return;
    }
    // The flags are derived from the values just read, so this has to come after all three reads
    // and before the node takes the transform.
    recomputeFlags(local);
    fromHandle<Node>(handle)->setLocalTransform(local);
}

JNIEXPORT void JNICALL NODE_JNI(getLocalTransformImpl)(JNIEnv* env, jobject, jlong handle,
                                                       jfloatArray translation,
                                                       jfloatArray rotation, jfloatArray scale) {
    const Transform3D* combined = fromHandle<Node>(handle)->getCombindedLocalTransform();
    writeFloats(env, translation, 3, combined->translation);
    writeFloats(env, rotation, 9, combined->rotation);
    writeFloats(env, scale, 3, combined->scale);
}

JNIEXPORT void JNICALL NODE_JNI(getWorldTransformImpl)(JNIEnv* env, jobject, jlong handle,
                                                       jfloatArray matrix) {
    writeFloats(env, matrix, 16, fromHandle<Node>(handle)->getWorldTransform()->m);
}

JNIEXPORT void JNICALL NODE_JNI(getWorldRotationImpl)(JNIEnv* env, jobject, jlong handle,
                                                      jfloatArray rotation) {
    writeFloats(env, rotation, 9, fromHandle<Node>(handle)->getWorldTF3D()->rotation);
}

JNIEXPORT void JNICALL NODE_JNI(getWorldTranslationImpl)(JNIEnv* env, jobject, jlong handle,
                                                         jfloatArray translation) {
    writeFloats(env, translation, 3, fromHandle<Node>(handle)->getWorldTF3D()->translation);
}

JNIEXPORT void JNICALL NODE_JNI(getWorldScaleImpl)(JNIEnv* env, jobject, jlong handle,
                                                   jfloatArray scale) {
    writeFloats(env, scale, 3, fromHandle<Node>(handle)->getWorldTF3D()->scale);
}

JNIEXPORT void JNICALL NODE_JNI(addChildImpl)(JNIEnv* env, jobject, jlong handle, jlong child) {
    // Tested first because the code below calls through the child pointer, also when it builds the
    // error message.
    if (refusedNullHandle(child, "Node", "addChildImpl", "child")) return;
    wrapJni(env, [&] {
        Node* parent = fromHandle<Node>(handle);
        Node* node = fromHandle<Node>(child);
        if (parent->addChild(node)) return;
        // At most 140 characters are needed: 78 of fixed text, 20 for each of the two handles and
        // 11 for each of the two ids.
        char message[200];
        std::snprintf(message, sizeof message,
                      "addChild would close a cycle: child %lld (id %d) is the node %lld (id %d) "
                      "or lies above it",
                      static_cast<long long>(child), node->getId(), static_cast<long long>(handle),
                      parent->getId());
        throwJavaException(env, "java/lang/IllegalArgumentException", message);
    });
}

JNIEXPORT void JNICALL NODE_JNI(removeChildImpl)(JNIEnv*, jobject, jlong handle, jlong child) {
    fromHandle<Node>(handle)->removeChild(fromHandle<Node>(child));
}

JNIEXPORT void JNICALL NODE_JNI(setParentImpl)(JNIEnv* env, jobject, jlong handle, jlong parent) {
    // A zero parent goes on to Node, whereas addChildImpl refuses a zero child.
    wrapJni(env, [&] { fromHandle<Node>(handle)->setParent(fromHandle<Node>(parent)); });
}

JNIEXPORT void JNICALL NODE_JNI(computeTransformImpl)(JNIEnv*, jobject, jlong handle) {
    fromHandle<Node>(handle)->computeTransform(false);
}

JNIEXPORT void JNICALL NODE_JNI(setVisibilityImpl)(JNIEnv*, jobject, jlong handle,
                                                   jboolean visible) {
    // Comparing with JNI_FALSE makes every nonzero jboolean count as visible.
    fromHandle<Node>(handle)->setVisible(visible != JNI_FALSE);
}

JNIEXPORT void JNICALL NODE_JNI(addModifierImpl)(JNIEnv* env, jobject, jlong handle,
                                                 jlong modifier) {
    if (refusedNullHandle(modifier, "Node", "addModifierImpl", "modifier")) return;
    wrapJni(env, [&] { fromHandle<Node>(handle)->addModifier(fromHandle<Modifier>(modifier)); });
}

JNIEXPORT void JNICALL NODE_JNI(removeModifierImpl)(JNIEnv*, jobject, jlong handle,
                                                    jlong modifier) {
    fromHandle<Node>(handle)->removeModifier(fromHandle<Modifier>(modifier));
}

// The receiver is the managed peer: it is what the callback calls back.
JNIEXPORT void JNICALL NODE_JNI(notifyTransformChanged)(JNIEnv* env, jobject peer, jlong handle,
                                                        jboolean enable) {
    wrapJni(env, [&] {
        Node* node = fromHandle<Node>(handle);
        if (enable == JNI_FALSE) {
            node->setTransformChangedCallback(env, nullptr, nullptr);
            return;
        }
        // The lookup starts from the peer's runtime class, so an override of transformChanged in a
        // subclass is the one found.
        jclass peerClass = env->GetObjectClass(peer);
        jmethodID method = env->GetMethodID(peerClass, "transformChanged", "()V");
        // The method ID does not depend on this local reference, and JNI permits DeleteLocalRef
        // even while an error from GetMethodID is pending.
        env->DeleteLocalRef(peerClass);
        // A peer without the method leaves NoSuchMethodError pending and no registration.
        node->setTransformChangedCallback(env, peer, method);
    });
}

}  // extern "C"
