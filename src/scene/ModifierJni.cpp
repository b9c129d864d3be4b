// Modifier natives (com.veltrano.lumenx.Modifier): convert, forward, convert back.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "bridge/JniBoundary.h"
#include "math/TransformFlags.h"
#include "scene/Modifier.h"

extern "C" {

// Lets a managed peer create, fill and destroy a Modifier through a jlong handle. The handle that
// initNative returns is what the other two calls take, and it must not be used again after
// destroyImpl. setTransformImpl gathers the values in a local transform and hands them over in one
// call at the end.
JNIEXPORT jlong JNICALL Java_com_veltrano_lumenx_Modifier_initNative(JNIEnv* env, jobject) {
    return wrapJni(env, [&] { return toHandle(new Modifier()); });
}

JNIEXPORT void JNICALL Java_com_veltrano_lumenx_Modifier_destroyImpl(JNIEnv*, jobject,
                                                                     jlong handle) {
    destroyHandle<Modifier>(handle);
}

JNIEXPORT void JNICALL Java_com_veltrano_lumenx_Modifier_setTransformImpl(JNIEnv* env, jobject,
                                                                          jlong handle,
                                                                          jfloatArray translation,
                                                                          jfloatArray rotation,
                                                                          jfloat scale, jint mode) {
    Transform3D transform = Transform3D::neutral();
    // Translation is read first, and a failed read returns before the modifier is touched, so it
    // keeps its previous transform and mode.
    if (!readFloats(env, translation, 3, transform.translation) ||
        !readFloats(env, rotation, 9, transform.rotation)) {
        return;
    }
    transform.scale[0] = transform.scale[1] = transform.scale[2] = scale;
    // Has to follow the last write to the transform, the scale included, since the flags are
    // recomputed from it.
    recomputeFlags(transform);
    fromHandle<Modifier>(handle)->setTransform(transform, mode);
}

}  // extern "C"
