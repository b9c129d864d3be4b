/*
 * Each stage is compiled on its own, then both are attached and linked into a program whose name
 * goes to the caller.
 */
#include "TestProgram.h"

#include <gtest/gtest.h>

namespace testsupport {

const char* const kTintedTextureVertex =
    "attribute vec3 a_Position;\n"
    "attribute vec2 a_TexCoords;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "varying vec2 v_TexCoord;\n"
    "void main() {\n"
    "  v_TexCoord = a_TexCoords;\n"
    "  gl_Position = u_MVPMatrix * vec4(a_Position, 1.0);\n"
    "}\n";
// A texel of (0.5, 0.5, 0.5, 1) with tint (1, 0, 0, 1) gives (0.5, 0, 0, 1).
const char* const kTintedTextureFragment =
    "precision mediump float;\n"
    "uniform sampler2D u_TextureSampler0;\n"
    "uniform vec4 u_Tint;\n"
    "varying vec2 v_TexCoord;\n"
    "void main() { gl_FragColor = texture2D(u_TextureSampler0, v_TexCoord) * u_Tint; }\n";

namespace {

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A non-fatal check: the test is marked failed but the shader name is still returned and
    // linking goes ahead.
    EXPECT_EQ(ok, GL_TRUE) << "test shader did not compile";
    return shader;
}

}  // namespace

GLuint linkProgram(const char* vertexSource, const char* fragmentSource) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only flagged here; GL frees them when the program is deleted, so the
    // caller has one name to clean up.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

}  // namespace testsupport
