/*
 * Draws coloured quads straight through GL, queries framebuffer state, and swaps the vendor string
 * that the render manager detects. Each SolidQuads object links its program once and reuses it for
 * every draw, so a GL context must be current from its construction to its destruction. The vendor
 * override passes through one file-level pointer, so VendorScope objects must not overlap: the end
 * of one drops the override for all.
 */
#include "FboTestSupport.h"

#include <cmath>

#include "render/RenderManager.h"
#include "support/TestProgram.h"

namespace fbotest {
namespace {

const char* const kSolidVertex = R"(
attribute vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); })";

const char* const kSolidFragment = R"(
precision mediump float;
uniform vec4 u_colour;
void main() { gl_FragColor = u_colour; })";

const char* sVendor = nullptr;
const char* presentedVendor() {
    return sVendor;
}

}  // namespace

uint8_t unorm8(float c) {
    // 0.5 gives 127.5, which lround takes to 128. The cast needs c within 0 to 1.
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

SolidQuads::SolidQuads() {
    mProgram = testsupport::linkProgram(kSolidVertex, kSolidFragment);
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
    // The corners are read from client memory during the draw, so no buffer may be bound to
    // GL_ARRAY_BUFFER; otherwise the pointer would count as an offset into it.
    glVertexAttribPointer(mPosition, 3, GL_FLOAT, GL_FALSE, 0, corners);
    glEnableVertexAttribArray(mPosition);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(mPosition);
    glUseProgram(0);
}

GLint attachment(GLenum attachmentPoint, GLenum parameter) {
    // Stays -1 if GL rejects the query.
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

VendorScope::VendorScope(RenderManager& renderManager, const char* vendor)
    : mRenderManager(renderManager) {
    // Only the pointer is kept, so the string must outlive the scope. It is set before init() runs
    // detection again.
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
