// The Es2ShaderState natives called as the JVM calls them, with the embedded JVM's own strings,
// on a current GL context: sources and paths in and out as modified UTF-8 (null stays null),
// the low 32 bits of the flags, the library text of a built type, the compile error text and
// its clearing by a later good build through modifySourceImpl.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <string>

#include "ShadingTestSupport.h"
#include "bridge/GlError.h"
#include "bridge/Handle.h"
#include "render/RenderManager.h"
#include "shading/ShaderLibrary.h"
#include "shading/ShaderState.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "support/RenderManagerTest.h"

// Drives a native shader state through its JNI entry points and checks the result from both sides:
// the strings handed back to Java, and the C++ object reached by converting the handle. Each test
// creates a state, uses the returned jlong as its only key, and ends by destroying it. Going live
// takes the fixture's render manager and is the step after which a program can exist, so tests
// that need a build call setLive first and switch the state off again before destroy. The fixture
// supplies the JNI environment, the GL context and a temporary folder for binary paths.
#define SHADER_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2ShaderState_##name

extern "C" {
// These prototypes must match the definitions by hand: C linkage leaves parameter types out of the
// symbol, so a wrong type here would still link and then misread its arguments.
jlong SHADER_JNI(initNative)(JNIEnv*, jclass, jstring);
jlong SHADER_JNI(initNativeCustom)(JNIEnv*, jclass, jstring, jstring, jlong, jstring);
void SHADER_JNI(setShaderProgramImpl)(JNIEnv*, jclass, jlong, jint);
jstring SHADER_JNI(getVertexSourceImpl)(JNIEnv*, jclass, jlong);
jstring SHADER_JNI(getFragmentSourceImpl)(JNIEnv*, jclass, jlong);
jstring SHADER_JNI(getLastCompileErrorImpl)(JNIEnv*, jclass, jlong);
void SHADER_JNI(modifySourceImpl)(JNIEnv*, jclass, jlong, jstring, jstring, jlong, jlong);
void Java_com_veltrano_lumenx_renderer_nativees2_Es2State_setLiveImpl(JNIEnv*, jobject, jlong,
                                                                      jboolean, jlong);
void Java_com_veltrano_lumenx_renderer_nativees2_Es2State_destroyImpl(JNIEnv*, jobject, jlong);
}

namespace {

class ShaderStateJniGLTest : public testsupport::RenderManagerGLTest {
protected:
    void SetUp() override { RenderManagerGLTest::SetUp(); }
    void TearDown() override {
        RenderManagerGLTest::TearDown();
        recordJavaVm(env, false);
    }

    // NewStringUTF reads modified UTF-8 up to the first zero byte, so the text must not contain a
    // raw one.
    jstring java(const std::string& text) { return env->NewStringUTF(text.c_str()); }
    // The Java string's UTF-16 content, compared in the JVM's own terms.
    bool javaEquals(jstring a, jstring b) {
        jclass stringClass = env->FindClass("java/lang/String");
        jmethodID equals = env->GetMethodID(stringClass, "equals", "(Ljava/lang/Object;)Z");
        return env->CallBooleanMethod(a, equals, b) == JNI_TRUE;
    }
    // Needs a non-null string. The bytes are copied before the release, which ends the life of
    // chars. Modified UTF-8 writes U+0000 as two nonzero bytes, so the copy does not stop early.
    std::string utf(jstring s) {
        const char* chars = env->GetStringUTFChars(s, nullptr);
        std::string result(chars);
        env->ReleaseStringUTFChars(s, chars);
        return result;
    }
    void setLive(jlong handle, bool live) {
        Java_com_veltrano_lumenx_renderer_nativees2_Es2State_setLiveImpl(
            env, nullptr, handle, live ? JNI_TRUE : JNI_FALSE, toHandle(renderManager.get()));
    }
    void destroy(jlong handle) {
        Java_com_veltrano_lumenx_renderer_nativees2_Es2State_destroyImpl(env, nullptr, handle);
    }

