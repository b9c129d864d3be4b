// Natives of com.veltrano.lumenx.vecmath.Matrix3f: 3x3 helpers over managed float arrays
// (9 elements for matrices, 3 for vectors). The methods are static and carry no handle.
#include <jni.h>

#include "bridge/JniArrays.h"
#include "math/Matrix3x3.h"

namespace {

// Checks each array against its length, pins the arrays in argument order, runs op on them and
// releases them in the same order with mode 0 so the results are copied back. Nothing runs when
// a check or a pin fails; the JVM then has an exception pending for the caller. A pinned array
// has no bounds of its own: a short one would be read and written past its end.
template <size_t N, typename Op>
void withPinnedArrays(JNIEnv* env, jfloatArray (&arrays)[N], const jsize (&lengths)[N], Op op) {
    for (size_t i = 0; i < N; ++i) {
        if (!checkArray(env, arrays[i], lengths[i])) return;
    }
    float* pinned[N] = {};
    bool ok = true;
    for (size_t i = 0; i < N && ok; ++i) {
        pinned[i] = static_cast<float*>(env->GetPrimitiveArrayCritical(arrays[i], nullptr));
        ok = pinned[i] != nullptr;
    }
    if (ok) op(pinned);
    for (size_t i = 0; i < N; ++i) {
        if (pinned[i] != nullptr) env->ReleasePrimitiveArrayCritical(arrays[i], pinned[i], 0);
    }
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_veltrano_lumenx_vecmath_Matrix3f_multiplyM3M3(JNIEnv* env, jclass,
                                                                              jfloatArray result,
                                                                              jfloatArray left,
                                                                              jfloatArray right) {
    jfloatArray arrays[] = {result, left, right};
    withPinnedArrays(env, arrays, {9, 9, 9}, [](float* const* p) { multM3M3(p[0], p[1], p[2]); });
}

JNIEXPORT void JNICALL Java_com_veltrano_lumenx_vecmath_Matrix3f_multiplyM3V3(JNIEnv* env, jclass,
                                                                              jfloatArray result,
                                                                              jfloatArray matrix,
                                                                              jfloatArray vector) {
    jfloatArray arrays[] = {result, matrix, vector};
    withPinnedArrays(env, arrays, {3, 9, 3}, [](float* const* p) { multM3V3(p[0], p[1], p[2]); });
}

JNIEXPORT void JNICALL Java_com_veltrano_lumenx_vecmath_Matrix3f_invertM3(JNIEnv* env, jclass,
                                                                          jfloatArray result,
                                                                          jfloatArray source) {
    jfloatArray arrays[] = {result, source};
    withPinnedArrays(env, arrays, {9, 9}, [](float* const* p) { inverseM3(p[0], p[1]); });
}

}  // extern "C"
