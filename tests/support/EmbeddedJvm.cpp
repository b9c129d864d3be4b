#include "support/EmbeddedJvm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {
namespace {

JavaVM* sVm = nullptr;

JavaVM* createVm() {
    std::string classPath = std::string("-Djava.class.path=") + NR_CLASS_PATH;
    // Peers load the library by name, from the folder the tests link it from.
    std::string libraryFolder = NR_LIBRARY_FILE;
    libraryFolder.erase(libraryFolder.rfind('/'));
    std::string libraryPath = "-Djava.library.path=" + libraryFolder;
    JavaVMOption options[4];
    options[0].optionString = const_cast<char*>(classPath.c_str());
    // The JVM uses signals for its own purposes; reduce what it installs for native tests.
    options[1].optionString = const_cast<char*>("-Xrs");
    options[2].optionString = const_cast<char*>("-Xss4m");
    options[3].optionString = const_cast<char*>(libraryPath.c_str());
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = 4;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        fprintf(stderr, "could not create the embedded JVM\n");
        abort();
    }
    return vm;
}

// Shuts the VM down once the tests are over: the leak checker then stops a process whose VM
// threads have ended, rather than racing them (it crashed doing so now and then).
class JvmShutdown : public ::testing::Environment {
public:
    void TearDown() override {
        if (sVm == nullptr) return;
        sVm->DestroyJavaVM();
        sVm = nullptr;
    }
};

[[maybe_unused]] ::testing::Environment* const sJvmShutdown =
    ::testing::AddGlobalTestEnvironment(new JvmShutdown);

}  // namespace

JavaVM* javaVm() {
    if (sVm == nullptr) sVm = createVm();
    return sVm;
}

JNIEnv* jniEnv() {
    JNIEnv* env = nullptr;
    javaVm()->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    return env;
}

std::string takePendingException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown == nullptr) return "";
    env->ExceptionClear();
    jclass throwableClass = env->FindClass("java/lang/Throwable");
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID getMessage = env->GetMethodID(throwableClass, "getMessage", "()Ljava/lang/String;");
    jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    auto toString = [env](jstring s) {
        if (s == nullptr) return std::string("null");
        const char* chars = env->GetStringUTFChars(s, nullptr);
        std::string result(chars);
        env->ReleaseStringUTFChars(s, chars);
        return result;
    };
    jclass thrownClass = env->GetObjectClass(thrown);
    std::string name = toString(static_cast<jstring>(env->CallObjectMethod(thrownClass, getName)));
    std::string message = toString(static_cast<jstring>(env->CallObjectMethod(thrown, getMessage)));
    return name + ": " + message;
}

}  // namespace testsupport
