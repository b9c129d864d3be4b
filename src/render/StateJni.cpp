// Es2State natives, shared by every state class.
#include <jni.h>

#include "bridge/Handle.h"
#include "render/RenderManager.h"
#include "render/State.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_veltrano_lumenx_renderer_nativees2_Es2State_setLiveImpl(
    JNIEnv*, jobject, jlong handle, jboolean live, jlong renderManager) {
    // The call is virtual, so a state class with GL objects of its own runs its own version.
    fromHandle<State>(handle)->setLive(live == 1, fromHandle<RenderManager>(renderManager));
}

JNIEXPORT void JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2State_destroyImpl(JNIEnv*, jobject, jlong handle) {
    // Deleted through the base type, which the virtual destructor allows; make the state non-live
    // first.
    destroyHandle<State>(handle);
}

}  // extern "C"
