// Es2NinePatchGeometryBuffers natives. The managed side passes the texture rectangle as uLeft,
// vTop, uRight, vBottom; the native calls take uLeft, uRight, vTop, vBottom. Destruction and
// the live switch are Es2GeometryBuffers'.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "bridge/JniBoundary.h"
#include "mesh/NinePatch.h"

#define NINE_PATCH_JNI(name) \
    Java_com_veltrano_lumenx_renderer_nativees2_Es2NinePatchGeometryBuffers_##name

extern "C" {

JNIEXPORT jlong JNICALL NINE_PATCH_JNI(initNative)(JNIEnv* env, jobject, jfloat borderWidth,
                                                   jfloat borderHeight, jfloat width, jfloat height,
                                                   jfloat uLeft, jfloat vTop, jfloat uRight,
                                                   jfloat vBottom) {
    return wrapJni(env, [&] {
        return toHandle(
            new NinePatch(borderWidth, borderHeight, width, height, uLeft, uRight, vTop, vBottom));
    });
}

JNIEXPORT void JNICALL NINE_PATCH_JNI(setSizeImpl)(JNIEnv*, jobject, jlong handle,
                                                   jfloat borderWidth, jfloat borderHeight,
                                                   jfloat width, jfloat height, jfloat uLeft,
                                                   jfloat vTop, jfloat uRight, jfloat vBottom) {
    fromHandle<NinePatch>(handle)->setSize(borderWidth, borderHeight, width, height, uLeft, uRight,
                                           vTop, vBottom);
}

// A null or short array leaves the colours as they were.
JNIEXPORT void JNICALL NINE_PATCH_JNI(setColorArrayImpl)(JNIEnv* env, jobject, jlong handle,
                                                         jfloatArray colors) {
    float values[NinePatch::kNumColorFloats];
    if (!readFloats(env, colors, NinePatch::kNumColorFloats, values)) return;
    fromHandle<NinePatch>(handle)->setColorArray(values);
}

}  // extern "C"
