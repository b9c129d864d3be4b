// com.veltrano.lumenx.host.HeadlessSurface: a headless GL ES 2.0 context owned by a Java
// object, current on the thread that created it.
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdint>

#include "HeadlessSurface.h"

// Builds the exported name that the JVM looks up from the package, class and method, so renaming
// any of these on the Java side breaks the binding.
#define SURFACE_JNI(name) Java_com_veltrano_lumenx_host_HeadlessSurface_##name

extern "C" {

JNIEXPORT jlong JNICALL SURFACE_JNI(create)(JNIEnv* env, jclass, jint width, jint height) {
    auto* surface = new hostgl::HeadlessSurface(width, height);
    // failure() is read through the surface, so the throw must come before the delete.
    if (!surface->valid()) {
        jclass failure = env->FindClass("java/lang/IllegalStateException");
        if (failure != nullptr) env->ThrowNew(failure, surface->failure());
        delete surface;
        return 0;
    }
    return static_cast<jlong>(reinterpret_cast<intptr_t>(surface));
}

JNIEXPORT void JNICALL SURFACE_JNI(destroy)(JNIEnv*, jclass, jlong handle) {
    // A zero handle deletes a null pointer, which does nothing.
    delete reinterpret_cast<hostgl::HeadlessSurface*>(static_cast<intptr_t>(handle));
}

JNIEXPORT jstring JNICALL SURFACE_JNI(glString)(JNIEnv* env, jclass, jint name) {
    // A name GL does not know gives null, which Java receives as null.
    const GLubyte* text = glGetString(static_cast<GLenum>(name));
    return text != nullptr ? env->NewStringUTF(reinterpret_cast<const char*>(text)) : nullptr;
}

}  // extern "C"
