/*
 * Reads GL integers; the preset -1 survives a failed query.
 */
#include "GlQuery.h"

namespace testsupport {

GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace testsupport
