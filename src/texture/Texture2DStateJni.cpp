// Es2Texture2DState natives. Going live and destruction are Es2State's.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "bridge/JniBoundary.h"
#include "math/TransformFlags.h"
#include "texture/Texture2DState.h"
#include "texture/TextureImage.h"

// Pastes the method name onto the exported symbol prefix. The JVM looks an unregistered native up
// by this exact symbol, so a renamed package, class or method on the managed side must be renamed
// here too, and extern "C" keeps the symbol unmangled.
#define TEXTURE_STATE_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2Texture2DState_##name

extern "C" {

JNIEXPORT jlong JNICALL TEXTURE_STATE_JNI(initNative)(JNIEnv* env, jobject) {
    // The returned handle stands for the new object, which stays allocated until the managed side
    // has it destroyed.
    return wrapJni(env, [&] { return toHandle(new Texture2DState()); });
}

JNIEXPORT void JNICALL TEXTURE_STATE_JNI(setTextureImpl)(JNIEnv*, jobject, jlong handle,
                                                         jlong textureImage) {
    // The state keeps the bare pointer, so the image must outlive this use or be replaced first.
    // Setting an image also re-arms the log line for a missing one.
    fromHandle<Texture2DState>(handle)->setTextureImage(fromHandle<TextureImage>(textureImage));
}

JNIEXPORT void JNICALL TEXTURE_STATE_JNI(setWrapImpl)(JNIEnv*, jobject, jlong handle, jint s,
                                                      jint t) {
    // The enums are stored as given; GL first sees them at the next bindTexture.
    fromHandle<Texture2DState>(handle)->setWrap(s, t);
}

JNIEXPORT void JNICALL TEXTURE_STATE_JNI(setMagFilterImpl)(JNIEnv*, jobject, jlong handle,
                                                           jint filter) {
    fromHandle<Texture2DState>(handle)->setMagFilter(filter);
}

JNIEXPORT void JNICALL TEXTURE_STATE_JNI(setMinFilterImpl)(JNIEnv*, jobject, jlong handle,
                                                           jint filter) {
    // The fills of TextureImage define level 0 alone, so a mipmap filter leaves a texture larger
    // than 1x1 incomplete, and black, unless its other levels come from elsewhere.
    fromHandle<Texture2DState>(handle)->setMinFilter(filter);
}

JNIEXPORT void JNICALL TEXTURE_STATE_JNI(setTileFactorImpl)(JNIEnv*, jobject, jlong handle,
                                                            jfloat x, jfloat y) {
    // With a factor of 2 the coordinates 0 and 1 become -0.5 and 1.5, so the repeat also needs
    // GL_REPEAT; the default wrap clamps to the edge.
    fromHandle<Texture2DState>(handle)->setTileFactor(x, y);
}

JNIEXPORT void JNICALL TEXTURE_STATE_JNI(shadowOffsetImpl)(JNIEnv*, jobject, jlong handle, jfloat x,
                                                           jfloat y) {
    fromHandle<Texture2DState>(handle)->shadowOffset(x, y);
}

JNIEXPORT void JNICALL TEXTURE_STATE_JNI(sheenOffsetImpl)(JNIEnv*, jobject, jlong handle, jfloat x,
                                                          jfloat y) {
    // y is a strength, not an offset: 0 removes the sheen.
    fromHandle<Texture2DState>(handle)->sheenOffset(x, y);
}

// Read into a copy first: an array that is too short leaves the exception pending and the
// state's transform as it was.
JNIEXPORT void JNICALL TEXTURE_STATE_JNI(setUvTransformImpl)(JNIEnv* env, jobject, jlong handle,
                                                             jfloatArray rotation,
                                                             jfloatArray translation,
                                                             jfloatArray scale) {
    Transform3D uv;
    // The || stops at the first failed read, so no later array call runs with an exception
    // pending.
    if (!readFloats(env, rotation, 9, uv.rotation) ||
        !readFloats(env, translation, 3, uv.translation) || !readFloats(env, scale, 3, uv.scale)) {
        return;
    }
    // The arrays carry no flags, so they are derived from the new values before the state takes
    // the copy.
    recomputeFlags(uv);
    fromHandle<Texture2DState>(handle)->setUvTransform(uv);
}

JNIEXPORT void JNICALL TEXTURE_STATE_JNI(getUvTransformImpl)(JNIEnv* env, jobject, jlong handle,
                                                             jfloatArray rotation,
                                                             jfloatArray translation,
                                                             jfloatArray scale) {
    const Transform3D& uv = fromHandle<Texture2DState>(handle)->getUvTransform();
    // JNI takes no further array call once one has thrown.
    writeFloats(env, rotation, 9, uv.rotation);
    if (env->ExceptionCheck()) return;
    writeFloats(env, translation, 3, uv.translation);
    if (env->ExceptionCheck()) return;
    // No check follows the last write: an exception from it surfaces when the native returns.
    writeFloats(env, scale, 3, uv.scale);
}

}  // extern "C"
