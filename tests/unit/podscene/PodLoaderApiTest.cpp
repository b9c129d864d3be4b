// The loader's natives beyond the managed interface, as the JVM calls them:
// - getReadFailureImpl: the reader's own reason for a damaged file (the text podinfo prints for
//   the same bytes), null for a file that was read;
// - getSceneBoundImpl: the sphere around every mesh node's world bound at a frame;
// - PodShape isSkinnedImpl: whether a shape's mesh has bone batches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "PodSceneFixture.h"
#include "bridge/Handle.h"
#include "pod/PodModel.h"
#include "pod/PodShape.h"
#include "scene/Node.h"
#include "support/EmbeddedJvm.h"
#include "support/LogCapture.h"

using namespace podscenetest;

extern "C" {
// Builds the exported JNI symbol from the method name, so the tests call the functions the JVM
// would bind. C linkage carries no parameter types: if a native's signature changes, these
// hand-written declarations still link and must be changed along with it.
#define LOADER(name) Java_com_veltrano_lumenx_utils_podloader_PodLoader_##name
jlong LOADER(init)(JNIEnv*, jobject, jbyteArray);
void LOADER(destroy)(JNIEnv*, jobject, jlong);
jstring LOADER(getReadFailureImpl)(JNIEnv*, jobject, jlong);
jboolean LOADER(getSceneBoundImpl)(JNIEnv*, jobject, jlong, jint, jfloatArray);
jlong LOADER(getShapePtr)(JNIEnv*, jobject, jlong, jint);
jboolean Java_com_veltrano_lumenx_utils_podloader_PodShape_isSkinnedImpl(JNIEnv*, jobject, jlong);
jboolean Java_com_veltrano_lumenx_renderer_nativees2_Es2Shape3D_hasBonesImpl(JNIEnv*, jobject,
                                                                             jlong);
}

namespace {

// Calls the natives directly with the embedded JVM's env and a null object in place of the managed
// instance. The check at teardown makes each test also fail if a native left a Java exception
// pending.
class PodLoaderApiTest : public ::testing::Test {
protected:
    void SetUp() override { env = testsupport::jniEnv(); }
    void TearDown() override { EXPECT_EQ(testsupport::takePendingException(env), ""); }

    // Returns a handle even for bytes that fail to read, since the failure is asked for through
    // it. The caller must pass the handle to destroy. Empty input becomes a zero-length Java array
    // and a copy of no bytes.
    jlong load(const Bytes& bytes) {
        jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                                reinterpret_cast<const jbyte*>(bytes.data()));
        jlong handle = LOADER(init)(env, nullptr, array);
        env->DeleteLocalRef(array);
        return handle;
    }
    // Takes over the local reference, so the caller must not use the string afterwards. Null
    // becomes "<null>", which keeps it distinct from an empty string in a comparison. The
    // characters are copied into the result before they are released.
    std::string text(jstring s) {
        if (s == nullptr) return "<null>";
        const char* chars = env->GetStringUTFChars(s, nullptr);
        std::string result(chars);
        env->ReleaseStringUTFChars(s, chars);
        env->DeleteLocalRef(s);
        return result;
    }
    static Bytes showcase() {
        OwnedScene owned;
        makeShowcaseScene(owned.s);
        return writeScene(owned.s);
    }

    JNIEnv* env = nullptr;
};

struct DamageCase {
    const char* name;
    // Takes the good file by value, so a case edits its own copy and cannot affect another.
    Bytes (*damage)(Bytes good);
};

const DamageCase kDamages[] = {
    {"Truncated",
     [](Bytes b) {
         b.resize(b.size() / 2);
         return b;
     }},
    {"FirstTagChanged",
     [](Bytes b) {
         b[0] = 0xEE;
         return b;
     }},
    {"LastByteCut",
     [](Bytes b) {
         b.pop_back();
         return b;
     }},
    {"Empty", [](Bytes) { return Bytes(); }},
};

// The parameter comes through WithParamInterface because PodLoaderApiTest is already a
// ::testing::Test; TestWithParam would add a second Test base.
class PodReadFailureTest : public PodLoaderApiTest,
                           public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PodReadFailureTest, IsTheReadersReason) {
    const Bytes bytes = GetParam().damage(showcase());
    PodModel model;
    // Reading the same bytes directly with the model gives the expected text, so the test holds no
    // wording of its own; a result of 1 is the failed read.
    ASSERT_EQ(model.readFromMemory(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<unsigned int>(bytes.size())),
              1);
    const std::string expected = model.readFailure();
    // Without this, two empty reasons would compare equal and the test would pass with nothing
    // reported.
    ASSERT_FALSE(expected.empty());
    testsupport::LogCapture quiet;
    const jlong handle = load(bytes);
    EXPECT_EQ(text(LOADER(getReadFailureImpl)(env, nullptr, handle)), expected);
    LOADER(destroy)(env, nullptr, handle);
}

