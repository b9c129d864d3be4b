/*
 * Reads bound-texture parameters back from GL.
 */
#include "TextureTestSupport.h"

namespace texturetest {

GLint boundTextureParameter(GLenum name) {
    // Stays -1 if GL rejects the name.
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

}  // namespace texturetest
