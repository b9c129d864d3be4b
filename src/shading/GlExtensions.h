// GL extensions the shading code depends on. Mesa's libGLESv2 (like many Android drivers)
// advertises GL_OES_get_program_binary without exporting its entry points, so they are asked of
// EGL once per process and kept here; nothing else resolves them.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// True when the current context's extension string lists the extension as a whole token.
bool hasGlExtension(const char* name);

// The two entry points of GL_OES_get_program_binary, or null where EGL does not provide them.
// Having them is not permission to use them: the current context must list the extension.
struct ProgramBinaryEntryPoints {
    PFNGLGETPROGRAMBINARYOESPROC getProgramBinary;
    PFNGLPROGRAMBINARYOESPROC programBinary;
};
const ProgramBinaryEntryPoints& programBinaryEntryPoints();
