// Flags that setLocalTransformImpl and Modifier.setTransformImpl derive from the arrays the
// managed side sends (real JVM arrays): exact comparison with the neutral values.
#include <gtest/gtest.h>
#include <jni.h>

#include "bridge/Handle.h"
#include "scene/Modifier.h"
#include "scene/Node.h"
#include "support/EmbeddedJvm.h"

extern "C" {
// C linkage puts no parameter types in the symbol, so a mismatch with the definition would still
// link; keep both in step. The order here is rotation, translation, scale.
JNIEXPORT void JNICALL Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_setLocalTransformImpl(
    JNIEnv*, jobject, jlong, jfloatArray, jfloatArray, jfloatArray);
// Here translation comes before rotation, the reverse of the node's native, and both are
// jfloatArray, so the compiler cannot catch a swap.
JNIEXPORT void JNICALL Java_com_veltrano_lumenx_Modifier_setTransformImpl(JNIEnv*, jobject, jlong,
                                                                          jfloatArray, jfloatArray,
                                                                          jfloat, jint);
}

namespace {

struct FlagCase {
    const char* name;
    float rotation[9];
    float translation[3];
    float scale[3];
    // Sum of the parts that differ from neutral: 1 for rotation, 2 for scale, 4 for translation;
    // all three give 7.
    uint32_t flags;
};

// The tiny values 1e-30 and 1e-7 must still set their flag, so a tolerance would break these
// cases. Negative zero compares equal to zero, so a bitwise comparison would break that one.
const FlagCase kCases[] = {
    {"Neutral", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1}, 0},
    {"ScaleOneAxis", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 2}, 2},
    {"TranslationOneAxis", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 1e-30f}, {1, 1, 1}, 4},
    {"RotationOffDiagonal", {1, 0, 0, 0, 1, 0, 0, 1e-7f, 1}, {0, 0, 0}, {1, 1, 1}, 1},
    {"NegativeZeroIsNeutral", {1, 0, 0, -0.0f, 1, 0, 0, 0, 1}, {-0.0f, 0, 0}, {1, 1, 1}, 0},
    {"Everything", {0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 2, 3}, {2, 2, 2}, 7},
};

// values must hold at least n floats, because the region call copies exactly n from it.
jfloatArray floatArray(JNIEnv* env, const float* values, int n) {
    jfloatArray array = env->NewFloatArray(n);
    env->SetFloatArrayRegion(array, 0, n, values);
    return array;
}

class LocalTransformFlags : public ::testing::TestWithParam<FlagCase> {
protected:
    // A JNIEnv belongs to one thread; it is fetched when the fixture is built for each test.
    JNIEnv* env = testsupport::jniEnv();
};

TEST_P(LocalTransformFlags, NodeFlagsFollowTheParts) {
    const FlagCase& c = GetParam();
    Node node;
    // A new node is dirty. Computing first clears that, so the dirty flag checked at the end can
    // only come from the native call.
    node.computeTransform(false);
    ASSERT_FALSE(node.isDirty());
    Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_setLocalTransformImpl(
        env, nullptr, toHandle(&node), floatArray(env, c.rotation, 9),
        floatArray(env, c.translation, 3), floatArray(env, c.scale, 3));
    EXPECT_EQ(node.getLocalTransform()->flags, c.flags);
    // Holds for Neutral as well: setting a transform dirties the node even when its flags come out
    // as 0.
    EXPECT_TRUE(node.isDirty());
}

INSTANTIATE_TEST_SUITE_P(, LocalTransformFlags, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The modifier takes one uniform scale; its flags follow the same rule.
TEST(ModifierTransformFlags, UniformScaleAndMode) {
    JNIEnv* env = testsupport::jniEnv();
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float translation[3] = {0, 1, 0};
    Node owner;
    Modifier modifier;
    // The modifier is attached before the computation, so the owner is clean when the native runs
    // and its dirty flag shows that the change reached it through the modifier.
    owner.addModifier(&modifier);
    owner.computeTransform(false);
    // The last argument, 2, selects the mode that the next checks expect to be post and not pre.
    Java_com_veltrano_lumenx_Modifier_setTransformImpl(env, nullptr, toHandle(&modifier),
                                                       floatArray(env, translation, 3),
                                                       floatArray(env, identity, 9), 3.0f, 2);
    EXPECT_TRUE(owner.isDirty());
    EXPECT_TRUE(modifier.isPost());
    EXPECT_FALSE(modifier.isPre());
    Transform3D input = Transform3D::neutral();
    Transform3D output = Transform3D::neutral();
    ASSERT_TRUE(modifier.postModify(input, output));
    // Scale 3 gives 2 and the y translation gives 4, while the identity rotation adds nothing: 6.
    EXPECT_EQ(output.flags, 6u);
    // The single scale value must reach the z axis too.
    EXPECT_EQ(output.scale[2], 3.0f);
    // Detached while both objects are alive; the modifier, declared last, is destroyed first.
    owner.removeModifier(&modifier);
    EXPECT_EQ(modifier.getOwner(), nullptr);
}

// A short array leaves IllegalArgumentException pending and the node untouched.
TEST(LocalTransformArrays, ShortArrayChangesNothing) {
    JNIEnv* env = testsupport::jniEnv();
    // Two elements where translation and scale need three. The rotation array has its full nine,
    // so one valid part must not get the call partly applied.
    const float two[2] = {5, 5};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Node node;
    node.computeTransform(false);
    Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_setLocalTransformImpl(
        env, nullptr, toHandle(&node), floatArray(env, identity, 9), floatArray(env, two, 2),
        floatArray(env, two, 2));
    // The exception is taken before anything else, since most JNI calls are not allowed while one
    // is pending. rfind from position 0 tests only the prefix, leaving the message text free.
    EXPECT_EQ(testsupport::takePendingException(env).rfind("java.lang.IllegalArgumentException", 0),
              0u);
    EXPECT_FALSE(node.isDirty());
    EXPECT_EQ(node.getLocalTransform()->flags, 0u);
}

}  // namespace
