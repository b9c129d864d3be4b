// Es2InterleavedGeometryBuffers natives. Vertex and index data arrive in direct buffers and are
// used in place: the managed side keeps those buffers alive and unchanged while the geometry
// may read them. Destruction and the live switch are Es2GeometryBuffers'.
#include <jni.h>

#include <cstdlib>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "bridge/JniBoundary.h"
#include "bridge/Log.h"
#include "geometry/GeometryLoader.h"
#include "geometry/spatial/Sphere.h"
#include "mesh/InterleavedGeometryBuffers.h"

// Builds the exported symbol the JVM looks up for a native method, so renaming the Java class or
// its package means changing it here too.
#define INTERLEAVED_JNI(name) \
    Java_com_veltrano_lumenx_renderer_nativees2_Es2InterleavedGeometryBuffers_##name

namespace {

// A buffer that is not direct has no address and reads as empty.
struct DirectBuffer {
    void* address;
    // Counted in elements of the buffer's own type, as JNI reports it: an IntBuffer of 24 indices
    // gives 24, a ByteBuffer over the same memory 96.
    long long capacity;
};

// Turns null and non-direct buffers into the same empty result, so callers need no checks of their
// own and pass on a null address with a capacity of 0.
DirectBuffer directBuffer(JNIEnv* env, jobject buffer) {
    if (buffer == nullptr) return {nullptr, 0};
    void* address = env->GetDirectBufferAddress(buffer);
    const jlong capacity = env->GetDirectBufferCapacity(buffer);
    if (address == nullptr || capacity < 0) return {nullptr, 0};
    return {address, capacity};
}

// The downcast is unchecked: it relies on the bound of an interleaved geometry being a Sphere. The
// position and radius getters below fetch it again at each call.
Sphere* boundOf(jlong handle) {
    return static_cast<Sphere*>(fromHandle<InterleavedGeometryBuffers>(handle)->getBound());
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL INTERLEAVED_JNI(initNative)(JNIEnv* env, jobject) {
    return wrapJni(env, [&] { return toHandle(new InterleavedGeometryBuffers()); });
}

JNIEXPORT void JNICALL INTERLEAVED_JNI(setInterleavedBufferImpl)(JNIEnv* env, jobject, jlong handle,
                                                                 jint mode, jobject vertices) {
    wrapJni(env, [&] {
        InterleavedGeometryBuffers* geometry = fromHandle<InterleavedGeometryBuffers>(handle);
        const DirectBuffer data = directBuffer(env, vertices);
        geometry->setInterleavedBuffer(getGlMode(mode), static_cast<float*>(data.address),
                                       geometry->vertexCountForCapacity(data.capacity));
    });
}

JNIEXPORT void JNICALL INTERLEAVED_JNI(setInterleavedIndexedBufferImpl)(JNIEnv* env, jobject,
                                                                        jlong handle, jint mode,
                                                                        jobject vertices,
                                                                        jobjectArray strips) {
    wrapJni(env, [&] {
        // Runs before GetArrayLength, which needs a real array; a rejected one leaves the geometry
        // with its former buffers.
        if (!checkArray(env, strips, 0)) return;
        InterleavedGeometryBuffers* geometry = fromHandle<InterleavedGeometryBuffers>(handle);
        const jsize count = env->GetArrayLength(strips);
        // The geometry takes both arrays over and frees them with free().
        void** pointers = static_cast<void**>(std::malloc(sizeof(void*) * (count > 0 ? count : 1)));
        // At least one element is requested, because malloc(0) may return null and an empty strip
        // array would then be taken for running out of memory.
        int* counts = static_cast<int*>(std::malloc(sizeof(int) * (count > 0 ? count : 1)));
        if (pointers == nullptr || counts == nullptr) {
            // Either allocation may have failed alone; free(nullptr) does nothing, so both can be
            // released without asking which. Ownership has not passed to the geometry yet at this
            // point.
            std::free(pointers);
            std::free(counts);
            loge_impl("Es2InterleavedGeometryBuffer", "Out of memory for %d index strips",
                      static_cast<int>(count));
            return;
        }
        for (jsize i = 0; i < count; ++i) {
            jobject strip = env->GetObjectArrayElement(strips, i);
            const DirectBuffer indices = directBuffer(env, strip);
            // A null or non-direct element keeps its slot as a null pointer with count 0, so later
            // strips keep their numbers; picking skips such a strip.
            pointers[i] = indices.address;
            // The geometry takes int counts, so a larger capacity is cut to the largest int
            // instead of wrapping to a negative number.
            counts[i] =
                indices.capacity > 0x7fffffff ? 0x7fffffff : static_cast<int>(indices.capacity);
            // Without this a long array would pile up one local reference per strip until the
            // native call returns, and the room for those is limited.
            env->DeleteLocalRef(strip);
        }
        const DirectBuffer data = directBuffer(env, vertices);
        // From here on the two arrays belong to the geometry and must not be freed or changed
        // here. The index type is fixed at 32 bits, so the strip buffers have to hold int data.
        geometry->setInterleavedIndexedBuffer(getGlMode(mode), static_cast<float*>(data.address),
                                              geometry->vertexCountForCapacity(data.capacity),
                                              pointers, count, counts, GL_UNSIGNED_INT);
    });
}

JNIEXPORT void JNICALL INTERLEAVED_JNI(setInterleavedBuffer2Impl)(JNIEnv* env, jobject,
                                                                  jlong handle, jlong loader) {
    if (refusedNullHandle(loader, "InterleavedGeometryBuffers", "setInterleavedBuffer2Impl",
                          "loader")) {
        return;
    }
    wrapJni(env, [&] {
        fromHandle<InterleavedGeometryBuffers>(handle)->setInterleavedBuffer(
            fromHandle<GeometryLoader>(loader));
    });
}

JNIEXPORT void JNICALL INTERLEAVED_JNI(createQuadImpl)(JNIEnv* env, jobject, jlong handle,
                                                       jfloat width, jfloat height, jfloat uLeft,
                                                       jfloat vTop, jfloat uRight, jfloat vBottom,
                                                       jint color0, jint color1, jint color2,
                                                       jint color3) {
    wrapJni(env, [&] {
        // The texture bounds go on in the order they arrive, left, top, right, bottom, whereas the
        // NinePatch natives reorder theirs to left, right, top, bottom.
        fromHandle<InterleavedGeometryBuffers>(handle)->setQuadGeom(
            width, height, uLeft, vTop, uRight, vBottom, color0, color1, color2, color3);
    });
}

JNIEXPORT jfloat JNICALL INTERLEAVED_JNI(getBoundingSpherePosXImpl)(JNIEnv*, jobject,
                                                                    jlong handle) {
    return boundOf(handle)->getPosition().x;
}

JNIEXPORT jfloat JNICALL INTERLEAVED_JNI(getBoundingSpherePosYImpl)(JNIEnv*, jobject,
                                                                    jlong handle) {
    return boundOf(handle)->getPosition().y;
}

JNIEXPORT jfloat JNICALL INTERLEAVED_JNI(getBoundingSpherePosZImpl)(JNIEnv*, jobject,
                                                                    jlong handle) {
    return boundOf(handle)->getPosition().z;
}

JNIEXPORT jfloat JNICALL INTERLEAVED_JNI(getBoundingSphereRadiusImpl)(JNIEnv*, jobject,
                                                                      jlong handle) {
    return boundOf(handle)->getRadius();
}

}  // extern "C"
