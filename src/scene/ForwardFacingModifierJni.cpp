// ForwardFacingModifier natives (com.veltrano.lumenx.utils.ForwardFacingModifier).
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "scene/ForwardFacingModifier.h"

extern "C" {

JNIEXPORT jlong JNICALL Java_com_veltrano_lumenx_utils_ForwardFacingModifier_initNative(JNIEnv* env,
                                                                                        jobject) {
    return wrapJni(env, [&] { return toHandle(new ForwardFacingModifier()); });
}

JNIEXPORT void JNICALL
Java_com_veltrano_lumenx_utils_ForwardFacingModifier_destroyImpl(JNIEnv*, jobject, jlong handle) {
    // Deleting as Modifier works because its destructor is virtual; that destructor also detaches
    // the modifier from its owner node, which would otherwise keep a dangling pointer.
    destroyHandle<Modifier>(handle);
}

}  // extern "C"
