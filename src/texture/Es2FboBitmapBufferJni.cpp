// Es2FboBitmapBuffer natives.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniBoundary.h"
#include "texture/Es2FboBitmapBuffer.h"
#include "texture/Es2FboRenderTarget.h"

// The VM looks natives up by this symbol, so package, class and method must match the managed
// declaration exactly.
#define FBO_BITMAP_JNI(name) Java_com_veltrano_lumenx_android_renderer_Es2FboBitmapBuffer_##name

extern "C" {

JNIEXPORT jlong JNICALL FBO_BITMAP_JNI(initNative)(JNIEnv* env, jobject) {
    // The handle holds the Es2FboBitmapBuffer address, and the natives below read it back as that
    // same type, not as its base.
    return wrapJni(env, [&] { return toHandle(new Es2FboBitmapBuffer()); });
}

JNIEXPORT void JNICALL FBO_BITMAP_JNI(setBufferOnTargetImpl)(JNIEnv* env, jobject, jlong handle,
                                                             jlong target) {
    if (refusedNullHandle(target, "Es2FboBitmapBuffer", "setBufferOnTargetImpl", "target")) return;
    wrapJni(env, [&] {
        // The pointer becomes an Es2FboBuffer only after the handle is read. A live target refuses
        // the change with a log line and keeps its old buffer.
        fboTargetFromHandle(target)->setBuffer(fromHandle<Es2FboBitmapBuffer>(handle));
    });
}

JNIEXPORT jobject JNICALL FBO_BITMAP_JNI(lockBitmapImpl)(JNIEnv* env, jobject, jlong handle) {
    return fromHandle<Es2FboBitmapBuffer>(handle)->lockBitmap(env);
}

JNIEXPORT void JNICALL FBO_BITMAP_JNI(unlockBitmapImpl)(JNIEnv*, jobject, jlong handle) {
    fromHandle<Es2FboBitmapBuffer>(handle)->unlockBitmap();
}

JNIEXPORT void JNICALL FBO_BITMAP_JNI(readIntoBitmapImpl)(JNIEnv* env, jobject, jlong handle,
                                                          jobject bitmap) {
    // The result is dropped because the native returns void, so a refusal shows only in the log.
    fromHandle<Es2FboBitmapBuffer>(handle)->readIntoBitmap(env, bitmap);
}

JNIEXPORT void JNICALL FBO_BITMAP_JNI(destroyImpl)(JNIEnv*, jobject, jlong handle) {
    destroyHandle<Es2FboBitmapBuffer>(handle);
}

}  // extern "C"
