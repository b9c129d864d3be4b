// com.veltrano.lumenx.host.NativeLog: capture of the native Android log lines.
#include <jni.h>

#include "NativeLogCapture.h"

#define LOG_JNI(name) Java_com_veltrano_lumenx_host_NativeLog_##name

extern "C" {

JNIEXPORT void JNICALL LOG_JNI(startCapture)(JNIEnv*, jclass) {
    hostgl::NativeLogCapture::start();
}

JNIEXPORT jobjectArray JNICALL LOG_JNI(stopCapture)(JNIEnv* env, jclass) {
    // The capture is over from here on, even if building the Java array fails below.
    const std::vector<std::string> lines = hostgl::NativeLogCapture::stop();
    jclass stringClass = env->FindClass("java/lang/String");
    if (stringClass == nullptr) return nullptr;
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
    if (out == nullptr) return nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        jstring line = env->NewStringUTF(lines[i].c_str());
        // A null here comes with a pending exception, which Java sees on return.
        if (line == nullptr) return nullptr;
        env->SetObjectArrayElement(out, static_cast<jsize>(i), line);
        // The array keeps the string alive; dropping the local reference stops a long log from
        // piling them up.
        env->DeleteLocalRef(line);
    }
    return out;
}

}  // extern "C"
