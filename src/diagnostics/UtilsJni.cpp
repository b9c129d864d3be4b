// Utils natives (com.veltrano.lumenx.android.utils.Utils): convert the path, forward.
#include <jni.h>

#include "diagnostics/AllocationDump.h"

namespace {

// A null string reaches the dump as a null path, which it reports as a file it cannot open.
// Null back from the JVM with a string given means it ran out of memory and left an
// OutOfMemoryError pending: nothing is dumped then.
template <class Dump>
void withPath(JNIEnv* env, jstring path, Dump dump) {
    if (path == nullptr) {
        dump(nullptr);
        return;
    }
    const char* chars = env->GetStringUTFChars(path, nullptr);
    if (chars == nullptr) return;
    dump(chars);
    env->ReleaseStringUTFChars(path, chars);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_veltrano_lumenx_android_utils_Utils_dumpNativeAllocations(
    JNIEnv* env, jclass, jstring path) {
    withPath(env, path, [](const char* p) { dump_to_log(p); });
}

JNIEXPORT void JNICALL Java_com_veltrano_lumenx_android_utils_Utils_dumpNativeAllocationData(
    JNIEnv* env, jclass, jstring path) {
    withPath(env, path, [](const char* p) { dump_malloc_leak_info(p, false); });
}

}  // extern "C"
