#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace texturetest {
namespace {

const char* const kVertex = R"(
attribute vec2 a_position;
uniform float u_uRange;
varying vec2 v_uv;
void main() {
    v_uv = vec2((a_position.x * 0.5 + 0.5) * u_uRange, a_position.y * 0.5 + 0.5);
    gl_Position = vec4(a_position, 0.0, 1.0);
})";

const char* const kFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(u_texture, v_uv); })";

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE) << "probe shader did not compile";
    return shader;
}

jclass bitmapClass(JNIEnv* env) {
    return env->FindClass("android/graphics/Bitmap");
}

}  // namespace

TextureProbe::TextureProbe(int width, int height) : mWidth(width), mHeight(height) {
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertex);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragment);
    mProgram = glCreateProgram();
    glAttachShader(mProgram, vertex);
    glAttachShader(mProgram, fragment);
    glLinkProgram(mProgram);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    mPosition = glGetAttribLocation(mProgram, "a_position");
    mURange = glGetUniformLocation(mProgram, "u_uRange");
    mSampler = glGetUniformLocation(mProgram, "u_texture");

    // A renderbuffer, not a texture: the probe must not disturb any unit's texture binding.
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

Rgba TextureProbe::sample(float uRange) {
    static const GLfloat kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glViewport(0, 0, mWidth, mHeight);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(mProgram);
    glUniform1f(mURange, uRange);
    glUniform1i(mSampler, 0);
    glVertexAttribPointer(mPosition, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glEnableVertexAttribArray(mPosition);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(mPosition);
    Rgba pixels(static_cast<size_t>(mWidth) * mHeight * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "probe draw";
    return pixels;
}

GLint boundTextureParameter(GLenum name) {
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

jobject newBitmap(JNIEnv* env, int width, int height, const char* config,
                  const std::vector<uint8_t>& bytes) {
    jclass bitmap = bitmapClass(env);
    jclass configClass = env->FindClass("android/graphics/Bitmap$Config");
    jfieldID configField =
        env->GetStaticFieldID(configClass, config, "Landroid/graphics/Bitmap$Config;");
    jobject configValue = env->GetStaticObjectField(configClass, configField);
    jmethodID create = env->GetStaticMethodID(
        bitmap, "createBitmap", "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;");
    jobject result = env->CallStaticObjectMethod(bitmap, create, width, height, configValue);
    jobject source = env->NewDirectByteBuffer(const_cast<uint8_t*>(bytes.data()),
                                              static_cast<jlong>(bytes.size()));
    jmethodID copy = env->GetMethodID(bitmap, "copyPixelsFromBuffer", "(Ljava/nio/Buffer;)V");
    env->CallVoidMethod(result, copy, source);
    EXPECT_FALSE(env->ExceptionCheck()) << "could not build the bitmap";
    env->DeleteLocalRef(source);
    env->DeleteLocalRef(configValue);
    env->DeleteLocalRef(configClass);
    env->DeleteLocalRef(bitmap);
    return result;
}

int lockCount(JNIEnv* env, jobject bitmap) {
    jclass cls = bitmapClass(env);
    const int count = env->CallIntMethod(bitmap, env->GetMethodID(cls, "getLockCount", "()I"));
    env->DeleteLocalRef(cls);
    return count;
}

void recycle(JNIEnv* env, jobject bitmap) {
    jclass cls = bitmapClass(env);
    env->CallVoidMethod(bitmap, env->GetMethodID(cls, "recycle", "()V"));
    env->DeleteLocalRef(cls);
}


}  // namespace texturetest
