// The PodLoader, PodNode, PodShape, PodGroup, PodLight and PodCamera natives as the JVM calls
// them, with the embedded JVM's own arrays and strings, and then the Java peers themselves
// driving a scene written with PodWriter:
// - every count, handle and getter, handles usable as the renderer classes they stand for;
// - outputs written only where the call succeeds, null strings for absent names, names that are
//   not UTF-8 handed over repaired;
// - the peers building the hierarchy, animating it and reading world matrices back.
#include <gtest/gtest.h>

#include <string>

#include "PodSceneFixture.h"
#include "bridge/Handle.h"
#include "geometry/GeometryLoader.h"
#include "pod/PodCamera.h"
#include "pod/PodGroup.h"
#include "pod/PodLight.h"
#include "pod/PodMesh.h"
#include "pod/PodShape.h"
#include "support/EmbeddedJvm.h"
#include "support/LogCapture.h"

using namespace podscenetest;

extern "C" {
// Pastes the method name onto the exported symbol the JVM looks up: LOADER(init) becomes
// Java_com_veltrano_lumenx_utils_podloader_PodLoader_init. The declarations are written by hand
// inside extern "C", so the linker matches them by name alone. A parameter list that differs from
// the definition still links and then passes wrong arguments, so change both together.
#define LOADER(name) Java_com_veltrano_lumenx_utils_podloader_PodLoader_##name
// Returns a scene handle that the caller must give back to destroy, even when the bytes could not
// be read. The tests pass a null jobject to these natives, so none of the ones called here may
// depend on its Java receiver.
jlong LOADER(init)(JNIEnv*, jobject, jbyteArray);
void LOADER(destroy)(JNIEnv*, jobject, jlong);
jint LOADER(getNumShapesImpl)(JNIEnv*, jobject, jlong);
// The spelling is part of the exported name and has to match the Java native method letter for
// letter.
jint LOADER(getNumMeshsImpl)(JNIEnv*, jobject, jlong);
jint LOADER(getNumFramesImpl)(JNIEnv*, jobject, jlong);
jint LOADER(getNumTexturesImpl)(JNIEnv*, jobject, jlong);
jint LOADER(getNumGroupsImpl)(JNIEnv*, jobject, jlong);
jint LOADER(getNumLightsImpl)(JNIEnv*, jobject, jlong);
jint LOADER(getNumCamerasImpl)(JNIEnv*, jobject, jlong);
jint LOADER(getNumMaterialsImpl)(JNIEnv*, jobject, jlong);
jlong LOADER(getShapePtr)(JNIEnv*, jobject, jlong, jint);
jlong LOADER(getMeshLoader)(JNIEnv*, jobject, jlong, jint);
jlong LOADER(getLightNodeImpl)(JNIEnv*, jobject, jlong, jint);
jint LOADER(getLightTypeImpl)(JNIEnv*, jobject, jlong, jint);
jlong LOADER(getCameraNodeImpl)(JNIEnv*, jobject, jlong, jint);
// Takes a node index and answers 0 when that node is not a group, whereas getGroupAtImpl takes a
// position in the list of groups. In the showcase, position 3 is node kBone1.
jlong LOADER(getGroupImpl)(JNIEnv*, jobject, jlong, jint);
jlong LOADER(getGroupAtImpl)(JNIEnv*, jobject, jlong, jint);
jstring LOADER(getTextureName)(JNIEnv*, jobject, jlong, jint);
void LOADER(setFrameImpl)(JNIEnv*, jobject, jlong, jfloat);
void LOADER(getMaterialDataImpl)(JNIEnv*, jobject, jlong, jint, jfloatArray);
void LOADER(getBackgroundColorImpl)(JNIEnv*, jobject, jlong, jfloatArray);
void LOADER(getAmbientColorImpl)(JNIEnv*, jobject, jlong, jfloatArray);
// The result tells whether the array was written; on false its old contents remain.
jboolean LOADER(getBlendDataImpl)(JNIEnv*, jobject, jlong, jint, jintArray);
#define POD_NODE(name) Java_com_veltrano_lumenx_utils_podloader_PodNode_##name
jstring POD_NODE(getNameImpl)(JNIEnv*, jobject, jlong);
jint POD_NODE(getPodIdImpl)(JNIEnv*, jobject, jlong);
jint POD_NODE(getParentIdImpl)(JNIEnv*, jobject, jlong);
jboolean POD_NODE(hasAnimationImpl)(JNIEnv*, jobject, jlong);
void POD_NODE(setFrameImpl)(JNIEnv*, jobject, jlong, jfloat);
jint POD_NODE(getNumFramesImpl)(JNIEnv*, jobject, jlong);
// A negative frame asks for the scene's current frame. The three arrays receive translation (3
// floats), rotation (9) and scale (3), in that order.
void POD_NODE(getLocalTransformImpl)(JNIEnv*, jobject, jlong, jfloat, jfloatArray, jfloatArray,
                                     jfloatArray);
#define POD_SHAPE(name) Java_com_veltrano_lumenx_utils_podloader_PodShape_##name
// A shape handle is not itself a PodNode handle. This native converts one to the other, and the
// POD_NODE functions must be given the converted value, because each handle is read back as one
// exact pointer type.
jlong POD_SHAPE(getPodNodePtr)(JNIEnv*, jobject, jlong);
jint POD_SHAPE(getMeshIdImpl)(JNIEnv*, jobject, jlong);
jint POD_SHAPE(getMaterialIdImpl)(JNIEnv*, jobject, jlong);
jint POD_SHAPE(getTextureIdImpl)(JNIEnv*, jobject, jlong);
jlong Java_com_veltrano_lumenx_utils_podloader_PodGroup_getPodNodePtr(JNIEnv*, jobject, jlong);
#define POD_LIGHT(name) Java_com_veltrano_lumenx_utils_podloader_PodLight_##name
jlong POD_LIGHT(getPodNodePtr)(JNIEnv*, jobject, jlong);
void POD_LIGHT(getLightDataImpl)(JNIEnv*, jobject, jlong, jfloatArray);
jint POD_LIGHT(getTargetIdImpl)(JNIEnv*, jobject, jlong);
#define POD_CAMERA(name) Java_com_veltrano_lumenx_utils_podloader_PodCamera_##name
jlong POD_CAMERA(getPodNodePtr)(JNIEnv*, jobject, jlong);
jfloat POD_CAMERA(getFieldOfViewImpl)(JNIEnv*, jobject, jlong);
jfloat POD_CAMERA(getNearPlaneImpl)(JNIEnv*, jobject, jlong);
jfloat POD_CAMERA(getFarPlaneImpl)(JNIEnv*, jobject, jlong);
}

