// Light: its starting values; light types accepted and refused (with the exact log line)
// through setTypeImpl; attenuation and falloff absent until set, then kept in place; the world
// direction and position derived from every world matrix, whether it comes from
// computeTransform, from setWorldTransform or from setWorldTransformImpl with a JVM array;
// a later local direction waiting for the next matrix; setLive doing nothing; short arrays
// refused with the exception pending and nothing changed or written.
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>

#include "LightsTestSupport.h"
#include "bridge/Handle.h"
#include "math/TransformFlags.h"
#include "render/RenderManager.h"
#include "scene/Node.h"
#include "shading/Light.h"
#include "support/EmbeddedJvm.h"
#include "support/LogCapture.h"

// Pastes a method name onto the JNI prefix of Es2Light, so LIGHT_JNI(setTypeImpl) yields the full
// exported symbol and the tests call the very function the JVM would bind.
#define LIGHT_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_##name

extern "C" {
// With C linkage the linker matches these by name alone. A parameter list changed in the
// definitions must be changed here too, since a mismatch still links.
JNIEXPORT void JNICALL LIGHT_JNI(setTypeImpl)(JNIEnv*, jobject, jlong, jint);
JNIEXPORT jlong JNICALL LIGHT_JNI(getTypeImpl)(JNIEnv*, jobject, jlong);
JNIEXPORT jboolean JNICALL LIGHT_JNI(getAttenuationImpl)(JNIEnv*, jobject, jlong, jfloatArray);
JNIEXPORT jboolean JNICALL LIGHT_JNI(getFalloffImpl)(JNIEnv*, jobject, jlong, jfloatArray);
JNIEXPORT void JNICALL LIGHT_JNI(getColorImpl)(JNIEnv*, jobject, jlong, jfloatArray);
JNIEXPORT void JNICALL LIGHT_JNI(setWorldTransformImpl)(JNIEnv*, jobject, jlong, jfloatArray);
}