INSTANTIATE_TEST_SUITE_P(Damaged, PodReadFailureTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PodLoaderApiTest, AFileThatWasReadHasNoFailure) {
    const jlong handle = load(showcase());
    // An empty string would not do: only a null reference turns into "<null>".
    EXPECT_EQ(text(LOADER(getReadFailureImpl)(env, nullptr, handle)), "<null>");
    LOADER(destroy)(env, nullptr, handle);
}

// ---------------------------------------------------------------- scene bound

// Two nodes of the 2 x 2 quad (x, y in -1..1, z = 0): one at the origin, one at (4, 0, 0) at
// frame 0 and (4, 6, 0) at frame 1. Frame 0: box x -1..5, y -1..1, centre (2, 0, 0), the
// corners (-1, +-1) and (5, +-1) farthest at sqrt(10). Frame 1: box x -1..5, y -1..7, centre
// (2, 3, 0), the corners (-1, -1) and (5, 7) farthest at 5.
Bytes twoQuads() {
    OwnedScene owned;
    PodSceneData& s = owned.s;
    makeBareScene(s, 2, 2, 2);
    makeQuadMesh(s.meshes[0]);
    makeQuadMesh(s.meshes[1]);
    s.nodes[0].position = carray<float>({0, 0, 0});
    // The flag makes the position a track with one x, y, z triple per frame, hence six floats for
    // two frames. Node 0 has no flag and a single triple, which holds at both frames.
    s.nodes[1].animationFlags = POD_ANIM_POSITION;
    s.nodes[1].position = carray<float>({4, 0, 0, 4, 6, 0});
    return writeScene(s);
}

struct BoundCase {
    const char* name;
    int frame;
    // Centre x, y, z, then the radius.
    float sphere[4];
};

const BoundCase kBounds[] = {
    {"Frame0", 0, {2, 0, 0, 3.16227766f}},
    {"Frame1", 1, {2, 3, 0, 5}},
};

class PodSceneBoundTest : public PodLoaderApiTest,
                          public ::testing::WithParamInterface<BoundCase> {};

TEST_P(PodSceneBoundTest, HoldsEveryVertexAboutTheBoxCentre) {
    const BoundCase& c = GetParam();
    const jlong handle = load(twoQuads());
    jfloatArray out = env->NewFloatArray(4);
    ASSERT_TRUE(LOADER(getSceneBoundImpl)(env, nullptr, handle, c.frame, out));
    float sphere[4];
    env->GetFloatArrayRegion(out, 0, 4, sphere);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(sphere[i], c.sphere[i], 1e-5f) << i;
    // The model's own frame stays where it was.
    EXPECT_EQ(fromHandle<PodScene>(handle)->getModel()->frameState()->frame, 0.0f);
    LOADER(destroy)(env, nullptr, handle);
}

