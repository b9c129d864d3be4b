// The managed peers Es2BitmapTextureImage and Es2Texture2DState driven from Java code in the
// embedded JVM, on Mesa's GL ES driver, with the native objects behind their handles read
// back here. This is where the managed signatures meet the natives: argument order and types
// (a float passed where an int is declared would bind and arrive as garbage).
//  - a bitmap bound through the image peer and sampled through the state peer;
//  - the state's shader values and UV transform as the peers set them, flags included.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "TextureTestSupport.h"
#include "bridge/GlError.h"
#include "bridge/Handle.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "texture/Texture2DState.h"
#include "texture/TextureImage.h"

using texturetest::boundTextureParameter;
using texturetest::Rgba;

namespace {

// A managed object and its class, with calls by name and signature.
class Peer {
public:
    Peer(JNIEnv* env, const char* className) : mEnv(env) {
        mClass = env->FindClass(className);
        mObject =
            mClass ? env->NewObject(mClass, env->GetMethodID(mClass, "<init>", "()V")) : nullptr;
    }
    bool valid() const { return mObject != nullptr; }
    jmethodID method(const char* name, const char* signature) {
        return mEnv->GetMethodID(mClass, name, signature);
    }
    template <class... Args>
    void call(const char* name, const char* signature, Args... args) {
        mEnv->CallVoidMethod(mObject, method(name, signature), args...);
    }
    jlong handle() { return mEnv->CallLongMethod(mObject, method("getNativeHandle", "()J")); }

private:
    JNIEnv* mEnv;
    jclass mClass = nullptr;
    jobject mObject = nullptr;
};

class ManagedPeersGLTest : public testsupport::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        env = testsupport::jniEnv();
        recordJavaVm(env, false);
        glActiveTexture(GL_TEXTURE0);
    }
    void TearDown() override { EXPECT_EQ(testsupport::takePendingException(env), ""); }
    jfloatArray floats(std::initializer_list<float> values) {
        jfloatArray array = env->NewFloatArray(static_cast<jsize>(values.size()));
        env->SetFloatArrayRegion(array, 0, static_cast<jsize>(values.size()), values.begin());
        return array;
    }
    JNIEnv* env = nullptr;
};

TEST_F(ManagedPeersGLTest, BitmapBoundThroughTheImageIsSampledThroughTheState) {
    Peer image(env, "com/veltrano/lumenx/android/renderer/Es2BitmapTextureImage");
    Peer state(env, "com/veltrano/lumenx/renderer/nativees2/Es2Texture2DState");
    ASSERT_TRUE(image.valid() && state.valid()) << testsupport::takePendingException(env);

    const std::vector<uint8_t> texels = {255, 0, 0,   255, 0,  255, 0,  255,
                                         0,   0, 255, 255, 10, 20,  30, 40};
    jobject bitmap = texturetest::newBitmap(env, 2, 2, "ARGB_8888", texels);
    image.call("setLive", "(Z)V", JNI_TRUE);
    image.call("bindImage", "(Landroid/graphics/Bitmap;II)V", bitmap, GL_RGBA, GL_UNSIGNED_BYTE);
    state.call("setTexture", "(J)V", image.handle());
    state.call("setMinFilter", "(I)V", GL_NEAREST);
    state.call("setMagFilter", "(I)V", GL_LINEAR);
    state.call("setWrap", "(II)V", GL_REPEAT, GL_MIRRORED_REPEAT);
    ASSERT_EQ(testsupport::takePendingException(env), "");

    Texture2DState* native = fromHandle<Texture2DState>(state.handle());
    TextureImage* nativeImage = fromHandle<TextureImage>(image.handle());
    EXPECT_EQ(native->getTextureImage(), nativeImage);
    native->bindTexture();
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
    // The probe's pixel centres sit on texel centres, where linear magnification is exact.
    texturetest::TextureProbe probe(2, 2);
    EXPECT_EQ(probe.sample(), texels);

    const GLuint name = nativeImage->getTextureId();
    image.call("setLive", "(Z)V", JNI_FALSE);
    EXPECT_FALSE(glIsTexture(name));
    image.call("destroy", "()V");
    state.call("destroy", "()V");
}

