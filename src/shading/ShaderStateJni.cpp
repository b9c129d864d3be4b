// Es2ShaderState natives: convert, forward to ShaderState, convert back. Making the state live
// and destroying it go through the Es2State natives. Named custom uniforms (setUniformfImpl,
// setUniformiImpl, clearUniformImpl) belong with the custom-uniform code.
#include <jni.h>

#include "bridge/Handle.h"
#include "render/RenderManager.h"
#include "shading/ShaderState.h"

#define SHADER_STATE_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2ShaderState_##name

namespace {

// A Java string's modified UTF-8 for the length of one call; null stays null.
class JniUtfChars {
public:
    JniUtfChars(JNIEnv* env, jstring text)
        : mEnv(env),
          mText(text),
          mChars(text != nullptr ? env->GetStringUTFChars(text, nullptr) : nullptr) {}
    ~JniUtfChars() {
        if (mChars != nullptr) mEnv->ReleaseStringUTFChars(mText, mChars);
    }
    JniUtfChars(const JniUtfChars&) = delete;
    JniUtfChars& operator=(const JniUtfChars&) = delete;
    const char* get() const { return mChars; }
    // GetStringUTFChars returns null only after leaving OutOfMemoryError pending.
    bool failed() const { return mText != nullptr && mChars == nullptr; }

private:
    JNIEnv* mEnv;
    jstring mText;
    const char* mChars;
};

jstring newStringOrNull(JNIEnv* env, const char* text) {
    return text != nullptr ? env->NewStringUTF(text) : nullptr;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL SHADER_STATE_JNI(initNative)(JNIEnv* env, jclass, jstring binaryPath) {
    JniUtfChars path(env, binaryPath);
    if (path.failed()) return 0;
    return toHandle(new ShaderState(path.get()));
}

JNIEXPORT jlong JNICALL SHADER_STATE_JNI(initNativeCustom)(JNIEnv* env, jclass,
                                                           jstring vertexSource,
                                                           jstring fragmentSource, jlong flags,
                                                           jstring binaryPath) {
    JniUtfChars vertex(env, vertexSource);
    JniUtfChars fragment(env, fragmentSource);
    JniUtfChars path(env, binaryPath);
    if (vertex.failed() || fragment.failed() || path.failed()) return 0;
    return toHandle(new ShaderState(vertex.get(), fragment.get(),
                                    static_cast<long>(static_cast<uint32_t>(flags)), path.get()));
}

JNIEXPORT void JNICALL SHADER_STATE_JNI(setShaderProgramImpl)(JNIEnv*, jclass, jlong handle,
                                                              jint type) {
    fromHandle<ShaderState>(handle)->setShaderType(type);
}

JNIEXPORT jstring JNICALL SHADER_STATE_JNI(getVertexSourceImpl)(JNIEnv* env, jclass, jlong handle) {
    return newStringOrNull(env, fromHandle<ShaderState>(handle)->getVertexSource());
}

JNIEXPORT jstring JNICALL SHADER_STATE_JNI(getFragmentSourceImpl)(JNIEnv* env, jclass,
                                                                  jlong handle) {
    return newStringOrNull(env, fromHandle<ShaderState>(handle)->getFragmentSource());
}

JNIEXPORT jstring JNICALL SHADER_STATE_JNI(getLastCompileErrorImpl)(JNIEnv* env, jclass,
                                                                    jlong handle) {
    return newStringOrNull(env, fromHandle<ShaderState>(handle)->getLastCompileError());
}

JNIEXPORT void JNICALL SHADER_STATE_JNI(modifySourceImpl)(JNIEnv* env, jclass, jlong handle,
                                                          jstring vertexSource,
                                                          jstring fragmentSource, jlong flags,
                                                          jlong renderManager) {
    JniUtfChars vertex(env, vertexSource);
    JniUtfChars fragment(env, fragmentSource);
    if (vertex.failed() || fragment.failed()) return;
    fromHandle<ShaderState>(handle)->modifySource(vertex.get(), fragment.get(),
                                                  static_cast<long>(static_cast<uint32_t>(flags)),
                                                  fromHandle<RenderManager>(renderManager));
}

}  // extern "C"
