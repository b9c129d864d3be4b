/*
 * Drops GL calls that would repeat what is already set: each setter compares the request with the
 * recorded value, and on a difference makes the call and records it. Vertex arrays work per draw:
 * array() collects wanted locations as bits in mWanted, and endArrays() disables enabled ones
 * outside that set. The records hold only while GL changes go through this object, so forget() and
 * forgetNames() replace them with values no request is expected to match.
 */
#include "render/GlStateShadow.h"

thread_local GlStateShadow* GlStateShadow::sActive = nullptr;

namespace {

int capabilityIndex(GLenum capability) {
    switch (capability) {
        case GL_CULL_FACE: return 0;
        case GL_DEPTH_TEST: return 1;
        case GL_BLEND: return 2;
        default: return -1;
    }
}

}  // namespace

void GlStateShadow::forget() {
    forgetNames();
    mEnabled = 0;
    mEnabledKnown = false;
    // Zero is no texture unit enum, so the next activeTexture() call reaches GL.
    mActiveUnit = 0;
}

void GlStateShadow::forgetNames() {
    mProgram = kUnknownName;
    mArrayBuffer = kUnknownName;
    mElementBuffer = kUnknownName;
    for (GLuint& name : mTextures) name = kUnknownName;
    for (signed char& capability : mCapabilities) capability = -1;
    // Resetting the buffer alone is enough, since array() sets the pointer again whenever the
    // buffer differs.
    for (Pointer& pointer : mPointers) pointer.buffer = kUnknownName;
}

void GlStateShadow::useProgram(GLuint program) {
    if (program == mProgram) return;
    glUseProgram(program);
    mProgram = program;
}

void GlStateShadow::bindArrayBuffer(GLuint buffer) {
    if (buffer == mArrayBuffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    mArrayBuffer = buffer;
}

void GlStateShadow::bindElementBuffer(GLuint buffer) {
    if (buffer == mElementBuffer) return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    mElementBuffer = buffer;
}

void GlStateShadow::array(GLint location, GLint size, GLenum type, GLsizei stride,
                          const void* offset) {
    if (location < 0) return;
    const GLuint index = static_cast<GLuint>(location);
    if (location >= kTrackedArrays) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, type, GL_FALSE, stride, offset);
        return;
    }
    const uint64_t bit = uint64_t{1} << location;
    mWanted |= bit;
    // While the enabled set is unknown, a bit in mEnabled proves nothing, so the array is enabled
    // regardless.
    if (!mEnabledKnown || (mEnabled & bit) == 0) {
        glEnableVertexAttribArray(index);
        mEnabled |= bit;
    }
    Pointer& p = mPointers[location];
    // The pointer captures the array buffer bound at the call, so a pointer made while that
    // binding was unknown is never trusted.
    if (mArrayBuffer == kUnknownName || p.buffer != mArrayBuffer || p.size != size ||
        p.type != type || p.stride != stride || p.offset != offset) {
        glVertexAttribPointer(index, size, type, GL_FALSE, stride, offset);
        p = Pointer{mArrayBuffer, size, type, stride, offset};
    }
}

void GlStateShadow::endArrays() {
    if (!mEnabledKnown) {
        // After forget() an app may have left any array enabled, and an enabled array without a
        // buffer behind it is read at draw time.
        GLint count = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
        // Stops at the driver's limit, because disabling a location at or past it is a GL error.
        for (GLint i = 0; i < count && i < kTrackedArrays; ++i) {
            if ((mWanted & (uint64_t{1} << i)) == 0) {
                glDisableVertexAttribArray(static_cast<GLuint>(i));
            }
        }
        mEnabled = mWanted;
        mEnabledKnown = true;
        return;
    }
    // With arrays 0, 1 and 3 enabled (binary 1011) and only 1 wanted (0010), stale is 1001: the
    // loop disables 0, then 3.
    uint64_t stale = mEnabled & ~mWanted;
    while (stale != 0) {
        const int location = __builtin_ctzll(stale);
        glDisableVertexAttribArray(static_cast<GLuint>(location));
        // Clears the lowest set bit, the one just handled, so the loop runs once per stale array.
        stale &= stale - 1;
    }
    mEnabled = mWanted;
}

void GlStateShadow::activeTexture(GLenum unit) {
    if (unit == mActiveUnit) return;
    glActiveTexture(unit);
    mActiveUnit = unit;
}

void GlStateShadow::bindTexture2D(GLuint name) {
    const GLenum unit = mActiveUnit - GL_TEXTURE0;
    // Without a known, tracked unit there is no slot to compare with, so the bind always goes to
    // GL.
    if (mActiveUnit == 0 || unit >= static_cast<GLenum>(kTrackedUnits)) {
        glBindTexture(GL_TEXTURE_2D, name);
        return;
    }
    if (mTextures[unit] == name) return;
    glBindTexture(GL_TEXTURE_2D, name);
    mTextures[unit] = name;
}

void GlStateShadow::setCapability(GLenum capability, bool enabled) {
    const int index = capabilityIndex(capability);
    const signed char wanted = enabled ? 1 : 0;
    // An unknown capability holds -1, which equals neither 0 nor 1, so its first request is always
    // made.
    if (index >= 0 && mCapabilities[index] == wanted) return;
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
    if (index >= 0) mCapabilities[index] = wanted;
}

void GlStateShadow::leaveClean() {
    if (mEnabledKnown) {
        uint64_t enabled = mEnabled;
        while (enabled != 0) {
            const int location = __builtin_ctzll(enabled);
            glDisableVertexAttribArray(static_cast<GLuint>(location));
            enabled &= enabled - 1;
        }
        // The set stays known and is now empty, so the next draw enables its arrays again.
        mEnabled = 0;
    }
    bindArrayBuffer(0);
    bindElementBuffer(0);
}
