// GL error checks against real GL errors from Mesa and a real JVM:
//  - every named error and an unnamed code: the log line under the label and the exact message
//    of the pending GLException;
//  - profiling mode logs only; the bool form throws only when asked and reports the error;
//  - two errors in one native call leave the second pending;
//  - with no VM recorded, errors are logged and nothing is thrown.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bridge/GlError.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"

using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

void provokeInvalidEnum() {
    glEnable(0x1234);
}
void provokeInvalidValue() {
    glLineWidth(-1.0f);
}
void provokeInvalidOperation() {
    glUseProgram(0);
    glUniform1f(0, 1.0f);  // no current program
}
// GL_INVALID_FRAMEBUFFER_OPERATION (0x0506) has no name of its own in the check.
void provokeIncompleteFramebuffer() {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
}

struct ErrorCase {
    const char* name;
    void (*provoke)();
    const char* errorName;
};

const ErrorCase kErrorCases[] = {
    {"InvalidEnum", provokeInvalidEnum, "GL_INVALID_ENUM\n"},
    {"InvalidValue", provokeInvalidValue, "GL_INVALID_VALUE\n"},
    {"InvalidOperation", provokeInvalidOperation, "GL_INVALID_OPERATION\n"},
    {"UnnamedCodeIsFormatted", provokeIncompleteFramebuffer, "GL ERROR 0x506"},
};

class GlErrorGLTest : public testsupport::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        env = testsupport::jniEnv();
        recordJavaVm(env, false);
        testsupport::takePendingException(env);
    }
    void TearDown() override {
        testsupport::takePendingException(env);
        recordJavaVm(env, false);
    }
    JNIEnv* env = nullptr;
    LogCapture log;
};

class GlErrorNames : public GlErrorGLTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(GlErrorNames, LoggedUnderLabelAndThrownAsGLException) {
    GetParam().provoke();
    glErrorCheck("X");
    const std::string name = GetParam().errorName;
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "X", name}}));
    EXPECT_EQ(testsupport::takePendingException(env),
              "com.veltrano.lumenx.GLException: GL_ERROR X " + name + "\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(, GlErrorNames, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlErrorGLTest, InvalidValueMessageEndsInTwoLineFeeds) {
    provokeInvalidValue();
    glErrorCheck("X");
    EXPECT_EQ(testsupport::takePendingException(env),
              "com.veltrano.lumenx.GLException: GL_ERROR X GL_INVALID_VALUE\n\n");
}

TEST_F(GlErrorGLTest, NoErrorLogsAndThrowsNothing) {
    glErrorCheck("X");
    EXPECT_EQ(glErrorCheck("Y", true), 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(testsupport::takePendingException(env), "");
}

TEST_F(GlErrorGLTest, ProfilingModeOnlyLogs) {
    recordJavaVm(env, true);
    provokeInvalidValue();
    glErrorCheck("X");
    EXPECT_TRUE(log.contains("X", "GL_INVALID_VALUE\n"));
    EXPECT_EQ(testsupport::takePendingException(env), "");
}

TEST_F(GlErrorGLTest, SecondErrorOfOneCallIsThePendingOne) {
    provokeInvalidValue();
    glErrorCheck("first");
    provokeInvalidEnum();
    glErrorCheck("second");
    EXPECT_EQ(testsupport::takePendingException(env),
              "com.veltrano.lumenx.GLException: GL_ERROR second GL_INVALID_ENUM\n\n");
}

TEST_F(GlErrorGLTest, BoolFormThrowsOnlyWhenAsked) {
    provokeInvalidValue();
    EXPECT_EQ(glErrorCheck("quiet", false), 1);
    EXPECT_TRUE(log.contains("quiet", "GL_INVALID_VALUE\n"));
    EXPECT_EQ(testsupport::takePendingException(env), "");

    // Asked to throw, it throws even in profiling mode.
    recordJavaVm(env, true);
    provokeInvalidValue();
    EXPECT_EQ(glErrorCheck("loud", true), 1);
    EXPECT_EQ(testsupport::takePendingException(env),
              "com.veltrano.lumenx.GLException: GL_ERROR loud GL_INVALID_VALUE\n\n");
}

TEST_F(GlErrorGLTest, WithoutRecordedVmErrorIsOnlyLogged) {
    JavaVM* saved = _jvm;
    _jvm = nullptr;
    provokeInvalidValue();
    glErrorCheck("X");
    _jvm = saved;
    EXPECT_TRUE(log.contains("X", "GL_INVALID_VALUE\n"));
    EXPECT_EQ(testsupport::takePendingException(env), "");
}

}  // namespace
