// Es2Shape3D natives: convert, forward to Shape3D, convert back.
#include <jni.h>

#include <algorithm>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "bridge/JniBoundary.h"
#include "geometry/GeometryBuffers.h"
#include "render/Camera.h"
#include "render/RenderManager.h"
#include "render/Shape3D.h"
#include "render/State.h"

// Lets managed code own and drive a shape through a jlong handle. Each call turns its handles into
// pointers and its Java arrays into stack copies, makes one request of the shape, and copies a
// result back only after the request has answered. The array natives give up before touching the
// shape when an array cannot be read. No state is kept here between calls, so what one call leaves
// for the next, such as the region mask, lives in the shape. The macro spells the exported symbol
// the JVM looks up, so it must follow the managed class's package and name.
#define SHAPE_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2Shape3D_##name

namespace {

// The handle must belong to a shape not yet destroyed, since the natives call straight through the
// result.
Shape3D* shapeOf(jlong handle) {
    return fromHandle<Shape3D>(handle);
}
Camera* cameraOf(jlong handle) {
    return fromHandle<Camera>(handle);
}

// The triangle queries. The result arrays are read first so that a miss, which writes nothing,
// hands them back as they came.
template <typename Query>
jboolean triangleQuery(JNIEnv* env, jfloatArray origin, jfloatArray direction, jfloatArray uvtOut,
                       jfloatArray pointOut, Query query) {
    // Reading through &rayOrigin.x fills the whole vector, which relies on x, y, z and w being
    // consecutive floats.
    vector4 rayOrigin;
    vector3 rayDirection;
    float uvt[3];
    float point[3];
    if (!readFloats(env, origin, 4, &rayOrigin.x) ||
        !readFloats(env, direction, 3, &rayDirection.x) || !readFloats(env, uvtOut, 3, uvt) ||
        !readFloats(env, pointOut, 3, point)) {
        return JNI_FALSE;
    }
    const bool hit = query(rayOrigin, rayDirection, uvt, point);
    writeFloats(env, uvtOut, 3, uvt);
    writeFloats(env, pointOut, 3, point);
    return hit;
}

}  // namespace

