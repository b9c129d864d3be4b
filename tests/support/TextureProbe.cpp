/*
 * Draws a quad textured from unit 0 into an offscreen framebuffer and returns the pixels. The
 * constructor builds the program and framebuffer once, and each sample() call reuses them. A GL
 * context has to be current for construction, sampling and destruction alike.
 */
#include "TextureProbe.h"

#include <gtest/gtest.h>

#include "TestProgram.h"

namespace testsupport {
namespace {

// Maps positions -1..1 to coordinates 0..1, then stretches u: with u_uRange 2 and a width of 4,
// the pixels sample u at 0.25, 0.75, 1.25 and 1.75, so the right half shows the wrap mode.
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

}  // namespace

TextureProbe::TextureProbe(int width, int height) : mWidth(width), mHeight(height) {
    mProgram = linkProgram(kVertex, kFragment);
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
    // Ends on framebuffer 0 whatever was bound before, unlike sample(), which puts the earlier
    // binding back.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TextureProbe::~TextureProbe() {
    glDeleteFramebuffers(1, &mFramebuffer);
    glDeleteRenderbuffers(1, &mColor);
    glDeleteProgram(mProgram);
}

Rgba TextureProbe::sample(float uRange) {
    // Strip order: bottom left, bottom right, top left, top right, which fills the viewport.
    static const GLfloat kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLint framebuffer = 0;
    GLint packAlignment = 4;
    GLfloat clearColor[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glViewport(0, 0, mWidth, mHeight);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Grey shows wherever the quad did not reach.
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(mProgram);
    glUniform1f(mURange, uRange);
    glUniform1i(mSampler, 0);
    // kQuad is client memory, so no buffer may be bound to GL_ARRAY_BUFFER; with one bound, GL
    // would take the address as an offset into it.
    glVertexAttribPointer(mPosition, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glEnableVertexAttribArray(mPosition);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(mPosition);
    Rgba pixels(static_cast<size_t>(mWidth) * mHeight * 4, 0);
    // Rows must be packed tightly to fit the vector: at width 3 a row is 12 bytes, but an
    // alignment of 8 would space rows 16 apart and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    // The program in use before is not brought back, and the viewport keeps the probe's size.
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    // GL errors stay recorded until read, so one raised before this call is reported here too.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "probe draw";
    return pixels;
}

}  // namespace testsupport
