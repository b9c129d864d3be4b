// GL state read back through GL itself, for tests that check what the library left behind.
#pragma once

#include <GLES2/gl2.h>

namespace testsupport {

// glGetIntegerv of one value; -1 where GL wrote nothing.
GLint integer(GLenum name);

}  // namespace testsupport