namespace {

// Holds one showcase scene per test, created and destroyed through the natives. Expected values
// come from the C++ objects behind the same handle.
class PodLoaderJniTest : public ::testing::Test {
protected:
    // The source scene is local and is gone before the test body runs, so the loaded scene has to
    // stand on its own. If an assertion fails here, the body is skipped but TearDown still runs,
    // possibly with a handle of 0.
    void SetUp() override {
        env = testsupport::jniEnv();
        OwnedScene owned;
        makeShowcaseScene(owned.s);
        handle = LOADER(init)(env, nullptr, byteArray(writeScene(owned.s)));
        ASSERT_NE(handle, 0);
        scene = fromHandle<PodScene>(handle);
        ASSERT_TRUE(scene->isLoaded());
    }
    // The exception check follows destroy, so it catches a Java exception left behind by the test
    // body as well as one raised by destroy itself.
    void TearDown() override {
        LOADER(destroy)(env, nullptr, handle);
        EXPECT_EQ(testsupport::takePendingException(env), "");
    }

    jbyteArray byteArray(const Bytes& bytes) {
        jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                                reinterpret_cast<const jbyte*>(bytes.data()));
        return array;
    }
    // The fill value marks elements a native did not write: with -1 everywhere, a refused call
    // must leave -1 everywhere.
    jfloatArray filledFloats(int n, float v) {
        jfloatArray array = env->NewFloatArray(n);
        std::vector<float> values(n, v);
        env->SetFloatArrayRegion(array, 0, n, values.data());
        return array;
    }
    // Sizes the result from the Java array, so comparing vectors checks the array's length along
    // with its contents.
    std::vector<float> read(jfloatArray array) {
        std::vector<float> values(env->GetArrayLength(array));
        env->GetFloatArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
        return values;
    }
    // Gives a null string a text of its own, so that an absent name cannot pass for an empty one.
    std::string text(jstring s) {
        if (s == nullptr) return "<null>";
        const char* chars = env->GetStringUTFChars(s, nullptr);
        std::string result(chars);
        env->ReleaseStringUTFChars(s, chars);
        return result;
    }

