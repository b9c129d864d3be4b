/*
 * Starts a JVM inside the process on the first call and hands the same JNIEnv to later ones; a
 * failed start aborts.
 */
#include "BenchJvm.h"

#include <cstdio>
#include <cstdlib>

namespace benchsupport {

JNIEnv* benchJniEnv() {
    // A JNIEnv belongs to its thread: the result is valid only on the thread that called first.
    static JNIEnv* sEnv = [] {
        // -Xrs: the JVM leaves the process's signals alone.
        JavaVMOption options[] = {{const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 1;
        args.options = options;
        JavaVM* vm = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
            std::fprintf(stderr, "JNI_CreateJavaVM failed\n");
            std::abort();
        }
        return env;
    }();
    return sEnv;
}

}  // namespace benchsupport
