/*
 * Keeps two questions apart: whether the current context lists an extension, asked afresh on every
 * call, and where the entry points are, resolved on the first call and then reused.
 */
#include "shading/GlExtensions.h"

#include <EGL/egl.h>

#include <cstring>

bool hasGlExtension(const char* name) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // An empty name has to stop here: strstr matches it even at the terminator, and the search
    // would then step past the end of the string.
    if (extensions == nullptr || name == nullptr || *name == '\0') return false;
    const size_t length = strlen(name);
    // A plain substring search would take GL_OES_foo for GL_OES_foo_bar.
    for (const char* at = strstr(extensions, name); at != nullptr; at = strstr(at + 1, name)) {
        const bool startsToken = at == extensions || at[-1] == ' ';
        const bool endsToken = at[length] == ' ' || at[length] == '\0';
        if (startsToken && endsToken) return true;
    }
    return false;
}

const ProgramBinaryEntryPoints& programBinaryEntryPoints() {
    // EGL hands out context-independent addresses, so one resolution serves every context.
    static const ProgramBinaryEntryPoints sEntryPoints = {
        reinterpret_cast<PFNGLGETPROGRAMBINARYOESPROC>(eglGetProcAddress("glGetProgramBinaryOES")),
        reinterpret_cast<PFNGLPROGRAMBINARYOESPROC>(eglGetProcAddress("glProgramBinaryOES")),
    };
    return sEntryPoints;
}
