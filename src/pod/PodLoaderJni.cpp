// PodLoader natives: the scene handle is a PodScene. Object handles handed out are those of the
// renderer classes the managed side uses them with (Es2Shape3D, Es2Light, Es2Camera, Es2Node,
// and the GeometryLoader taken by Es2InterleavedGeometryBuffers).
#include <jni.h>

#include "bridge/Handle.h"
#include "bridge/JniArrays.h"
#include "bridge/JniBoundary.h"
#include "geometry/GeometryLoader.h"
#include "pod/PodCamera.h"
#include "pod/PodGroup.h"
#include "pod/PodLight.h"
#include "pod/PodLoaderStrings.h"
#include "pod/PodMesh.h"
#include "pod/PodScene.h"
#include "pod/PodShape.h"

// The VM finds each native by its exported name, so the package and class spelled here, and each
// name passed in, must match the managed declaration; a mismatch only shows as an
// UnsatisfiedLinkError at the first call.
#define LOADER_JNI(name) Java_com_veltrano_lumenx_utils_podloader_PodLoader_##name

namespace {

// A jlong carries no type, so the type named here must stay the one init passes to toHandle.
PodScene* scene(jlong handle) {
    return fromHandle<PodScene>(handle);
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL LOADER_JNI(init)(JNIEnv* env, jobject, jbyteArray contents) {
    // 0 is the managed side's sign that no scene was created.
    if (!checkArray(env, contents, 0)) return 0;
    const jsize length = env->GetArrayLength(contents);
    jbyte* bytes = env->GetByteArrayElements(contents, nullptr);
    // When GetByteArrayElements fails, bytes is null, and the length passed becomes 0 so that the
    // array's real length is never paired with a null pointer. The bytes are released right after
    // construction, which works because PodModel copies all it keeps out of them.
    PodScene* loaded = wrapJni(env, [&] {
        return new PodScene(reinterpret_cast<const char*>(bytes), bytes ? length : 0);
    });
    // Releasing is allowed with an exception pending, and must happen either way.
    if (bytes != nullptr) env->ReleaseByteArrayElements(contents, bytes, 0);
    return toHandle(loaded);
}

// Mesh handles from getMeshLoader end with the scene, while geometry already filled from a mesh
// can share the model's memory and keep drawing.
JNIEXPORT void JNICALL LOADER_JNI(destroy)(JNIEnv*, jobject, jlong handle) {
    destroyHandle<PodScene>(handle);
}

JNIEXPORT jint JNICALL LOADER_JNI(getNumShapesImpl)(JNIEnv*, jobject, jlong handle) {
    return scene(handle)->getNumShapes();
}

JNIEXPORT jint JNICALL LOADER_JNI(getNumMeshsImpl)(JNIEnv*, jobject, jlong handle) {
    return scene(handle)->getNumMeshes();
}

JNIEXPORT jint JNICALL LOADER_JNI(getNumFramesImpl)(JNIEnv*, jobject, jlong handle) {
    return scene(handle)->getNumFrames();
}

JNIEXPORT jint JNICALL LOADER_JNI(getNumTexturesImpl)(JNIEnv*, jobject, jlong handle) {
    return scene(handle)->getNumTextures();
}

JNIEXPORT jint JNICALL LOADER_JNI(getNumGroupsImpl)(JNIEnv*, jobject, jlong handle) {
    return scene(handle)->getNumGroups();
}

JNIEXPORT jint JNICALL LOADER_JNI(getNumLightsImpl)(JNIEnv*, jobject, jlong handle) {
    return scene(handle)->getNumLights();
}

JNIEXPORT jint JNICALL LOADER_JNI(getNumCamerasImpl)(JNIEnv*, jobject, jlong handle) {
    return scene(handle)->getNumCameras();
}

JNIEXPORT jint JNICALL LOADER_JNI(getNumMaterialsImpl)(JNIEnv*, jobject, jlong handle) {
    return scene(handle)->getNumMaterials();
}

JNIEXPORT jlong JNICALL LOADER_JNI(getShapePtr)(JNIEnv*, jobject, jlong handle, jint i) {
    // The cast to the base comes before the pointer turns into an integer. Whoever turns the
    // handle back names the base type, and a base subobject may sit at a different address than
    // the whole object.
    return toHandle(static_cast<Shape3D*>(scene(handle)->getShape(i)));
}

JNIEXPORT jlong JNICALL LOADER_JNI(getMeshLoader)(JNIEnv*, jobject, jlong handle, jint i) {
    return toHandle(static_cast<GeometryLoader*>(scene(handle)->getMesh(i)));
}

JNIEXPORT jlong JNICALL LOADER_JNI(getLightNodeImpl)(JNIEnv*, jobject, jlong handle, jint i) {
    return toHandle(static_cast<Light*>(scene(handle)->getLight(i)));
}

JNIEXPORT jint JNICALL LOADER_JNI(getLightTypeImpl)(JNIEnv*, jobject, jlong handle, jint i) {
    return scene(handle)->getLightType(i);
}

JNIEXPORT jlong JNICALL LOADER_JNI(getCameraNodeImpl)(JNIEnv*, jobject, jlong handle, jint i) {
    return toHandle(static_cast<Camera*>(scene(handle)->getCamera(i)));
}

// The argument is a node index, so it is not interchangeable with the i of getGroupAtImpl, which
// goes to a different lookup.
JNIEXPORT jlong JNICALL LOADER_JNI(getGroupImpl)(JNIEnv*, jobject, jlong handle, jint nodeIndex) {
    return toHandle(static_cast<Node*>(scene(handle)->getGroup(nodeIndex)));
}

JNIEXPORT jlong JNICALL LOADER_JNI(getGroupAtImpl)(JNIEnv*, jobject, jlong handle, jint i) {
    return toHandle(static_cast<Node*>(scene(handle)->getGroupAt(i)));
}

JNIEXPORT jstring JNICALL LOADER_JNI(getTextureName)(JNIEnv* env, jobject, jlong handle, jint i) {
    // Bytes that are not modified UTF-8 become '?', so a name ending in a lone byte 0xE9 arrives
    // ending in '?'. A null name gives a null string.
    return wrapJni(env, [&] { return newStringFromModel(env, scene(handle)->getTextureName(i)); });
}

JNIEXPORT jboolean JNICALL LOADER_JNI(getSceneBoundImpl)(JNIEnv* env, jobject, jlong handle,
                                                         jint frame, jfloatArray out) {
    if (!checkArray(env, out, 4)) return JNI_FALSE;
    PodSceneBound bound;
    const bool found = wrapJni(
        env, [&] { return scene(handle)->getSceneBound(static_cast<float>(frame), bound); });
    if (!found) return JNI_FALSE;
    // Centre first, radius last: centre (1, 2, 3) with radius 5 is written as 1, 2, 3, 5.
    const float sphere[4] = {bound.center[0], bound.center[1], bound.center[2], bound.radius};
    writeFloats(env, out, 4, sphere);
    return JNI_TRUE;
}

// A failed read leaves a PodModel with every count 0, so the counts alone cannot tell a damaged
// file from an empty scene.
JNIEXPORT jstring JNICALL LOADER_JNI(getReadFailureImpl)(JNIEnv* env, jobject, jlong handle) {
    return wrapJni(env, [&] { return newStringFromModel(env, scene(handle)->getReadFailure()); });
}

// The frame may be fractional: PodModel splits 2.25 into key index 2 and blend 0.25.
JNIEXPORT void JNICALL LOADER_JNI(setFrameImpl)(JNIEnv*, jobject, jlong handle, jfloat frame) {
    scene(handle)->setFrame(frame);
}

JNIEXPORT void JNICALL LOADER_JNI(getMaterialDataImpl)(JNIEnv* env, jobject, jlong handle, jint i,
                                                       jfloatArray out) {
    float values[11];
    if (!checkArray(env, out, 11)) return;
    // values is uninitialized until the lookup succeeds, so it is copied out only then; otherwise
    // out keeps its old contents and the caller gets no result code.
    if (scene(handle)->getMaterialData(i, values)) writeFloats(env, out, 11, values);
}

JNIEXPORT void JNICALL LOADER_JNI(getBackgroundColorImpl)(JNIEnv* env, jobject, jlong handle,
                                                          jfloatArray out) {
    float color[3];
    scene(handle)->getBackgroundColor(color);
    writeFloats(env, out, 3, color);
}

JNIEXPORT void JNICALL LOADER_JNI(getAmbientColorImpl)(JNIEnv* env, jobject, jlong handle,
                                                       jfloatArray out) {
    float color[3];
    scene(handle)->getAmbientColor(color);
    writeFloats(env, out, 3, color);
}

JNIEXPORT jboolean JNICALL LOADER_JNI(getBlendDataImpl)(JNIEnv* env, jobject, jlong handle, jint i,
                                                        jintArray out) {
    int values[6];
    // The array is checked first, so the lookup does not run when out is rejected.
    if (!checkArray(env, out, 6) || !scene(handle)->getBlendData(i, values)) return JNI_FALSE;
    jint converted[6];
    for (int k = 0; k < 6; ++k) converted[k] = values[k];
    // True means that the lookup succeeded and all six values reached out.
    return writeInts(env, out, 6, converted) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