    shadingtest::TempDir dir;
    testsupport::LogCapture log;  // the build's lines are the other suites' business
};

TEST_F(ShaderStateJniGLTest, CustomSourcesComeBackAsTheyWentIn) {
    // Non-ASCII text and an embedded U+0000 take their modified UTF-8 forms on the way.
    const std::u16string comment = u"// caf\u00e9 \u2713 \u0000 \U0001F600\n";
    jstring commentJava = env->NewString(reinterpret_cast<const jchar*>(comment.data()),
                                         static_cast<jsize>(comment.size()));
    // Here é travels as two bytes and the check mark as three; NewStringUTF turns them back into
    // one UTF-16 unit each.
    jstring vertex = java(utf(commentJava) + shadingtest::kSolidVertex);
    jstring fragment = java(shadingtest::kSolidFragment);
    jstring path = java(dir.file("custom.bin"));
    const jlong handle =
        SHADER_JNI(initNativeCustom)(env, nullptr, vertex, fragment, 0x100002001LL, path);
    // The handle converts back to the object itself, so the native fields can be checked without
    // going through Java.
    ShaderState* state = fromHandle<ShaderState>(handle);
    EXPECT_EQ(state->getShaderType(), CUSTOM);
    EXPECT_EQ(state->getCustomFlags(), 0x2001u);
    EXPECT_EQ(std::string(state->getBinaryPath()), dir.file("custom.bin"));

    jstring vertexBack = SHADER_JNI(getVertexSourceImpl)(env, nullptr, handle);
    jstring fragmentBack = SHADER_JNI(getFragmentSourceImpl)(env, nullptr, handle);
    // Stops the test here, since javaEquals would call a method on a null object.
    ASSERT_NE(vertexBack, nullptr);
    EXPECT_TRUE(javaEquals(vertexBack, vertex));
    EXPECT_TRUE(javaEquals(fragmentBack, fragment));
    EXPECT_EQ(SHADER_JNI(getLastCompileErrorImpl)(env, nullptr, handle), nullptr);
    // This state never went live, so there is nothing to switch off first.
    destroy(handle);
}

TEST_F(ShaderStateJniGLTest, BuiltInStateReturnsNullUntilBuiltThenTheLibraryText) {
    const jlong handle = SHADER_JNI(initNative)(env, nullptr, java(dir.file("builtin.bin")));
    EXPECT_EQ(SHADER_JNI(getVertexSourceImpl)(env, nullptr, handle), nullptr);
    EXPECT_EQ(SHADER_JNI(getFragmentSourceImpl)(env, nullptr, handle), nullptr);
    // The type is chosen before going live, so the build that follows is of this one.
    SHADER_JNI(setShaderProgramImpl)(env, nullptr, handle, ENVMAP);
    setLive(handle, true);
    EXPECT_NE(fromHandle<ShaderState>(handle)->getProgram(), 0u);
    EXPECT_EQ(utf(SHADER_JNI(getVertexSourceImpl)(env, nullptr, handle)), gVertexShaderSphereMap);
    EXPECT_EQ(utf(SHADER_JNI(getFragmentSourceImpl)(env, nullptr, handle)),
              gFragmentShaderSphereMap);
    setLive(handle, false);
    destroy(handle);
}

TEST_F(ShaderStateJniGLTest, NullStringsAreNoSourceAndAnEmptyPath) {
    const jlong handle = SHADER_JNI(initNativeCustom)(env, nullptr, nullptr, nullptr, 0, nullptr);
    // std::string cannot be built from a null pointer, so this also relies on the path being an
    // empty string.
    EXPECT_EQ(std::string(fromHandle<ShaderState>(handle)->getBinaryPath()), "");
    EXPECT_EQ(SHADER_JNI(getVertexSourceImpl)(env, nullptr, handle), nullptr);
    setLive(handle, true);
    EXPECT_EQ(fromHandle<ShaderState>(handle)->getProgram(), 0u);
    setLive(handle, false);
    destroy(handle);
}

TEST_F(ShaderStateJniGLTest, CompileErrorIsReadableUntilALaterGoodBuild) {
    // Only the fragment shader is faulty; the vertex source compiles, so the error text opens with
    // the fragment heading.
    const char* bad = "void main() { gl_FragColor = undeclared; }\n";
    const jlong handle = SHADER_JNI(initNativeCustom)(env, nullptr, java(shadingtest::kSolidVertex),
                                                      java(bad), 0, java(dir.file("bad.bin")));
    setLive(handle, true);
    ShaderState* state = fromHandle<ShaderState>(handle);
    EXPECT_EQ(state->getProgram(), 0u);
    jstring error = SHADER_JNI(getLastCompileErrorImpl)(env, nullptr, handle);
    ASSERT_NE(error, nullptr);
    ASSERT_NE(state->getLastCompileError(), nullptr);
    EXPECT_EQ(utf(error), state->getLastCompileError());
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(utf(error).rfind("Fragment Shader Errors:\n", 0), 0u);

    // The state is still live, so the new sources are built within this call and no second setLive
    // is needed. Of the flags 0xFFFFFFFF00000010 only the low half, 0x10, is kept.
    SHADER_JNI(modifySourceImpl)
    (env, nullptr, handle, java(shadingtest::kSolidVertex), java(shadingtest::kSolidFragment),
     0xFFFFFFFF00000010LL, toHandle(renderManager.get()));
    EXPECT_NE(state->getProgram(), 0u);
    EXPECT_EQ(state->getCustomFlags(), 0x10u);
    EXPECT_EQ(SHADER_JNI(getLastCompileErrorImpl)(env, nullptr, handle), nullptr);
    setLive(handle, false);
    destroy(handle);
}

}  // namespace