namespace {

using lightstest::contents;
using lightstest::floatArray;
using testsupport::LogCapture;
using testsupport::LogLine;

// EXPECT_FLOAT_EQ allows four units in the last place, enough for results of matrix products, and
// takes -0 as equal to 0.
void expectVector(const vector3& actual, float x, float y, float z) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

// Compares exactly, as stored values undergo no arithmetic. The pointer carries no length: the
// size of expected decides how many floats are read, so it must not exceed what the getter stores.
// The ASSERT leaves only this helper on null, and the calling test goes on.
void expectValues(const float* actual, std::vector<float> expected) {
    ASSERT_NE(actual, nullptr);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << i;
}

// Searching backwards from position 0 can match only at the start, so this tests the prefix: the
// exception class must be IllegalArgumentException, whatever message follows it.
bool pendingOutOfBounds(JNIEnv* env) {
    return testsupport::takePendingException(env).rfind("java.lang.IllegalArgumentException", 0) ==
           0;
}

// No matrix is computed before the checks, so everything read here, world data included, comes
// from construction alone.
TEST(Light, StartsWhiteAlongMinusZDirectionalWithoutOptionalTerms) {
    Light light;
    expectValues(light.getColor(), {1, 1, 1});
    expectValues(light.getAmbientColor(), {1, 1, 1});
    expectVector(light.getLocalDirection(), 0, 0, -1);
    EXPECT_EQ(light.getSpecCoef(), 16.0f);
    EXPECT_EQ(light.getLightType(), LIGHT_DIRECTIONAL);
    EXPECT_EQ(light.getAttenuation(), nullptr);
    EXPECT_EQ(light.getFalloff(), nullptr);
    // As if the identity world matrix every node starts with had been applied.
    expectVector(light.getWorldDirection(), 0, 0, -1);
    expectVector(light.getWorldPosition(), 0, 0, 0);
}

// ---------------------------------------------------------------- light types

struct TypeCase {
    const char* name;
    // Differs from value in each row, so an accepted type shows as a change and a refused one as
    // no change.
    LightType before;
    // A plain int rather than a LightType, because the native takes a jint and must cope with
    // numbers outside the enum.
    int value;
    long expected;  // what getTypeImpl answers afterwards
    bool refused;
};

// Covers the three known values, both neighbours of their range (-1 and 3) and the int extremes.
// The refused rows start from a type other than the default LIGHT_DIRECTIONAL, so falling back to
// the default instead of keeping the old type would fail.
const TypeCase kTypes[] = {
    {"Directional", LIGHT_SPOT, 0, LIGHT_DIRECTIONAL, false},
    {"Point", LIGHT_DIRECTIONAL, 1, LIGHT_POINT, false},
    {"Spot", LIGHT_POINT, 2, LIGHT_SPOT, false},
    {"Three", LIGHT_POINT, 3, LIGHT_POINT, true},
    {"MinusOne", LIGHT_SPOT, -1, LIGHT_SPOT, true},
    {"IntMin", LIGHT_SPOT, INT_MIN, LIGHT_SPOT, true},
    {"IntMax", LIGHT_POINT, INT_MAX, LIGHT_POINT, true},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TypeCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class LightTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(LightTypes, StoredOnlyWhenKnownOtherwiseLoggedAndKept) {
    const TypeCase& c = GetParam();
    JNIEnv* env = testsupport::jniEnv();
    Light light;
    light.setLightType(c.before);
    // Starts after setLightType, so that the lines compared below belong to the native call.
    LogCapture log;
    LIGHT_JNI(setTypeImpl)(env, nullptr, toHandle(&light), c.value);
    EXPECT_EQ(LIGHT_JNI(getTypeImpl)(env, nullptr, toHandle(&light)), c.expected);
    if (c.refused) {
        // Comparing the whole vector also demands exactly one line. For the row "Three" its text
        // is "Unsupported Light type 3".
        EXPECT_EQ(log.lines(),
                  (std::vector<LogLine>{{LogCapture::kError, "Light",
                                         "Unsupported Light type " + std::to_string(c.value)}}));
    } else {
        EXPECT_TRUE(log.lines().empty());
    }
}

// The case name becomes the test name suffix, so names must be unique and free of signs and
// spaces, hence "MinusOne" rather than "-1".
INSTANTIATE_TEST_SUITE_P(, LightTypes, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- optional terms

TEST(LightOptionalTerms, AbsentUntilSetThenOverwrittenInPlace) {
    JNIEnv* env = testsupport::jniEnv();
    Light light;
    const jlong handle = toHandle(&light);
    // The -7 filling is a marker the light never holds: finding it again after JNI_FALSE proves
    // that the native wrote nothing.
    jfloatArray attenuation = floatArray(env, {-7, -7, -7});
    jfloatArray falloff = floatArray(env, {-7, -7});
    EXPECT_EQ(LIGHT_JNI(getAttenuationImpl)(env, nullptr, handle, attenuation), JNI_FALSE);
    EXPECT_EQ(LIGHT_JNI(getFalloffImpl)(env, nullptr, handle, falloff), JNI_FALSE);
    EXPECT_EQ(contents(env, attenuation), (std::vector<float>{-7, -7, -7}));
    EXPECT_EQ(contents(env, falloff), (std::vector<float>{-7, -7}));

    light.setAttenuation(1, 0, 0);
    EXPECT_EQ(LIGHT_JNI(getAttenuationImpl)(env, nullptr, handle, attenuation), JNI_TRUE);
    EXPECT_EQ(contents(env, attenuation), (std::vector<float>{1, 0, 0}));
    // Setting one term leaves the other absent.
    EXPECT_EQ(light.getFalloff(), nullptr);

    // The same address after a second set means the values were overwritten where they lay, so a
    // pointer obtained earlier sees the new ones.
    const float* stored = light.getAttenuation();
    light.setAttenuation(0.5f, 0.25f, 0.125f);
    EXPECT_EQ(light.getAttenuation(), stored);
    expectValues(stored, {0.5f, 0.25f, 0.125f});

    light.setFalloff(0.5f, 8);
    EXPECT_EQ(LIGHT_JNI(getFalloffImpl)(env, nullptr, handle, falloff), JNI_TRUE);
    EXPECT_EQ(contents(env, falloff), (std::vector<float>{0.5f, 8}));
    stored = light.getFalloff();
    light.setFalloff(1, 2);
    EXPECT_EQ(light.getFalloff(), stored);
    expectValues(stored, {1, 2});
}

// ---------------------------------------------------------------- world data

// 90 degrees about z for column vectors, column-major: the x axis goes to the y axis.
const float kRotZ90[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
const float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct WorldCase {
    const char* name;
    // Points at one of the nine-float constants above and is not owned; transformOf copies from
    // it.
    const float* rotation;
    float translation[3];
    float scale[3];
    vector3 localDirection;
    // Each component is the local direction dotted with one column of the matrix. For kRotZ90 and
    // (1, 0, 0) the columns (0, 1, 0), (-1, 0, 0) and (0, 0, 1) give (0, -1, 0), where R * d would
    // give (0, 1, 0).
    vector3 worldDirection;
    vector3 worldPosition;
};

// The direction takes the transposed product (the inverse rotation for a pure rotation), so
// the rotated cases give the opposite of what R * d would.
const WorldCase kWorlds[] = {
    {"PureTranslation",
     kIdentity3,
     {1, 2, 3},
     {1, 1, 1},
     {0.6f, 0, 0.8f},
     {0.6f, 0, 0.8f},
     {1, 2, 3}},
    {"RotationAboutZ", kRotZ90, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, -1, 0}, {0, 0, 0}},
    {"RotationAboutZAndTranslation",
     kRotZ90,
     {4, 5, 6},
     {1, 1, 1},
     {0, 1, 0},
     {1, 0, 0},
     {4, 5, 6}},
    {"UniformScaleIsNotNormalisedAway",
     kIdentity3,
     {0, 0, 0},
     {2, 2, 2},
     {0, 0, -1},
     {0, 0, -2},
     {0, 0, 0}},
};

void PrintTo(const WorldCase& c, std::ostream* os) {
    *os << c.name;
}

// The arrays are written directly, so recomputeFlags has to come last: the flags describe the
// values and would otherwise belong to the earlier ones.
Transform3D transformOf(const WorldCase& c) {
    Transform3D t;
    std::copy(c.rotation, c.rotation + 9, t.rotation);
    std::copy(c.translation, c.translation + 3, t.translation);
    std::copy(c.scale, c.scale + 3, t.scale);
    recomputeFlags(t);
    return t;
}

void expectWorld(const Light& light, const WorldCase& c) {
    expectVector(light.getWorldDirection(), c.worldDirection.x, c.worldDirection.y,
                 c.worldDirection.z);
    expectVector(light.getWorldPosition(), c.worldPosition.x, c.worldPosition.y, c.worldPosition.z);
}

class LightWorldData : public ::testing::TestWithParam<WorldCase> {};

// The transform sits on a parent, so the light's matrix comes out of the graph computation.
TEST_P(LightWorldData, FollowsComputeTransform) {
    const WorldCase& c = GetParam();
    Node parent;
    Light light;
    parent.addChild(&light);
    parent.setLocalTransform(transformOf(c));
    // Set before computeTransform, because the world direction is derived at the moment the matrix
    // arrives and not when the local direction changes.
    light.setLocalDirection(c.localDirection.x, c.localDirection.y, c.localDirection.z);
    parent.computeTransform(false);
    expectWorld(light, c);
}

TEST_P(LightWorldData, FollowsSetWorldTransformImpl) {
    const WorldCase& c = GetParam();
    JNIEnv* env = testsupport::jniEnv();
    Light light;
    light.setLocalDirection(c.localDirection.x, c.localDirection.y, c.localDirection.z);
    const matrix4x4 world = transformOf(c).toMatrix4x4();
    LIGHT_JNI(setWorldTransformImpl)
    (env, nullptr, toHandle(&light), floatArray(env, std::vector<float>(world.m, world.m + 16)));
    // Checked before the results, so that a refused array is reported as such and not as a wrong
    // direction.
    ASSERT_EQ(testsupport::takePendingException(env), "");
    expectWorld(light, c);
    // The matrix itself must be stored unchanged as well, hence the exact comparison of all 16
    // elements.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(light.getWorldTransform()->m[i], world.m[i]) << i;
}

// Runs both LightWorldData tests over the same four rows, which holds the graph path and the JNI
// path to identical results.
INSTANTIATE_TEST_SUITE_P(, LightWorldData, ::testing::ValuesIn(kWorlds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LightWorldDirection, LocalDirectionWaitsForTheNextWorldMatrix) {
    Light light;
    light.setLocalDirection(1, 0, 0);
    // False does not force anything; it is enough here because a new node starts out dirty.
    light.computeTransform(false);
    expectVector(light.getWorldDirection(), 1, 0, 0);

    light.setLocalDirection(0, 1, 0);
    expectVector(light.getLocalDirection(), 0, 1, 0);
    expectVector(light.getWorldDirection(), 1, 0, 0);
    // A clean node is not recomputed, so the new direction still waits.
    light.computeTransform(false);
    expectVector(light.getWorldDirection(), 1, 0, 0);
    // True recomputes even a clean node, which is what finally brings in the direction set above.
    light.computeTransform(true);
    expectVector(light.getWorldDirection(), 0, 1, 0);
}

// Node::setLive records the render manager and marks the node dirty; a light does neither.
TEST(LightLive, SetLiveLeavesTheNodeAlone) {
    // Never initialised, as the test needs only its address to see whether the light records it.
    RenderManager rm(testsupport::jniEnv(), nullptr, 0, 0, 0);
    Light light;
    // Clears the initial dirty flag. Otherwise the check after setLive could not tell a fresh mark
    // from the old one.
    light.computeTransform(false);
    ASSERT_FALSE(light.isDirty());
    light.setLive(true, &rm);
    EXPECT_FALSE(light.isDirty());
    EXPECT_EQ(light.getRenderManager(), nullptr);
    light.setLive(false, &rm);
    EXPECT_EQ(light.getRenderManager(), nullptr);
}

// ---------------------------------------------------------------- short arrays

TEST(LightArrays, ShortWorldMatrixIsRefusedAndChangesNothing) {
    JNIEnv* env = testsupport::jniEnv();
    Light light;
    light.setLocalDirection(1, 0, 0);
    // One element short of a 4x4 matrix. The 9s would show up in m[0] or m[12] if part of the
    // array were copied.
    std::vector<float> fifteen(15, 9.0f);
    LIGHT_JNI(setWorldTransformImpl)(env, nullptr, toHandle(&light), floatArray(env, fifteen));
    EXPECT_TRUE(pendingOutOfBounds(env));
    EXPECT_EQ(light.getWorldTransform()->m[0], 1.0f);
    EXPECT_EQ(light.getWorldTransform()->m[12], 0.0f);
    // Still the starting direction although the local one is now (1, 0, 0): a refused matrix must
    // not trigger the derivation either.
    expectVector(light.getWorldDirection(), 0, 0, -1);
    expectVector(light.getWorldPosition(), 0, 0, 0);
}

TEST(LightArrays, ShortOutputArraysAreRefusedAndLeftUntouched) {
    JNIEnv* env = testsupport::jniEnv();
    Light light;
    // Both terms must be present, or their getters would answer JNI_FALSE without reaching the
    // array.
    light.setAttenuation(1, 2, 3);
    light.setFalloff(4, 5);
    // One element too few for the colour and the attenuation, which take three floats each; the
    // array below is one short of the falloff's two.
    jfloatArray two = floatArray(env, {-7, -7});
    jfloatArray one = floatArray(env, {-7});

    LIGHT_JNI(getColorImpl)(env, nullptr, toHandle(&light), two);
    // The exception is taken after each call, since most JNI functions must not be called while
    // one is pending.
    EXPECT_TRUE(pendingOutOfBounds(env));
    LIGHT_JNI(getAttenuationImpl)(env, nullptr, toHandle(&light), two);
    EXPECT_TRUE(pendingOutOfBounds(env));
    LIGHT_JNI(getFalloffImpl)(env, nullptr, toHandle(&light), one);
    EXPECT_TRUE(pendingOutOfBounds(env));
    // Rules out a partial copy, where the elements that do fit would be filled before the refusal.
    EXPECT_EQ(contents(env, two), (std::vector<float>{-7, -7}));
    EXPECT_EQ(contents(env, one), (std::vector<float>{-7}));
}

}  // namespace
