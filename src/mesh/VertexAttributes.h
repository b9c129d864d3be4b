// Vertex attribute arrays switched by shader location, for the geometries' draws. The driver
// gives location -1 to every attribute it dropped from a program (the untextured texts use
// neither normals nor texture coordinates), and GL refuses -1: each call skips such a location.
#pragma once

#include <GLES2/gl2.h>

inline void enableAttribute(GLint location) {
    if (location >= 0) glEnableVertexAttribArray(static_cast<GLuint>(location));
}

// Not normalised: floats pass as they are, and bone indices are whole numbers.
inline void pointAttribute(GLint location, GLint size, GLenum type, GLsizei stride,
                           const void* offset) {
    if (location >= 0) {
        glVertexAttribPointer(static_cast<GLuint>(location), size, type, GL_FALSE, stride, offset);
    }
}

inline void disableAttribute(GLint location) {
    if (location >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location));
}
