/*
 * Compiles two shader stages and links them into a program. A compile error is recorded as a
 * non-fatal failure, so linkProgram carries on and still returns its program name.
 */
#include "TestProgram.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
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
    // GL keeps an attached shader until its program goes, so deleting the program later frees all
    // three.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

}  // namespace testsupport
