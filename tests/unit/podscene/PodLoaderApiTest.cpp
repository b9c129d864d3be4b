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
#include "support/EmbeddedJvm.h"
#include "support/LogCapture.h"

using namespace podscenetest;

extern "C" {
#define LOADER(name) Java_com_veltrano_lumenx_utils_podloader_PodLoader_##name
jlong LOADER(init)(JNIEnv*, jobject, jbyteArray);
void LOADER(destroy)(JNIEnv*, jobject, jlong);
jstring LOADER(getReadFailureImpl)(JNIEnv*, jobject, jlong);
}

namespace {

class PodLoaderApiTest : public ::testing::Test {
protected:
    void SetUp() override { env = testsupport::jniEnv(); }
    void TearDown() override { EXPECT_EQ(testsupport::takePendingException(env), ""); }

    jlong load(const Bytes& bytes) {
        jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                                reinterpret_cast<const jbyte*>(bytes.data()));
        jlong handle = LOADER(init)(env, nullptr, array);
        env->DeleteLocalRef(array);
        return handle;
    }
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

class PodReadFailureTest : public PodLoaderApiTest,
                           public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PodReadFailureTest, IsTheReadersReason) {
    const Bytes bytes = GetParam().damage(showcase());
    PodModel model;
    ASSERT_EQ(model.readFromMemory(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<unsigned int>(bytes.size())),
              1);
    const std::string expected = model.readFailure();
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
    EXPECT_EQ(text(LOADER(getReadFailureImpl)(env, nullptr, handle)), "<null>");
    LOADER(destroy)(env, nullptr, handle);
}

}  // namespace
