#include "FboTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/RenderManager.h"

namespace fbotest {
namespace {

const char* const kVertex = R"(
attribute vec2 a_position;
varying vec2 v_uv;
void main() {
    v_uv = a_position * 0.5 + 0.5;
    gl_Position = vec4(a_position, 0.0, 1.0);
})";

const char* const kFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(u_texture, v_uv); })";

const char* const kSolidVertex = R"(
attribute vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); })";

const char* const kSolidFragment = R"(
precision mediump float;
uniform vec4 u_colour;
void main() { gl_FragColor = u_colour; })";

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE) << "probe shader did not compile";
    return shader;
}

GLuint link(const char* vertexSource, const char* fragmentSource) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

jclass bitmapClass(JNIEnv* env) {
    return env->FindClass("android/graphics/Bitmap");
}

const char* sVendor = nullptr;
const char* presentedVendor() {
    return sVendor;
}

}  // namespace

uint8_t unorm8(float c) {
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

TextureProbe::TextureProbe(int width, int height) : mWidth(width), mHeight(height) {
    mProgram = link(kVertex, kFragment);
    mPosition = glGetAttribLocation(mProgram, "a_position");
    mSampler = glGetUniformLocation(mProgram, "u_texture");
    glGenRenderbuffers(1, &mColor);
    glBindRenderbuffer(GL_RENDERBUFFER, mColor);
    glRenderbufferStorage(GL_RENDERBUFFER, 0x8058 /* GL_RGBA8_OES */, width, height);
    glGenFramebuffers(1, &mFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColor);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TextureProbe::~TextureProbe() {
    glDeleteFramebuffers(1, &mFramebuffer);
    glDeleteRenderbuffers(1, &mColor);
    glDeleteProgram(mProgram);
}

Rgba TextureProbe::sample() {
    static const GLfloat kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glViewport(0, 0, mWidth, mHeight);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(mProgram);
    glUniform1i(mSampler, 0);
    glVertexAttribPointer(mPosition, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glEnableVertexAttribArray(mPosition);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(mPosition);
    Rgba pixels(static_cast<size_t>(mWidth) * mHeight * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "probe draw";
    return pixels;
}

SolidQuads::SolidQuads() {
    mProgram = link(kSolidVertex, kSolidFragment);
    mPosition = glGetAttribLocation(mProgram, "a_position");
    mColour = glGetUniformLocation(mProgram, "u_colour");
}

SolidQuads::~SolidQuads() {
    glDeleteProgram(mProgram);
}

void SolidQuads::draw(float x0, float y0, float x1, float y1, float z, const float (&colour)[4]) {
    const GLfloat corners[] = {x0, y0, z, x1, y0, z, x0, y1, z, x1, y1, z};
    glUseProgram(mProgram);
    glUniform4fv(mColour, 1, colour);
    glVertexAttribPointer(mPosition, 3, GL_FLOAT, GL_FALSE, 0, corners);
    glEnableVertexAttribArray(mPosition);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(mPosition);
    glUseProgram(0);
}

GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

GLint attachment(GLenum attachmentPoint, GLenum parameter) {
    GLint value = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachmentPoint, parameter, &value);
    return value;
}

GLint renderbufferParameter(GLuint renderbuffer, GLenum parameter) {
    GLint value = -1;
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, parameter, &value);
    return value;
}

jobject newBitmap(JNIEnv* env, int width, int height, const char* config) {
    jclass bitmap = bitmapClass(env);
    jclass configClass = env->FindClass("android/graphics/Bitmap$Config");
    jfieldID configField =
        env->GetStaticFieldID(configClass, config, "Landroid/graphics/Bitmap$Config;");
    jobject configValue = env->GetStaticObjectField(configClass, configField);
    jmethodID create = env->GetStaticMethodID(
        bitmap, "createBitmap", "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;");
    jobject result = env->CallStaticObjectMethod(bitmap, create, width, height, configValue);
    EXPECT_FALSE(env->ExceptionCheck()) << "could not build the bitmap";
    env->DeleteLocalRef(configValue);
    env->DeleteLocalRef(configClass);
    env->DeleteLocalRef(bitmap);
    fillBitmap(env, result, Rgba(static_cast<size_t>(intCall(env, result, "getByteCount")), 0x5A));
    return result;
}

Rgba bitmapBytes(JNIEnv* env, jobject bitmap) {
    Rgba bytes(static_cast<size_t>(intCall(env, bitmap, "getByteCount")), 0);
    jobject buffer = env->NewDirectByteBuffer(bytes.data(), static_cast<jlong>(bytes.size()));
    jclass cls = bitmapClass(env);
    env->CallVoidMethod(bitmap, env->GetMethodID(cls, "copyPixelsToBuffer", "(Ljava/nio/Buffer;)V"),
                        buffer);
    EXPECT_FALSE(env->ExceptionCheck()) << "could not read the bitmap";
    env->DeleteLocalRef(cls);
    env->DeleteLocalRef(buffer);
    return bytes;
}

void fillBitmap(JNIEnv* env, jobject bitmap, const Rgba& bytes) {
    jobject buffer = env->NewDirectByteBuffer(const_cast<uint8_t*>(bytes.data()),
                                              static_cast<jlong>(bytes.size()));
    jclass cls = bitmapClass(env);
    env->CallVoidMethod(
        bitmap, env->GetMethodID(cls, "copyPixelsFromBuffer", "(Ljava/nio/Buffer;)V"), buffer);
    EXPECT_FALSE(env->ExceptionCheck()) << "could not fill the bitmap";
    env->DeleteLocalRef(cls);
    env->DeleteLocalRef(buffer);
}

int intCall(JNIEnv* env, jobject bitmap, const char* method) {
    jclass cls = bitmapClass(env);
    const int value = env->CallIntMethod(bitmap, env->GetMethodID(cls, method, "()I"));
    env->DeleteLocalRef(cls);
    return value;
}

int lockCount(JNIEnv* env, jobject bitmap) {
    return intCall(env, bitmap, "getLockCount");
}

bool isRecycled(JNIEnv* env, jobject bitmap) {
    jclass cls = bitmapClass(env);
    const bool recycled =
        env->CallBooleanMethod(bitmap, env->GetMethodID(cls, "isRecycled", "()Z")) == JNI_TRUE;
    env->DeleteLocalRef(cls);
    return recycled;
}

VendorScope::VendorScope(RenderManager& renderManager, const char* vendor)
    : mRenderManager(renderManager) {
    sVendor = vendor;
    RenderManager::setVendorStringSource(presentedVendor);
    RenderManager::forgetVendor();
    mRenderManager.init();
}

VendorScope::~VendorScope() {
    RenderManager::setVendorStringSource(nullptr);
    RenderManager::forgetVendor();
    mRenderManager.init();
}

}  // namespace fbotest
