// What lean drawing knows of the GL bindings the library changes, so that a draw skips the calls
// that would set what is already set. One per render manager (so one per GL context); the draw
// paths reach it through activeShadow() of the shape's render manager, and the states, whose
// preDraw/postDraw take no arguments, through active() on the drawing thread. Both are null
// outside a lean bin draw, target pre/post-draw or shape draw, where every path makes its calls
// as it always has.
//
// What survives between those spans is only what the library alone changes: the enabled
// attribute arrays and the active texture unit. Names (program, buffers, the buffers behind the
// attribute pointers, textures) and the capabilities are forgotten as each span starts: uploads,
// setLive and deletes run outside the spans and rebind names, and a name deleted there may come
// back for another object.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "bridge/GlError.h"

class GlStateShadow {
public:
    GlStateShadow() { forget(); }

    static GlStateShadow* active() { return sActive; }
    static void setActive(GlStateShadow* shadow) { sActive = shadow; }

    // Nothing is known: the next draw sets everything, and disables every array it does not use.
    void forget();
    // As a span starts.
    void forgetNames();

    void useProgram(GLuint program);
    void bindArrayBuffer(GLuint buffer);
    void bindElementBuffer(GLuint buffer);

    // One draw's arrays: begin, one array() per attribute the draw feeds (location -1 skipped),
    // end before the draw call, which disables the arrays left enabled that this draw does not
    // feed.
    void beginArrays() { mWanted = 0; }
    void array(GLint location, GLint size, GLenum type, GLsizei stride, const void* offset);
    void endArrays();

    void activeTexture(GLenum unit);
    void bindTexture2D(GLuint name);
    void setCapability(GLenum capability, bool enabled);

    // As a frame is left: no array enabled and no buffer bound, as after a draw without lean
    // drawing.
    void leaveClean();

    uint64_t enabledArrays() const { return mEnabled; }

private:
    // GL_MAX_VERTEX_ATTRIBS is 8 to 32 on ES 2 drivers; a location past this is fed without
    // the shadow, as the default draw does it.
    static constexpr int kTrackedArrays = 64;
    static constexpr int kTrackedUnits = 8;
    static constexpr GLuint kUnknownName = 0xffffffffu;

    struct Pointer {
        GLuint buffer;
        GLint size;
        GLenum type;
        GLsizei stride;
        const void* offset;
    };

    static thread_local GlStateShadow* sActive;

    GLuint mProgram;
    GLuint mArrayBuffer;
    GLuint mElementBuffer;
    uint64_t mEnabled;
    bool mEnabledKnown;
    uint64_t mWanted = 0;
    GLenum mActiveUnit;  // 0 while unknown
    GLuint mTextures[kTrackedUnits];
    // -1 unknown, 0 disabled, 1 enabled: GL_CULL_FACE, GL_DEPTH_TEST, GL_BLEND.
    signed char mCapabilities[3];
    Pointer mPointers[kTrackedArrays];
};

// The error checks of the draw paths: made as always without a shadow, left to the one check at
// the end of the lean span otherwise.

inline void drawErrorCheck(const GlStateShadow* lean, const char* label) {
    if (lean == nullptr) glErrorCheck(label);
}
inline void drawErrorCheck(const GlStateShadow* lean, const char* label, bool throwOnError) {
    if (lean == nullptr) glErrorCheck(label, throwOnError);
}
