// A GL program built from two source texts by the tests themselves, for fixtures that must not
// lean on the shader classes under test. A stage that does not compile fails the test.
#pragma once

#include <GLES2/gl2.h>

namespace testsupport {

// The linked program (the caller deletes it); its shaders are already flagged for deletion.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource);

// A custom shader pair for scenes the tests build by hand: position through u_MVPMatrix, the
// texel of unit 0 at a_TexCoords times the uniform u_Tint.
extern const char* const kTintedTextureVertex;
extern const char* const kTintedTextureFragment;

}  // namespace testsupport
