// Es2GeometryBuffers natives, shared by every geometry kind through the virtual operations.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "geometry/GeometryBuffers.h"

#define GEOMETRY_BUFFERS_JNI(name) \
    Java_com_veltrano_lumenx_renderer_nativees2_Es2GeometryBuffers_##name

extern "C" {

// The handle must have been made from a GeometryBuffers pointer, since the cast back from the
// address adjusts nothing for a derived class.
JNIEXPORT void JNICALL GEOMETRY_BUFFERS_JNI(destroyImpl)(JNIEnv*, jobject, jlong handle) {
    destroyHandle<GeometryBuffers>(handle);
}

JNIEXPORT void JNICALL GEOMETRY_BUFFERS_JNI(setLiveImpl)(JNIEnv* env, jobject, jlong handle,
                                                         jboolean live) {
    // Any C++ exception from the geometry kind's setLive is left pending as a Java exception
    // instead of unwinding into the JVM.
    wrapJni(env, [&] { fromHandle<GeometryBuffers>(handle)->setLive(live == JNI_TRUE); });
}

JNIEXPORT jboolean JNICALL GEOMETRY_BUFFERS_JNI(hasVertexColorImpl)(JNIEnv*, jobject,
                                                                    jlong handle) {
    return fromHandle<GeometryBuffers>(handle)->hasVertexColor() ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