    JNIEnv* env = nullptr;
    jlong handle = 0;
    // Borrowed from the handle and invalid once TearDown has destroyed it.
    PodScene* scene = nullptr;
};

TEST_F(PodLoaderJniTest, CountsOfTheScene) {
    EXPECT_EQ(LOADER(getNumShapesImpl)(env, nullptr, handle), 4);
    EXPECT_EQ(LOADER(getNumMeshsImpl)(env, nullptr, handle), 3);
    EXPECT_EQ(LOADER(getNumFramesImpl)(env, nullptr, handle), 4);
    EXPECT_EQ(LOADER(getNumTexturesImpl)(env, nullptr, handle), 2);
    EXPECT_EQ(LOADER(getNumGroupsImpl)(env, nullptr, handle), 4);
    EXPECT_EQ(LOADER(getNumLightsImpl)(env, nullptr, handle), 4);
    EXPECT_EQ(LOADER(getNumCamerasImpl)(env, nullptr, handle), 1);
    EXPECT_EQ(LOADER(getNumMaterialsImpl)(env, nullptr, handle), 3);
}

// A handle carries the address of one particular base class. With several bases, those addresses
// can differ within one object, so each expected pointer is cast to the base that the renderer's
// natives read the handle as. Comparing against the derived pointer's raw value would miss a
// handle made from the wrong base.
TEST_F(PodLoaderJniTest, HandlesAreThoseOfTheRendererClasses) {
    EXPECT_EQ(fromHandle<Shape3D>(LOADER(getShapePtr)(env, nullptr, handle, kRight)),
              static_cast<Shape3D*>(scene->getShape(kRight)));
    EXPECT_EQ(fromHandle<GeometryLoader>(LOADER(getMeshLoader)(env, nullptr, handle, 1)),
              static_cast<GeometryLoader*>(scene->getMesh(1)));
    // Goes beyond comparing addresses: a call through the base class must reach mesh 1, the
    // showcase mesh with five vertices.
    EXPECT_EQ(fromHandle<GeometryLoader>(LOADER(getMeshLoader)(env, nullptr, handle, 1))
                  ->getNumVertices(),
              5);
    EXPECT_EQ(fromHandle<Light>(LOADER(getLightNodeImpl)(env, nullptr, handle, 1)),
              static_cast<Light*>(scene->getLight(1)));
    // Light handles are also Node handles (Es2Node natives).
    EXPECT_EQ(fromHandle<Node>(LOADER(getLightNodeImpl)(env, nullptr, handle, 1)),
              static_cast<Node*>(scene->getLight(1)));
    EXPECT_EQ(fromHandle<Camera>(LOADER(getCameraNodeImpl)(env, nullptr, handle, 0)),
              static_cast<Camera*>(scene->getCamera(0)));
    EXPECT_EQ(fromHandle<Node>(LOADER(getGroupImpl)(env, nullptr, handle, kPair)),
              static_cast<Node*>(scene->getGroup(kPair)));
    // Node kLeft exists but is a shape, so the group lookup answers 0.
    EXPECT_EQ(LOADER(getGroupImpl)(env, nullptr, handle, kLeft), 0);
    EXPECT_EQ(fromHandle<Node>(LOADER(getGroupAtImpl)(env, nullptr, handle, 3)),
              static_cast<Node*>(scene->getGroup(kBone1)));
    EXPECT_EQ(LOADER(getLightTypeImpl)(env, nullptr, handle, 1), 2);
    // Capture starts here so that the count covers just the two out-of-range requests below, each
    // of which returns 0 and logs one line.
    testsupport::LogCapture log;
    EXPECT_EQ(LOADER(getShapePtr)(env, nullptr, handle, 9), 0);
    EXPECT_EQ(LOADER(getCameraNodeImpl)(env, nullptr, handle, -1), 0);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(PodLoaderJniTest, StringsAndArrays) {
    EXPECT_EQ(text(LOADER(getTextureName)(env, nullptr, handle, 0)), "skin.png");
    EXPECT_EQ(LOADER(getTextureName)(env, nullptr, handle, 1), nullptr);

    jfloatArray material = filledFloats(11, -1.0f);
    // The scene has three materials, so index 3 is the first one past the end.
    LOADER(getMaterialDataImpl)(env, nullptr, handle, 3, material);  // outside: untouched
    EXPECT_EQ(read(material), std::vector<float>(11, -1.0f));
    LOADER(getMaterialDataImpl)(env, nullptr, handle, 0, material);
    EXPECT_EQ(read(material), (std::vector<float>{0.25f, 0.25f, 0.25f, 0.75f, 0.5f, 0.25f, 1.0f,
                                                  1.0f, 0.5f, 16.0f, 1.0f}));

    jintArray blend = env->NewIntArray(6);
    const jint untouched[6] = {9, 9, 9, 9, 9, 9};
    env->SetIntArrayRegion(blend, 0, 6, untouched);
    // Material 0 has no blend data: the call answers false and the six nines must survive. The
    // same array then goes to material 1, where each nine has to be replaced.
    EXPECT_FALSE(LOADER(getBlendDataImpl)(env, nullptr, handle, 0, blend));
    jint values[6];
    env->GetIntArrayRegion(blend, 0, 6, values);
    EXPECT_EQ(std::vector<jint>(values, values + 6), std::vector<jint>(untouched, untouched + 6));
    EXPECT_TRUE(LOADER(getBlendDataImpl)(env, nullptr, handle, 1, blend));
    env->GetIntArrayRegion(blend, 0, 6, values);
    EXPECT_EQ(std::vector<jint>(values, values + 6),
              (std::vector<jint>{0x302, 0x303, 1, 0x303, 0x8006, 0x800A}));

    jfloatArray color = filledFloats(3, 0.0f);
    LOADER(getBackgroundColorImpl)(env, nullptr, handle, color);
    EXPECT_EQ(read(color), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    // The array still holds the background colour, and the ambient colour differs from it in each
    // component, so a call that wrote nothing or too little would show.
    LOADER(getAmbientColorImpl)(env, nullptr, handle, color);
    EXPECT_EQ(read(color), (std::vector<float>{0.125f, 0.0625f, 1.0f}));
}

// Follows each wrapper handle to its PodNode handle and reads the node through that. A wrong
// pointer conversion would show up as a wrong name, id or parent.
TEST_F(PodLoaderJniTest, WrapperNativesReachTheirPodNodeParts) {
    const jlong shape = LOADER(getShapePtr)(env, nullptr, handle, kRight);
    // A zero handle must convert to zero. Adjusting a null pointer to an inner base without a
    // check could give a small non-zero address instead.
    EXPECT_EQ(POD_SHAPE(getPodNodePtr)(env, nullptr, 0), 0);
    const jlong node = POD_SHAPE(getPodNodePtr)(env, nullptr, shape);
    EXPECT_EQ(fromHandle<PodNode>(node), static_cast<PodNode*>(scene->getShape(kRight)));
    EXPECT_EQ(POD_SHAPE(getMeshIdImpl)(env, nullptr, shape), 0);
    EXPECT_EQ(POD_SHAPE(getMaterialIdImpl)(env, nullptr, shape), 1);
    EXPECT_EQ(POD_SHAPE(getTextureIdImpl)(env, nullptr, shape), 1);

    EXPECT_EQ(text(POD_NODE(getNameImpl)(env, nullptr, node)), "right");
    EXPECT_EQ(POD_NODE(getPodIdImpl)(env, nullptr, node), kRight);
    EXPECT_EQ(POD_NODE(getParentIdImpl)(env, nullptr, node), kPair);
    EXPECT_TRUE(POD_NODE(hasAnimationImpl)(env, nullptr, node));
    EXPECT_EQ(POD_NODE(getNumFramesImpl)(env, nullptr, node), 4);

    // Sets the frame for the whole scene. 2.5 lies halfway between frames 2 and 3 of the four, so
    // the transform read below has to be interpolated.
    LOADER(setFrameImpl)(env, nullptr, handle, 2.5f);
    EXPECT_EQ(scene->getModel()->frameState()->frame, 2.5f);
    jfloatArray t = filledFloats(3, 0), r = filledFloats(9, 0), s = filledFloats(3, 0);
    // The frame of -1 stands for the current one, so the arrays must equal what the shape computes
    // for 2.5. The comparison is exact because both sides come from the same calculation, not from
    // two that agree roughly.
    POD_NODE(getLocalTransformImpl)(env, nullptr, node, -1.0f, t, r, s);
    Transform3D expected = Transform3D::neutral();
    scene->getShape(kRight)->getTransform3D(expected, 2.5f);
    EXPECT_EQ(read(t), std::vector<float>(expected.translation, expected.translation + 3));
    EXPECT_EQ(read(r), std::vector<float>(expected.rotation, expected.rotation + 9));
    EXPECT_EQ(read(s), std::vector<float>(expected.scale, expected.scale + 3));

    // A node's own setFrame moves it alone.
    POD_NODE(setFrameImpl)(env, nullptr, node, 1.0f);
    // Overwrites the 2.5 result with the one for frame 1, which the node's stored transform must
    // now match byte for byte.
    scene->getShape(kRight)->getTransform3D(expected, 1.0f);
    EXPECT_EQ(0, std::memcmp(&scene->getShape(kRight)->getTransform(), &expected, sizeof expected));

    const jlong group = LOADER(getGroupImpl)(env, nullptr, handle, kPair);
    const jlong groupNode =
        Java_com_veltrano_lumenx_utils_podloader_PodGroup_getPodNodePtr(env, nullptr, group);
    EXPECT_EQ(POD_NODE(getPodIdImpl)(env, nullptr, groupNode), kPair);

    const jlong light = LOADER(getLightNodeImpl)(env, nullptr, handle, 1);
    EXPECT_EQ(POD_NODE(getPodIdImpl)(env, nullptr, POD_LIGHT(getPodNodePtr)(env, nullptr, light)),
              kSpot);
    // Six floats are filled in one call. The first three equal the scene's ambient colour as read
    // in StringsAndArrays.
    jfloatArray data = filledFloats(6, 0);
    POD_LIGHT(getLightDataImpl)(env, nullptr, light, data);
    EXPECT_EQ(read(data), (std::vector<float>{0.125f, 0.0625f, 1.0f, 0.5f, 0.5f, 1.0f}));
    // The target is given as a node index, so it can be compared with kPair directly.
    EXPECT_EQ(POD_LIGHT(getTargetIdImpl)(env, nullptr, light), kPair);

    const jlong camera = LOADER(getCameraNodeImpl)(env, nullptr, handle, 0);
    const jlong cameraNode = POD_CAMERA(getPodNodePtr)(env, nullptr, camera);
    EXPECT_EQ(text(POD_NODE(getNameImpl)(env, nullptr, cameraNode)), "eye");
    // The conversion to degrees uses 3.1415 for pi, giving about 57.2975 where full pi gives about
    // 57.2958. The comparison is exact, so a more precise constant on one side alone fails here
    // and in the peer test below.
    EXPECT_EQ(POD_CAMERA(getFieldOfViewImpl)(env, nullptr, camera),
              static_cast<float>(180.0 / 3.1415));
    EXPECT_EQ(POD_CAMERA(getNearPlaneImpl)(env, nullptr, camera), kCameraNear);
    EXPECT_EQ(POD_CAMERA(getFarPlaneImpl)(env, nullptr, camera), kCameraFar);

    // Light 3 has no name in the showcase, which must reach Java as null and not as an empty
    // string.
    const jlong odd =
        POD_LIGHT(getPodNodePtr)(env, nullptr, LOADER(getLightNodeImpl)(env, nullptr, handle, 3));
    EXPECT_EQ(POD_NODE(getNameImpl)(env, nullptr, odd), nullptr);
}

// JNI builds strings from modified UTF-8 and requires well-formed input, while a scene file may
// hold any bytes as a name. Names are therefore repaired before they become Java strings.
TEST(PodLoaderJni, NamesThatAreNotUtf8AreRepaired) {
    JNIEnv* env = testsupport::jniEnv();
    OwnedScene owned;
    makeBareScene(owned.s, 0, 0, 3);
    owned.s.nodes[0].name = cstring("caf\xC3\xA9");       // UTF-8 e acute: kept
    owned.s.nodes[1].name = cstring("caf\xE9 \xF0\x9F");  // Latin-1, a cut 4-byte sequence
    // Being a parent is what turns node 2 into a group: nodes 0 and 1 hang below it, and the scene
    // then reports exactly one group.
    owned.s.nodes[0].parentIndex = 2;
    owned.s.nodes[1].parentIndex = 2;
    const Bytes bytes = writeScene(owned.s);
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                            reinterpret_cast<const jbyte*>(bytes.data()));
    const jlong handle = LOADER(init)(env, nullptr, array);
    PodScene* scene = fromHandle<PodScene>(handle);
    ASSERT_EQ(scene->getNumGroups(), 1);
    const jlong group = LOADER(getGroupAtImpl)(env, nullptr, handle, 0);
    ASSERT_NE(group, 0);
    // Node 2, the group, has no name. Nodes 0 and 1 are plain nodes without wrappers of their
    // own: their names are read through PodNode parts made here.
    EXPECT_EQ(POD_NODE(getNameImpl)(env, nullptr,
                                    Java_com_veltrano_lumenx_utils_podloader_PodGroup_getPodNodePtr(
                                        env, nullptr, group)),
              nullptr);
    // These parts live on the stack and read the scene's model, so they must be used before the
    // handle is destroyed. Their handles are made from PodNode pointers, the type getNameImpl
    // reads back.
    PodNode first(scene->getModel(), 0), second(scene->getModel(), 1);
    jstring good = POD_NODE(getNameImpl)(env, nullptr, toHandle(&first));
    jstring repaired = POD_NODE(getNameImpl)(env, nullptr, toHandle(&second));
    ASSERT_NE(good, nullptr);
    ASSERT_NE(repaired, nullptr);
    // Read as UTF-16 so that the accented letter is one unit: five UTF-8 bytes become four
    // characters, the last being 0xE9.
    const jchar* chars = env->GetStringChars(good, nullptr);
    EXPECT_EQ(env->GetStringLength(good), 4);
    EXPECT_EQ(chars[3], 0xE9);
    env->ReleaseStringChars(good, chars);
    const char* utf = env->GetStringUTFChars(repaired, nullptr);
    // Each bad byte becomes one question mark and good bytes stay. The lone E9 gives the first
    // mark, the space is kept, and the cut sequence F0 9F gives two more.
    EXPECT_STREQ(utf, "caf? ??");
    env->ReleaseStringUTFChars(repaired, utf);
    LOADER(destroy)(env, nullptr, handle);
    // Destroying a zero handle must do nothing and raise no exception.
    LOADER(destroy)(env, nullptr, 0);
    EXPECT_EQ(testsupport::takePendingException(env), "");
}

TEST(PodLoaderJni, AnUnreadableArrayGivesAnEmptyScene) {
    JNIEnv* env = testsupport::jniEnv();
    // A new Java byte array is filled with zeros, so these 16 bytes hold no readable scene.
    jbyteArray array = env->NewByteArray(16);
    testsupport::LogCapture log;
    // Failure is reported by a log line, not by a zero handle or an exception. The handle leads to
    // an empty scene whose counts are 0, and it still has to be destroyed.
    const jlong handle = LOADER(init)(env, nullptr, array);
    EXPECT_TRUE(log.contains("POD", "Cannot open pod file."));
    EXPECT_EQ(LOADER(getNumShapesImpl)(env, nullptr, handle), 0);
    EXPECT_EQ(LOADER(getNumMaterialsImpl)(env, nullptr, handle), 0);
    LOADER(destroy)(env, nullptr, handle);
}

// ---------------------------------------------------------------- the Java peers

jmethodID method(JNIEnv* env, jobject object, const char* name, const char* signature) {
    // Looks the method up on the object's runtime class, so inherited methods are found too. A
    // name or signature that does not match gives null and leaves a pending NoSuchMethodError.
    return env->GetMethodID(env->GetObjectClass(object), name, signature);
}

// Drives the scene through the Java classes alone and uses the C++ scene behind them for the
// expected values. The order matters: attach to the root, set the frame, compute the transforms,
// then read world matrices.
TEST(PodLoaderPeers, BuildAnimateAndReadBackTheScene) {
    JNIEnv* env = testsupport::jniEnv();
    OwnedScene owned;
    makeShowcaseScene(owned.s);
    const Bytes bytes = writeScene(owned.s);
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                            reinterpret_cast<const jbyte*>(bytes.data()));
    jclass loaderClass = env->FindClass("com/veltrano/lumenx/utils/podloader/PodLoader");
    jclass nodeClass = env->FindClass("com/veltrano/lumenx/renderer/nativees2/Es2Node");
    // A class that cannot be found leaves a pending exception. Taking it here puts its text in the
    // failure message and clears it before other JNI calls.
    ASSERT_NE(loaderClass, nullptr) << testsupport::takePendingException(env);
    ASSERT_NE(nodeClass, nullptr) << testsupport::takePendingException(env);
    jobject loader =
        env->NewObject(loaderClass, env->GetMethodID(loaderClass, "<init>", "([B)V"), array);
    jobject root = env->NewObject(nodeClass, env->GetMethodID(nodeClass, "<init>", "()V"));
    ASSERT_EQ(testsupport::takePendingException(env), "");

    env->CallVoidMethod(
        loader,
        method(env, loader, "attachTo", "(Lcom/veltrano/lumenx/renderer/nativees2/Es2Node;)V"),
        root);
    // Must come before computeTransform, which derives the world matrices from the local
    // transforms this call sets. In the other order, the matrices read below would belong to the
    // earlier frame.
    env->CallVoidMethod(loader, method(env, loader, "setFrame", "(F)V"), 2.5f);
    env->CallVoidMethod(root, method(env, root, "computeTransform", "()V"));
    ASSERT_EQ(testsupport::takePendingException(env), "");

    // Borrowed from the loader peer; it must not be used after the loader's destroy below.
    PodScene* scene = fromHandle<PodScene>(
        env->CallLongMethod(loader, method(env, loader, "getNativeHandle", "()J")));
    const char* getShape = "(I)Lcom/veltrano/lumenx/utils/podloader/PodShape;";
    jobject right =
        env->CallObjectMethod(loader, method(env, loader, "getShape", getShape), kRight);
    jobject again =
        env->CallObjectMethod(loader, method(env, loader, "getShape", getShape), kRight);
    // Asking twice for the same shape must give the same Java object, not two peers around one
    // native shape.
    EXPECT_TRUE(env->IsSameObject(right, again));
    jfloatArray world = env->NewFloatArray(16);
    env->CallVoidMethod(right, method(env, right, "getWorldTransform", "([F)V"), world);
    matrix4x4 readBack;
    env->GetFloatArrayRegion(world, 0, 16, readBack.m);
    EXPECT_TRUE(matricesNear(readBack, modelWorld(*scene, kRight), 1e-4f));

    // The scene owns the shape: destroying the peer leaves it working.
    env->CallVoidMethod(right, method(env, right, "destroy", "()V"));
    EXPECT_EQ(env->CallIntMethod(right, method(env, right, "getMaterialId", "()I")), 1);
    // Also runs after the peer's destroy, so the node part and its name must remain reachable as
    // well.
    jobject podNode = env->CallObjectMethod(
        right, method(env, right, "getPodNode", "()Lcom/veltrano/lumenx/utils/podloader/PodNode;"));
    jstring name = static_cast<jstring>(
        env->CallObjectMethod(podNode, method(env, podNode, "getName", "()Ljava/lang/String;")));
    const char* chars = env->GetStringUTFChars(name, nullptr);
    EXPECT_STREQ(chars, "right");
    env->ReleaseStringUTFChars(name, chars);

    jobject camera = env->CallObjectMethod(
        loader,
        method(env, loader, "getCamera", "(I)Lcom/veltrano/lumenx/utils/podloader/PodCamera;"), 0);
    EXPECT_EQ(env->CallFloatMethod(camera, method(env, camera, "getFieldOfView", "()F")),
              static_cast<float>(180.0 / 3.1415));
    // The view matrix is the inverse of the camera's world matrix with a quarter turn multiplied
    // on its right. Since inversion reverses a product, inverse(world * turn) equals inverse(turn)
    // * inverse(world), and swapping the factors would give a different view.
    const matrix4x4 turn = PodCamera::quarterTurn().toMatrix4x4();
    EXPECT_TRUE(matricesNear(*scene->getCamera(0)->getViewMatrix(),
                             (modelWorld(*scene, kEye) * turn).inverse(), 1e-4f));
    // A shape's node index asked for as a group gives a null peer, and the check that follows
    // makes sure no exception came with it.
    jobject missing = env->CallObjectMethod(
        loader,
        method(env, loader, "getGroup", "(I)Lcom/veltrano/lumenx/utils/podloader/PodGroup;"),
        kLeft);
    EXPECT_EQ(missing, nullptr);
    ASSERT_EQ(testsupport::takePendingException(env), "");

    env->CallVoidMethod(loader, method(env, loader, "destroy", "()V"));
    env->CallVoidMethod(root, method(env, root, "destroy", "()V"));
    EXPECT_EQ(testsupport::takePendingException(env), "");
}

}  // namespace
