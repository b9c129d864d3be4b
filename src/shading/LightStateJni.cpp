// Es2LightState natives. Going live and destruction are Es2State's.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "shading/Light.h"
#include "shading/LightState.h"

#define LIGHT_STATE_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2LightState_##name

extern "C" {

JNIEXPORT jlong JNICALL LIGHT_STATE_JNI(initNative)(JNIEnv* env, jobject) {
    // The new state holds no lights, but its constructor has already linked it into the list that
    // removeFromAllStates walks.
    return wrapJni(env, [&] { return toHandle(new LightState()); });
}

JNIEXPORT void JNICALL LIGHT_STATE_JNI(addOrRemoveLight)(JNIEnv* env, jobject, jlong handle,
                                                         jlong lightHandle, jboolean add) {
    wrapJni(env, [&] {
        LightState* state = fromHandle<LightState>(handle);
        Light* light = fromHandle<Light>(lightHandle);
        // Adding appends even when the light is already listed, while removing takes out one
        // entry, so a light added twice needs two removals.
        if (add != JNI_FALSE) {
            state->addLight(light);
        } else {
            state->removeLight(light);
        }
    });
}

}  // extern "C"
