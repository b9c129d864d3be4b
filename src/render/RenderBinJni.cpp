// Es2RenderBin natives.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "render/RenderBin.h"

#define RENDER_BIN_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderBin_##name

extern "C" {

// A kind outside 0 to 2 makes create() return null, and toHandle receives that null.
JNIEXPORT jlong JNICALL RENDER_BIN_JNI(initNative)(JNIEnv* env, jobject, jint kind, jint pass) {
    return wrapJni(env, [&] { return toHandle(RenderBin::create(kind, pass)); });
}

// The bin's shapes are not deleted with it; its listings with them are emptied as the base is
// destroyed.
JNIEXPORT void JNICALL RENDER_BIN_JNI(destroyImpl)(JNIEnv*, jobject, jlong handle) {
    destroyHandle<RenderBin>(handle);
}

JNIEXPORT void JNICALL RENDER_BIN_JNI(clearImpl)(JNIEnv*, jobject, jlong handle) {
    fromHandle<RenderBin>(handle)->clear();
}

JNIEXPORT void JNICALL RENDER_BIN_JNI(addShape3DImpl)(JNIEnv* env, jobject, jlong handle,
                                                      jlong shape) {
    // Stopped here because addShape3D() would store a null entry, which the bins' draw loops would
    // then dereference.
    if (refusedNullHandle(shape, "RenderBin", "addShape3DImpl", "shape")) return;
    // Growing the entry array can throw, so the call runs inside wrapJni.
    wrapJni(env, [&] { fromHandle<RenderBin>(handle)->addShape3D(fromHandle<Shape3D>(shape)); });
}

JNIEXPORT void JNICALL RENDER_BIN_JNI(removeShape3DImpl)(JNIEnv*, jobject, jlong handle,
                                                         jlong shape) {
    fromHandle<RenderBin>(handle)->removeShape3D(fromHandle<Shape3D>(shape));
}

JNIEXPORT void JNICALL RENDER_BIN_JNI(drawImpl)(JNIEnv*, jobject, jlong handle, jint pass,
                                                jlong camera) {
    // drawPass() reads the render manager from the camera without a null check.
    if (refusedNullHandle(camera, "RenderBin", "drawImpl", "camera")) return;
    fromHandle<RenderBin>(handle)->drawPass(pass, fromHandle<Camera>(camera));
}

// Counts entries, including hidden shapes and duplicates.
JNIEXPORT jint JNICALL RENDER_BIN_JNI(getTotalShapeCountImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<RenderBin>(handle)->getTotalShapeCount();
}

// The count of the last draw that ran: clearing the bin or a refused drawPass() leaves it as it
// was.
JNIEXPORT jint JNICALL RENDER_BIN_JNI(getRenderedShapeCountImpl)(JNIEnv*, jobject, jlong handle) {
    return fromHandle<RenderBin>(handle)->getRenderedShapeCount();
}

}  // extern "C"