TEST_F(ManagedPeersGLTest, ShaderValuesArriveAsTheManagedSideSetThem) {
    Peer state(env, "com/veltrano/lumenx/renderer/nativees2/Es2Texture2DState");
    ASSERT_TRUE(state.valid()) << testsupport::takePendingException(env);
    state.call("setTileFactor", "(FF)V", 2.0f, 3.0f);
    state.call("shadowOffset", "(FF)V", 0.25f, -0.5f);
    state.call("sheenOffset", "(FF)V", 0.125f, 0.75f);
    const Texture2DState* native = fromHandle<Texture2DState>(state.handle());
    EXPECT_EQ(native->getTileFactorx(), 2.0f);
    EXPECT_EQ(native->getTileFactory(), 3.0f);
    EXPECT_EQ(native->getShadowOffsetx(), 0.25f);
    EXPECT_EQ(native->getShadowOffsety(), -0.5f);
    EXPECT_EQ(native->getSheenOffsetx(), 0.125f);
    EXPECT_EQ(native->getSheenOffsety(), 0.75f);
    state.call("destroy", "()V");
}

struct UvCase {
    const char* name;
    std::initializer_list<float> rotation, translation, scale;
    uint32_t flags;
};

void PrintTo(const UvCase& c, std::ostream* os) {
    *os << c.name;
}

const std::initializer_list<float> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// 90 degrees about z, column-major: x goes to y, y to -x.
const std::initializer_list<float> kQuarterTurn = {0, 1, 0, -1, 0, 0, 0, 0, 1};

const UvCase kUvCases[] = {
    {"Neutral", kIdentity, {0, 0, 0}, {1, 1, 1}, 0},
    {"Scaled", kIdentity, {0, 0, 0}, {2, 2, 1}, Transform3D::SCALE},
    {"ScaledAndMoved",
     kIdentity,
     {0.5f, 0, 0},
     {2, 2, 1},
     Transform3D::SCALE | Transform3D::TRANSLATION},
    {"Turned", kQuarterTurn, {0, 0, 0}, {1, 1, 1}, Transform3D::ROTATION},
    // The comparison is exact: -0 equals 0, the smallest step off 1 does not.
    {"NegativeZeroAndNearlyOne", kIdentity, {-0.0f, 0, 0}, {1, 1, 1.0000001f}, Transform3D::SCALE},
};

class UvTransforms : public ManagedPeersGLTest, public ::testing::WithParamInterface<UvCase> {};

TEST_P(UvTransforms, FlagsAreRecomputedFromTheParts) {
    const UvCase& c = GetParam();
    Peer state(env, "com/veltrano/lumenx/renderer/nativees2/Es2Texture2DState");
    ASSERT_TRUE(state.valid()) << testsupport::takePendingException(env);
    // Start from all three flags set, so that each one must be cleared as well as set.
    Transform3D busy = Transform3D::neutral();
    busy.flags = 7;
    fromHandle<Texture2DState>(state.handle())->setUvTransform(busy);

    state.call("setUvTransform", "([F[F[F)V", floats(c.rotation), floats(c.translation),
               floats(c.scale));
    const Transform3D& uv = fromHandle<Texture2DState>(state.handle())->getUvTransform();
    EXPECT_EQ(uv.flags, c.flags);
    EXPECT_EQ(std::vector<float>(uv.rotation, uv.rotation + 9), std::vector<float>(c.rotation));
    EXPECT_EQ(std::vector<float>(uv.translation, uv.translation + 3),
              std::vector<float>(c.translation));
    EXPECT_EQ(std::vector<float>(uv.scale, uv.scale + 3), std::vector<float>(c.scale));
    state.call("destroy", "()V");
}

INSTANTIATE_TEST_SUITE_P(, UvTransforms, ::testing::ValuesIn(kUvCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
