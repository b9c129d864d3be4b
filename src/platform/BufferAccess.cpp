#include "platform/BufferAccess.h"

#include "platform/WriteOnce.h"

namespace platform {
namespace {

#ifdef __ANDROID__

// The runtime's accessor class; its static methods are exactly the three operations.
struct NioAccess {
    jclass type = nullptr;
    jmethodID getBasePointer = nullptr;
    jmethodID getBaseArray = nullptr;
    jmethodID getBaseArrayOffset = nullptr;
};

WriteOnce<NioAccess> sNioAccess;

bool lookUpNioAccess(JNIEnv* env, NioAccess& found) {
    jclass type = env->FindClass("java/nio/NIOAccess");
    if (type == nullptr) return false;
    found.getBasePointer = env->GetStaticMethodID(type, "getBasePointer", "(Ljava/nio/Buffer;)J");
    found.getBaseArray =
        env->GetStaticMethodID(type, "getBaseArray", "(Ljava/nio/Buffer;)Ljava/lang/Object;");
    found.getBaseArrayOffset =
        env->GetStaticMethodID(type, "getBaseArrayOffset", "(Ljava/nio/Buffer;)I");
    if (found.getBasePointer == nullptr || found.getBaseArray == nullptr ||
        found.getBaseArrayOffset == nullptr) {
        env->DeleteLocalRef(type);
        return false;
    }
    found.type = static_cast<jclass>(env->NewGlobalRef(type));
    env->DeleteLocalRef(type);
    return true;
}

const NioAccess* nioAccess(JNIEnv* env) {
    return sNioAccess.get([env](NioAccess& found) { return lookUpNioAccess(env, found); });
}

}  // namespace

jlong getBasePointer(JNIEnv* env, jobject buffer) {
    const NioAccess* access = buffer != nullptr ? nioAccess(env) : nullptr;
    if (access == nullptr) return 0;
    return env->CallStaticLongMethod(access->type, access->getBasePointer, buffer);
}

jobject getBaseArray(JNIEnv* env, jobject buffer) {
    const NioAccess* access = buffer != nullptr ? nioAccess(env) : nullptr;
    if (access == nullptr) return nullptr;
    return env->CallStaticObjectMethod(access->type, access->getBaseArray, buffer);
}

jint getBaseArrayOffset(JNIEnv* env, jobject buffer) {
    const NioAccess* access = buffer != nullptr ? nioAccess(env) : nullptr;
    if (access == nullptr) return 0;
    return env->CallStaticIntMethod(access->type, access->getBaseArrayOffset, buffer);
}

#else  // host: the public java.nio API through JNI

// The typed buffer classes, by element size: the position and the array offset count elements,
// the results count bytes.
struct ElementClass {
    const char* name;
    int shift;
};

constexpr ElementClass kElementClasses[] = {
    {"java/nio/ByteBuffer", 0},   {"java/nio/CharBuffer", 1},  {"java/nio/ShortBuffer", 1},
    {"java/nio/IntBuffer", 2},    {"java/nio/FloatBuffer", 2}, {"java/nio/LongBuffer", 3},
    {"java/nio/DoubleBuffer", 3},
};
constexpr int kElementClassCount = sizeof(kElementClasses) / sizeof(kElementClasses[0]);

// Global references and method IDs, looked up once; the references keep the classes loaded, so
// the IDs stay valid.
struct NioClasses {
    jclass buffer = nullptr;
    jmethodID position = nullptr;
    jmethodID hasArray = nullptr;
    jmethodID array = nullptr;
    jmethodID arrayOffset = nullptr;
    jclass elements[kElementClassCount] = {};
};

WriteOnce<NioClasses> sNio;

bool lookUpNioClasses(JNIEnv* env, NioClasses& found) {
    jclass buffer = env->FindClass("java/nio/Buffer");
    if (buffer == nullptr) return false;
    found.position = env->GetMethodID(buffer, "position", "()I");
    found.hasArray = env->GetMethodID(buffer, "hasArray", "()Z");
    found.array = env->GetMethodID(buffer, "array", "()Ljava/lang/Object;");
    found.arrayOffset = env->GetMethodID(buffer, "arrayOffset", "()I");
    bool complete = found.position != nullptr && found.hasArray != nullptr &&
                    found.array != nullptr && found.arrayOffset != nullptr;
    for (int i = 0; complete && i < kElementClassCount; ++i) {
        jclass element = env->FindClass(kElementClasses[i].name);
        if (element == nullptr) {
            complete = false;
            break;
        }
        found.elements[i] = static_cast<jclass>(env->NewGlobalRef(element));
        env->DeleteLocalRef(element);
    }
    if (!complete) {
        for (jclass element : found.elements) {
            if (element != nullptr) env->DeleteGlobalRef(element);
        }
        env->DeleteLocalRef(buffer);
        return false;
    }
    found.buffer = static_cast<jclass>(env->NewGlobalRef(buffer));
    env->DeleteLocalRef(buffer);
    return true;
}

const NioClasses* nioClasses(JNIEnv* env) {
    return sNio.get([env](NioClasses& found) { return lookUpNioClasses(env, found); });
}

int elementShift(JNIEnv* env, const NioClasses& nio, jobject buffer) {
    for (int i = 0; i < kElementClassCount; ++i) {
        if (env->IsInstanceOf(buffer, nio.elements[i])) return kElementClasses[i].shift;
    }
    return 0;
}

// Position in bytes, or -1 when the call left an exception pending.
jlong positionBytes(JNIEnv* env, const NioClasses& nio, jobject buffer) {
    const jint position = env->CallIntMethod(buffer, nio.position);
    if (env->ExceptionCheck()) return -1;
    return static_cast<jlong>(position) << elementShift(env, nio, buffer);
}

bool reachableArray(JNIEnv* env, const NioClasses& nio, jobject buffer) {
    const jboolean has = env->CallBooleanMethod(buffer, nio.hasArray);
    return !env->ExceptionCheck() && has == JNI_TRUE;
}

}  // namespace

jlong getBasePointer(JNIEnv* env, jobject buffer) {
    if (buffer == nullptr) return 0;
    char* address = static_cast<char*>(env->GetDirectBufferAddress(buffer));
    if (address == nullptr) return 0;
    const NioClasses* nio = nioClasses(env);
    if (nio == nullptr) return 0;
    const jlong position = positionBytes(env, *nio, buffer);
    if (position < 0) return 0;
    return reinterpret_cast<jlong>(address + position);
}

jobject getBaseArray(JNIEnv* env, jobject buffer) {
    if (buffer == nullptr) return nullptr;
    const NioClasses* nio = nioClasses(env);
    if (nio == nullptr || !reachableArray(env, *nio, buffer)) return nullptr;
    jobject array = env->CallObjectMethod(buffer, nio->array);
    return env->ExceptionCheck() ? nullptr : array;
}

jint getBaseArrayOffset(JNIEnv* env, jobject buffer) {
    if (buffer == nullptr) return 0;
    const NioClasses* nio = nioClasses(env);
    if (nio == nullptr || !reachableArray(env, *nio, buffer)) return 0;
    const jint arrayOffset = env->CallIntMethod(buffer, nio->arrayOffset);
    if (env->ExceptionCheck()) return 0;
    const jint position = env->CallIntMethod(buffer, nio->position);
    if (env->ExceptionCheck()) return 0;
    return (arrayOffset + position) << elementShift(env, *nio, buffer);
}

#endif

}  // namespace platform
