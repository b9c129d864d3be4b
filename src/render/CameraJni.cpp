// Es2Camera natives: convert, forward to Camera, convert back. The Es2Node natives apply to a
// camera through the same handle.
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "bridge/JniBoundary.h"
#include "render/Camera.h"
#include "render/RenderManager.h"
#include "render/RenderTarget.h"

// The VM finds these functions by symbol name, so the prefix must match the Java package and class
// exactly.
#define CAMERA_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2Camera_##name

extern "C" {

JNIEXPORT jlong JNICALL CAMERA_JNI(nativeInit)(JNIEnv* env, jobject) {
    return wrapJni(env, [&] { return toHandle(new Camera()); });
}

JNIEXPORT void JNICALL CAMERA_JNI(destroyImpl)(JNIEnv*, jobject, jlong handle) {
    // A render target still holding the camera is left without one, and a warning is logged. The
    // Es2Node natives must not use this handle afterwards either.
    destroyHandle<Camera>(handle);
}

JNIEXPORT void JNICALL CAMERA_JNI(setRenderTargetImpl)(JNIEnv*, jobject, jlong handle,
                                                       jlong target) {
    // Must come before setLive and the draw calls, which do nothing but log while the camera has
    // no target.
    fromHandle<Camera>(handle)->setRenderTarget(fromHandle<RenderTarget>(target));
}

JNIEXPORT void JNICALL CAMERA_JNI(setWorldTransformImpl)(JNIEnv* env, jobject, jlong handle,
                                                         jfloatArray view) {
    matrix4x4 matrix;
    // Column-major, with the translation in elements 12 to 14. A failed read keeps the previous
    // view.
    if (!readFloats(env, view, 16, matrix.m)) return;
    fromHandle<Camera>(handle)->setWorldTransform(matrix);
}

JNIEXPORT void JNICALL CAMERA_JNI(preDrawImpl)(JNIEnv*, jobject, jlong handle) {
    fromHandle<Camera>(handle)->preDraw(nullptr);
}

JNIEXPORT void JNICALL CAMERA_JNI(postDrawImpl)(JNIEnv*, jobject, jlong handle) {
    fromHandle<Camera>(handle)->postDraw(nullptr);
}

JNIEXPORT void JNICALL CAMERA_JNI(setLive)(JNIEnv* env, jobject, jlong handle, jboolean live,
                                           jlong renderManager) {
    wrapJni(env, [&] {
        fromHandle<Camera>(handle)->setLive(live == 1, fromHandle<RenderManager>(renderManager));
    });
}

JNIEXPORT void JNICALL CAMERA_JNI(setFrustumImpl)(JNIEnv*, jobject, jlong handle, jfloat zNear,
                                                  jfloat zFar, jfloat fieldOfView) {
    // The angle is in radians across the longer side: 1.5708 with near 1 makes a landscape near
    // plane 2 wide.
    fromHandle<Camera>(handle)->setFrustum(zNear, zFar, fieldOfView);
}

JNIEXPORT void JNICALL CAMERA_JNI(setPickRegionSizeImpl)(JNIEnv* env, jobject, jlong handle,
                                                         jint rows, jint columns) {
    // The old grid is dropped before the size is checked, so a refused size such as 5 x 7 (35
    // cells) leaves none.
    wrapJni(env, [&] { fromHandle<Camera>(handle)->setPickRegionSize(rows, columns); });
}

JNIEXPORT jint JNICALL CAMERA_JNI(getRegionForPointImpl)(JNIEnv*, jobject, jlong handle, jfloat x,
                                                         jfloat y, jfloat z) {
    // -1 has every bit set, so callers must rule it out before using the result as a mask.
    return fromHandle<Camera>(handle)->getRegionForPoint(x, y, z);
}

JNIEXPORT jboolean JNICALL CAMERA_JNI(rayThroughPixelImpl)(JNIEnv* env, jobject, jlong handle,
                                                           jfloat x, jfloat y, jfloatArray origin,
                                                           jfloatArray direction) {
    // Both arrays are checked before either is written, so a bad direction array cannot leave
    // origin changed.
    if (!checkArray(env, origin, 4) || !checkArray(env, direction, 3)) return JNI_FALSE;
    vector4 rayOrigin;
    vector3 rayDirection;
    // Pixel (400, 300) of an 800 x 600 target with a centred projection gives direction (0, 0,
    // -1).
    if (!fromHandle<Camera>(handle)->rayThroughPixel(x, y, rayOrigin, rayDirection)) {
        return JNI_FALSE;
    }
    // Relies on the vector's components lying in memory as consecutive floats, starting at x.
    writeFloats(env, origin, 4, &rayOrigin.x);
    writeFloats(env, direction, 3, &rayDirection.x);
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL CAMERA_JNI(projectImpl)(JNIEnv* env, jobject, jlong handle,
                                                   jfloatArray point, jfloatArray result) {
    float p[3];
    if (!readFloats(env, point, 3, p) || !checkArray(env, result, 3)) return JNI_FALSE;
    vector3 out;
    // With no model matrix the point is taken as world space. Only w = 0 fails: a point behind the
    // camera still returns true, with its x and y mirrored.
    if (!fromHandle<Camera>(handle)->project(vector3{p[0], p[1], p[2]}, out, nullptr)) {
        return JNI_FALSE;
    }
    const float written[3] = {out.x, out.y, out.z};
    writeFloats(env, result, 3, written);
    return JNI_TRUE;
}

JNIEXPORT void JNICALL CAMERA_JNI(setStereoscopicRenderingImpl)(JNIEnv*, jobject, jlong handle,
                                                                jboolean enabled,
                                                                jfloat separationFactor,
                                                                jfloat convergenceFactor,
                                                                jboolean defaultStereo) {
    // The factors count only when defaultStereo is false. A screen distance of 500 gives
    // separation 25 and convergence 500; factors of 0.2 raise them to 30 and 600.
    fromHandle<Camera>(handle)->setStereoscopicRendering(
        enabled != JNI_FALSE, separationFactor, convergenceFactor, defaultStereo != JNI_FALSE);
}

JNIEXPORT void JNICALL CAMERA_JNI(setActiveCameraPassImpl)(JNIEnv*, jobject, jlong handle,
                                                           jint pass) {
    // In stereo any pass other than 0 is the right eye: with a target 960 wide its viewport starts
    // at x = 960. The pass also selects the view-projection, so set it before drawing each eye.
    fromHandle<Camera>(handle)->setActiveCameraPass(pass);
}

}  // extern "C"
