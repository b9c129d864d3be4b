#include <jni.h>

#include "platform/GlContextLink.h"

namespace {
// Version of this native interface; the managed side refuses a library that answers otherwise.
constexpr jint kApiVersion = 2;
}  // namespace

extern "C" JNIEXPORT jint JNICALL Java_com_veltrano_lumenx_World3D_getApiVersion(JNIEnv*, jclass) {
    return kApiVersion;
}

extern "C" JNIEXPORT void JNICALL Java_com_veltrano_lumenx_World3D_contextLost(JNIEnv*, jclass) {
    GlContextLink::contextLost();
}