INSTANTIATE_TEST_SUITE_P(TwoQuads, PodSceneBoundTest, ::testing::ValuesIn(kBounds),
                         [](const ::testing::TestParamInfo<BoundCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PodLoaderApiTest, ASceneThatWasNotReadHasNoBound) {
    testsupport::LogCapture quiet;
    const jlong handle = load(Bytes());
    jfloatArray out = env->NewFloatArray(4);
    // Values the native would not produce by chance, so that a write to the array despite the
    // false result shows up in the radius slot checked below.
    const float marker[4] = {7, 7, 7, 7};
    env->SetFloatArrayRegion(out, 0, 4, marker);
    EXPECT_FALSE(LOADER(getSceneBoundImpl)(env, nullptr, handle, 0, out));
    float after[4];
    env->GetFloatArrayRegion(out, 0, 4, after);
    EXPECT_EQ(after[3], 7.0f);
    LOADER(destroy)(env, nullptr, handle);
}

// The showcase's skinned mesh at frame 2, blended as the library skins it (weights 0.75 and
// 0.25 of the batch's first two palette entries), lies inside the frame's sphere.
TEST_F(PodLoaderApiTest, TheBoundHoldsTheSkinnedVerticesAsTheirBonesMoveThem) {
    std::unique_ptr<PodScene> scene = loadShowcase();
    PodSceneBound bound;
    // Asked for while the model is still at its starting frame, so the bound has to come from the
    // frame argument and not from the current pose.
    ASSERT_TRUE(scene->getSceneBound(2, bound));
    scene->setFrame(2);
    Node root;
    attachHierarchy(*scene, root);
    // The palettes read below depend on the nodes' world transforms, so the tree must be computed
    // after the frame is set and the hierarchy attached.
    root.computeTransform(true);
    PodShape& skin = *scene->getShape(kSkin);
    ASSERT_TRUE(skin.hasBones());
    const PodMeshData& mesh = *skin.getMesh();
    const uint16_t* faces = reinterpret_cast<const uint16_t*>(mesh.faces.data);
    int checked = 0;
    for (int b = 0; b < mesh.numBatches; ++b) {
        // Batch offsets count triangles, and a batch ends where the next begins; the last ends at
        // the face count. Here the offsets are 0 and 2 with 6 faces, so batch 0 covers triangles
        // 0-1 and batch 1 covers 2-5.
        const int end = b + 1 < mesh.numBatches ? mesh.batchOffsets[b + 1] : int(mesh.numFaces);
        const float* palette = skin.getBoneTransform(b);
        for (int t = mesh.batchOffsets[b]; t < end; ++t) {
            for (int k = 0; k < 3; ++k) {
                float p[3];
                // Relies on the position being the first attribute of the interleaved vertex: only
                // the stride is applied, no offset. Copying the bytes avoids reading floats
                // through a pointer that may not be aligned for them.
                std::memcpy(p, mesh.interleaved + faces[3 * t + k] * mesh.positions.stride,
                            sizeof p);
                float skinned[3] = {0, 0, 0};
                const float weights[2] = {0.75f, 0.25f};
                for (int j = 0; j < 2; ++j) {
                    // Palette entries are 16 floats each, column by column, so the translation
                    // sits at 12 to 14 and component i of the result uses elements i, 4 + i, 8 + i
                    // and 12 + i.
                    const float* m = palette + 16 * j;
                    for (int i = 0; i < 3; ++i) {
                        skinned[i] += weights[j] *
                                      (m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i]);
                    }
                }
                float d2 = 0;
                for (int i = 0; i < 3; ++i) {
                    d2 += (skinned[i] - bound.center[i]) * (skinned[i] - bound.center[i]);
                    EXPECT_GE(skinned[i], bound.min[i] - 1e-5f);
                    EXPECT_LE(skinned[i], bound.max[i] + 1e-5f);
                }
                // The box can hold a point that the sphere misses, so both are checked, each with
                // a small allowance for float rounding.
                EXPECT_LE(std::sqrt(d2), bound.radius + 1e-5f);
                ++checked;
            }
        }
    }
    // Six triangles of three corners, with shared vertices counted again for each use. It also
    // proves that the loops ran, as the checks inside them would pass unseen on an empty mesh.
    EXPECT_EQ(checked, 18);
    // Detaches the scene's nodes while both they and the root still exist; the root, declared
    // later, is destroyed before the scene.
    root.removeAllChildren();
}

TEST_F(PodLoaderApiTest, TotalsCountTheMeshesAndTheDistinctBones) {
    std::unique_ptr<PodScene> scene = loadShowcase();
    const PodSceneTotals totals = scene->getTotals();
    // Meshes of 4, 5 and 8 vertices and 2, 3 and 6 triangles; batches naming bones 0, 1 | 1, 2.
    EXPECT_EQ(totals.vertices, 17u);
    EXPECT_EQ(totals.triangles, 11u);
    // Bone 1 is named by both batches but counts once; adding up the batch sizes would give 4.
    EXPECT_EQ(totals.bones, 3u);
}

// ---------------------------------------------------------------- skinned shapes

TEST_F(PodLoaderApiTest, OnlyTheShapeOfTheMeshWithBoneBatchesIsSkinnedAndHasBones) {
    const jlong handle = load(showcase());
    for (int i : {kLeft, kRight, kArm, kSkin}) {
        // The same shape handle goes to both the PodShape and the Es2Shape3D native below, so it
        // has to be valid as either type. It is used only before the loader is destroyed.
        const jlong shape = LOADER(getShapePtr)(env, nullptr, handle, i);
        ASSERT_NE(shape, 0) << i;
        const bool skinned = i == kSkin;
        EXPECT_EQ(
            Java_com_veltrano_lumenx_utils_podloader_PodShape_isSkinnedImpl(env, nullptr, shape),
            skinned)
            << i;
        EXPECT_EQ(Java_com_veltrano_lumenx_renderer_nativees2_Es2Shape3D_hasBonesImpl(env, nullptr,
                                                                                      shape),
                  skinned)
            << i;
    }
    LOADER(destroy)(env, nullptr, handle);
}

}  // namespace