extern "C" {

// The returned handle is the managed side's only hold on the shape, to be given back through
// destroyImpl.
JNIEXPORT jlong JNICALL SHAPE_JNI(initNative)(JNIEnv* env, jobject) {
    return wrapJni(env, [&] { return toHandle(new Shape3D()); });
}

JNIEXPORT void JNICALL SHAPE_JNI(destroyImpl)(JNIEnv*, jobject, jlong handle) {
    destroyHandle<Shape3D>(handle);
}

JNIEXPORT void JNICALL SHAPE_JNI(setWorldTransformImpl)(JNIEnv* env, jobject, jlong handle,
                                                        jfloatArray matrix) {
    matrix4x4 world;
    // An unreadable matrix leaves the shape with its previous world transform. The 16 floats are
    // taken in the order of matrix4x4::m, without transposing.
    if (!readFloats(env, matrix, 16, world.m)) return;
    shapeOf(handle)->setWorldTransform(world);
}

JNIEXPORT void JNICALL SHAPE_JNI(setLiveImpl)(JNIEnv*, jobject, jlong handle, jboolean live,
                                              jlong renderManager) {
    // Only JNI_TRUE counts as live; another nonzero jboolean would mean non-live.
    shapeOf(handle)->setLive(live == 1, fromHandle<RenderManager>(renderManager));
}

JNIEXPORT void JNICALL SHAPE_JNI(setGeometryBuffersImpl)(JNIEnv*, jobject, jlong handle,
                                                         jlong geometry) {
    shapeOf(handle)->setGeometryBuffer(fromHandle<GeometryBuffers>(geometry));
}

// Slots from count on keep their contents; count 0 removes the pass's states.
JNIEXPORT void JNICALL SHAPE_JNI(setStatesImpl)(JNIEnv* env, jobject, jlong handle,
                                                jlongArray states, jint count, jint pass) {
    wrapJni(env, [&] {
        Shape3D* shape = shapeOf(handle);
        if (!Shape3D::isValidPass(pass)) {
            shape->setStates(nullptr, pass);  // logs the refusal
            return;
        }
        // Decided before the states array is looked at, so that array may be null when count is 0.
        if (count <= 0) {
            shape->setStates(nullptr, pass);
            return;
        }
        // Caps the copy at the size of handles: a count of 12 uses 10 entries and ignores the last
        // two, while a count of 3 needs only three entries in the array.
        const int used = std::min<int>(count, STATE_COUNT);
        if (!checkArray(env, states, used)) return;
        jlong handles[STATE_COUNT];
        env->GetLongArrayRegion(states, 0, used, handles);
        // A failed copy leaves handles unfilled. Returning here, before the allocation, leaves
        // nothing to free and the pass as it was.
        if (env->ExceptionCheck()) return;
        // A new array through the setter, so that the edit is counted; the slots past count
        // come from the old one.
        State** array = new State*[STATE_COUNT]();
        // With count 3 and an existing array, slots 3 to 9 keep their states and 0 to 2 are
        // replaced below. Without one, the zeroed allocation leaves slots 3 to 9 null.
        if (State* const* current = shape->getStates(pass)) {
            std::copy(current, current + STATE_COUNT, array);
        }
        for (int i = 0; i < used; ++i) array[i] = fromHandle<State>(handles[i]);
        // The shape owns the array from here on, so it must not be freed or kept in this function.
        shape->setStates(array, pass);
    });
}

JNIEXPORT void JNICALL SHAPE_JNI(setStateImpl)(JNIEnv* env, jobject, jlong handle, jlong state,
                                               jint slot, jint pass) {
    // Run inside wrapJni like the other natives that allocate: setState creates the pass's array
    // when a state arrives for a pass without one.
    wrapJni(env, [&] { shapeOf(handle)->setState(fromHandle<State>(state), slot, pass); });
}

JNIEXPORT void JNICALL SHAPE_JNI(drawImpl)(JNIEnv*, jobject, jlong handle, jint pass,
                                           jlong camera) {
    if (refusedNullHandle(camera, "Shape3D", "drawImpl", "camera")) return;
    // The result of drawAlone is dropped, so the managed side is not told when nothing was drawn.
    shapeOf(handle)->drawAlone(pass, cameraOf(camera));
}

JNIEXPORT jint JNICALL SHAPE_JNI(getFrustumStateImpl)(JNIEnv*, jobject, jlong handle,
                                                      jlong camera) {
    return shapeOf(handle)->inFrustum(cameraOf(camera));
}

JNIEXPORT jint JNICALL SHAPE_JNI(getRegionMaskImpl)(JNIEnv*, jobject, jlong handle) {
    // Reads the stored mask without testing a frustum; a new shape gives 0.
    return shapeOf(handle)->getRegionMask();
}

JNIEXPORT jboolean JNICALL SHAPE_JNI(hasBonesImpl)(JNIEnv*, jobject, jlong handle) {
    return shapeOf(handle)->hasBones();
}

JNIEXPORT jboolean JNICALL SHAPE_JNI(hitTestImpl)(JNIEnv* env, jobject, jlong handle, jlong camera,
                                                  jfloatArray origin, jfloatArray direction) {
    vector4 rayOrigin;
    vector3 rayDirection;
    if (!readFloats(env, origin, 4, &rayOrigin.x) ||
        !readFloats(env, direction, 3, &rayDirection.x)) {
        return JNI_FALSE;
    }
    // The overload without result pointers tests the bounding sphere only, so true does not
    // promise that a triangle is met.
    return shapeOf(handle)->hitTest(cameraOf(camera), rayOrigin, rayDirection);
}

JNIEXPORT jboolean JNICALL SHAPE_JNI(hitTestTriangleImpl)(JNIEnv* env, jobject, jlong handle,
                                                          jlong camera, jfloatArray origin,
                                                          jfloatArray direction,
                                                          jfloatArray result1,
                                                          jfloatArray result2) {
    return triangleQuery(env, origin, direction, result1, result2,
                         [&](const vector4& o, const vector3& d, float* uvt, float* point) {
                             // The two extra pointers select the triangle overload, whose hit need
                             // not be the nearest one; pickNearestImpl gives that.
                             return shapeOf(handle)->hitTest(cameraOf(camera), o, d, uvt, point);
                         });
}

JNIEXPORT jboolean JNICALL SHAPE_JNI(getWorldBoundImpl)(JNIEnv* env, jobject, jlong handle,
                                                        jfloatArray out) {
    if (!checkArray(env, out, 4)) return JNI_FALSE;
    Shape3D* shape = shapeOf(handle);
    // Without geometry, or with geometry that has no bound, there is no sphere to report: out
    // stays untouched and the caller must go by the false.
    if (shape->getGeometryBuffer() == nullptr ||
        shape->getGeometryBuffer()->getBound() == nullptr) {
        return JNI_FALSE;
    }
    // The bound follows the world matrix lazily, so it has to be fetched through this getter to be
    // current.
    const Sphere& bound = shape->getWorldBound();
    const vector3 center = bound.getPosition();
    // Centre first, radius last: centre (1, 2, 3) with radius 5 arrives as {1, 2, 3, 5}.
    const float sphere[4] = {center.x, center.y, center.z, bound.getRadius()};
    writeFloats(env, out, 4, sphere);
    return JNI_TRUE;
}

// The nearest triangle hit in front of the eye: the same arrays as hitTestTriangleImpl.
JNIEXPORT jboolean JNICALL SHAPE_JNI(pickNearestImpl)(JNIEnv* env, jobject, jlong handle,
                                                      jlong camera, jfloatArray origin,
                                                      jfloatArray direction, jfloatArray uvt,
                                                      jfloatArray point) {
    return triangleQuery(env, origin, direction, uvt, point,
                         [&](const vector4& o, const vector3& d, float* hitUvt, float* hitPoint) {
                             return shapeOf(handle)->pickNearest(cameraOf(camera), o, d, hitUvt,
                                                                 hitPoint);
                         });
}

JNIEXPORT jboolean JNICALL SHAPE_JNI(projectImpl)(JNIEnv* env, jobject, jlong handle, jlong camera,
                                                  jfloatArray point, jfloatArray result) {
    vector3 p;
    // The result array is checked before projecting, so a bad one ends the call early. When
    // project returns false, result keeps its old contents.
    if (!readFloats(env, point, 3, &p.x) || !checkArray(env, result, 3)) return JNI_FALSE;
    vector3 out;
    if (!shapeOf(handle)->project(cameraOf(camera), p, out)) return JNI_FALSE;
    writeFloats(env, result, 3, &out.x);
    return JNI_TRUE;
}

}  // extern "C"
