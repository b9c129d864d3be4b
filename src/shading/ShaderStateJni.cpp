// Es2ShaderState natives: convert, forward to ShaderState, convert back. Making the state live
// and destroying it go through the Es2State natives.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "bridge/JniBoundary.h"
#include "bridge/Log.h"
#include "render/RenderManager.h"
#include "shading/ShaderState.h"

// The VM finds a native by this pattern of package, class and method, so renaming the Java class
// or a method means changing the name here as well.
#define SHADER_STATE_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2ShaderState_##name

namespace {

// A Java string's modified UTF-8 for the length of one call; null stays null.
class JniUtfChars {
public:
    // Null is not passed on to JNI, which does not accept it here; it shows up as a null get()
    // with failed() false.
    JniUtfChars(JNIEnv* env, jstring text)
        : mEnv(env),
          mText(text),
          mChars(text != nullptr ? env->GetStringUTFChars(text, nullptr) : nullptr) {}
    // Runs on each way out of the calling function, early returns included. JNI allows this
    // release even while an exception is pending.
    ~JniUtfChars() {
        if (mChars != nullptr) mEnv->ReleaseStringUTFChars(mText, mChars);
    }
    // A copy would release the same characters twice.
    JniUtfChars(const JniUtfChars&) = delete;
    JniUtfChars& operator=(const JniUtfChars&) = delete;
    const char* get() const { return mChars; }
    // GetStringUTFChars returns null only after leaving OutOfMemoryError pending.
    bool failed() const { return mText != nullptr && mChars == nullptr; }

private:
    // An env belongs to one thread and the string reference to the current native call, so an
    // instance must stay on the stack of that call.
    JNIEnv* mEnv;
    jstring mText;
    const char* mChars;
};

// Keeps "no text" apart from an empty text: Java receives null for the first and an empty string
// for the second.
jstring newStringOrNull(JNIEnv* env, const char* text) {
    return text != nullptr ? env->NewStringUTF(text) : nullptr;
}

// The elements of a primitive array for the length of one call, never written back; null for
// a null array.
template <typename Array, typename Element, Element* (JNIEnv::*Get)(Array, jboolean*),
          void (JNIEnv::*Release)(Array, Element*, jint)>
class JniElements {
public:
    // The Get and Release functions are template arguments, so float and int arrays share this
    // code. The VM may hand out a copy or the array's own memory; callers treat it as read-only
    // either way.
    JniElements(JNIEnv* env, Array array)
        : mEnv(env),
          mArray(array),
          mElements(array != nullptr ? (env->*Get)(array, nullptr) : nullptr) {}
    ~JniElements() {
        // JNI_ABORT frees the buffer without copying it back, which is enough because the elements
        // are only read.
        if (mElements != nullptr) (mEnv->*Release)(mArray, mElements, JNI_ABORT);
    }
    JniElements(const JniElements&) = delete;
    JniElements& operator=(const JniElements&) = delete;
    const Element* get() const { return mElements; }
    // True when an array was given but its elements could not be had, which lets callers tell this
    // from a null array.
    bool failed() const { return mArray != nullptr && mElements == nullptr; }

private:
    JNIEnv* mEnv;
    Array mArray;
    Element* mElements;
};

using JniFloats = JniElements<jfloatArray, jfloat, &JNIEnv::GetFloatArrayElements,
                              &JNIEnv::ReleaseFloatArrayElements>;
using JniInts =
    JniElements<jintArray, jint, &JNIEnv::GetIntArrayElements, &JNIEnv::ReleaseIntArrayElements>;

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL SHADER_STATE_JNI(initNative)(JNIEnv* env, jclass, jstring binaryPath) {
    return wrapJni(env, [&] {
        JniUtfChars path(env, binaryPath);
        // Both returns have to be of type jlong, since the lambda's return type is deduced from
        // them. The handle 0 means no object was created.
        if (path.failed()) return jlong{0};
        // The constructor copies the path into its own buffer, so the characters may be released
        // when the lambda ends.
        return toHandle(new ShaderState(path.get()));
    });
}

JNIEXPORT jlong JNICALL SHADER_STATE_JNI(initNativeCustom)(JNIEnv* env, jclass,
                                                           jstring vertexSource,
                                                           jstring fragmentSource, jlong flags,
                                                           jstring binaryPath) {
    return wrapJni(env, [&] {
        JniUtfChars vertex(env, vertexSource);
        JniUtfChars fragment(env, fragmentSource);
        JniUtfChars path(env, binaryPath);
        // Checked before anything is allocated; strings that were obtained are released by their
        // destructors.
        if (vertex.failed() || fragment.failed() || path.failed()) return jlong{0};
        // Goes through uint32_t so that just the low 32 bits survive. 0x80000001 becomes
        // 2147483649 where long has 64 bits and -2147483647 where it has 32; the constructor's
        // cast back to uint32_t gives 0x80000001 in both cases.
        return toHandle(new ShaderState(vertex.get(), fragment.get(),
                                        static_cast<long>(static_cast<uint32_t>(flags)),
                                        path.get()));
    });
}

JNIEXPORT void JNICALL SHADER_STATE_JNI(setShaderProgramImpl)(JNIEnv*, jclass, jlong handle,
                                                              jint type) {
    // Stores a number and touches neither JNI nor GL. A program that is already built stays in
    // place.
    fromHandle<ShaderState>(handle)->setShaderType(type);
}

JNIEXPORT jstring JNICALL SHADER_STATE_JNI(getVertexSourceImpl)(JNIEnv* env, jclass, jlong handle) {
    // Java gets its own copy, so it stays valid after the sources are replaced. The result is null
    // for a built-in state that has not been built yet.
    return newStringOrNull(env, fromHandle<ShaderState>(handle)->getVertexSource());
}

JNIEXPORT jstring JNICALL SHADER_STATE_JNI(getFragmentSourceImpl)(JNIEnv* env, jclass,
                                                                  jlong handle) {
    return newStringOrNull(env, fromHandle<ShaderState>(handle)->getFragmentSource());
}

JNIEXPORT jstring JNICALL SHADER_STATE_JNI(getLastCompileErrorImpl)(JNIEnv* env, jclass,
                                                                    jlong handle) {
    // Null as long as the last build left no log, so Java can use a null test to see whether the
    // driver reported anything.
    return newStringOrNull(env, fromHandle<ShaderState>(handle)->getLastCompileError());
}

JNIEXPORT void JNICALL SHADER_STATE_JNI(modifySourceImpl)(JNIEnv* env, jclass, jlong handle,
                                                          jstring vertexSource,
                                                          jstring fragmentSource, jlong flags,
                                                          jlong renderManager) {
    wrapJni(env, [&] {
        JniUtfChars vertex(env, vertexSource);
        JniUtfChars fragment(env, fragmentSource);
        // Tested before the state is touched: when a string cannot be read, the old sources and
        // program remain in use.
        if (vertex.failed() || fragment.failed()) return;
        // Rebuilds at once when the state is live, so the call then needs the GL context on this
        // thread. A null source is passed on as null and leaves the custom state without a
        // program.
        fromHandle<ShaderState>(handle)->modifySource(
            vertex.get(), fragment.get(), static_cast<long>(static_cast<uint32_t>(flags)),
            fromHandle<RenderManager>(renderManager));
    });
}

JNIEXPORT void JNICALL SHADER_STATE_JNI(setUniformfImpl)(JNIEnv* env, jclass, jlong handle,
                                                         jstring name, jint count,
                                                         jfloatArray values, jboolean isMatrix) {
    wrapJni(env, [&] {
        JniUtfChars uniformName(env, name);
        if (uniformName.failed()) return;
        // A negative count is checked as 0 here but handed on unchanged: for -1 no elements are
        // demanded, and setUniformf() gets the -1 and refuses it with its log line.
        if (!checkArray(env, values, count > 0 ? count : 0)) return;
        JniFloats floats(env, values);
        if (floats.failed()) return;
        // The values are copied by the callee, so the elements can be released on return.
        // Comparing with JNI_TRUE turns the jboolean byte into a real bool.
        fromHandle<ShaderState>(handle)->setUniformf(uniformName.get(), count, floats.get(),
                                                     isMatrix == JNI_TRUE);
    });
}

JNIEXPORT void JNICALL SHADER_STATE_JNI(setUniformiImpl)(JNIEnv* env, jclass, jlong handle,
                                                         jstring name, jint count,
                                                         jintArray values) {
    wrapJni(env, [&] {
        JniUtfChars uniformName(env, name);
        if (uniformName.failed()) return;
        // Same clamping as for floats, and the length is checked before the elements are fetched,
        // so a refused array costs no copy.
        if (!checkArray(env, values, count > 0 ? count : 0)) return;
        JniInts ints(env, values);
        if (ints.failed()) return;
        // A null name arrives as a null pointer and is refused there, not here.
        fromHandle<ShaderState>(handle)->setUniformi(uniformName.get(), count, ints.get());
    });
}

JNIEXPORT void JNICALL SHADER_STATE_JNI(clearUniformImpl)(JNIEnv* env, jclass, jlong handle,
                                                          jstring name) {
    wrapJni(env, [&] {
        JniUtfChars uniformName(env, name);
        if (uniformName.failed()) return;
        // Reached with a null name too, since failed() is false for null; the callee handles that
        // case.
        fromHandle<ShaderState>(handle)->clearUniform(uniformName.get());
    });
}

}  // extern "C"
