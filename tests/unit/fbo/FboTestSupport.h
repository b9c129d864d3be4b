// Shared by the framebuffer and shared-memory tests: the texture probe and host bitmaps of
// tests/support, flat-coloured quads drawn with raw GL, framebuffer queries, and the vendor the
// render manager sees.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "support/GlQuery.h"
#include "support/HostBitmap.h"
#include "support/TextureProbe.h"

class RenderManager;

namespace fbotest {

using testsupport::bitmapBytes;
using testsupport::fillBitmap;
using testsupport::intCall;
using testsupport::integer;
using testsupport::isRecycled;
using testsupport::lockCount;
using testsupport::newBitmap;
using testsupport::pixelAt;
using testsupport::Rgba;
using testsupport::TextureProbe;

inline Rgba rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return Rgba{r, g, b, a};
}
// What GL stores for a colour channel in 8 bits: round(c * 255).
uint8_t unorm8(float c);

// Flat-coloured rectangles in normalised device coordinates at depth z, drawn with raw GL into
// whatever framebuffer is bound, counter-clockwise so that back-face culling keeps them.
class SolidQuads {
public:
    SolidQuads();
    ~SolidQuads();
    SolidQuads(const SolidQuads&) = delete;
    SolidQuads& operator=(const SolidQuads&) = delete;

    void draw(float x0, float y0, float x1, float y1, float z, const float (&colour)[4]);

private:
    GLuint mProgram = 0;
    GLint mPosition = -1;
    GLint mColour = -1;
};

// A parameter of the attachment of the bound framebuffer.
GLint attachment(GLenum attachmentPoint, GLenum parameter);
// A parameter of the renderbuffer, which is left bound.
GLint renderbufferParameter(GLuint renderbuffer, GLenum parameter);

// Presents a vendor string to the render manager's detection for as long as it lives, and
// runs init() so the vendor type follows; afterwards the driver's own string is read again.
class VendorScope {
public:
    VendorScope(RenderManager& renderManager, const char* vendor);
    ~VendorScope();
    VendorScope(const VendorScope&) = delete;
    VendorScope& operator=(const VendorScope&) = delete;

private:
    RenderManager& mRenderManager;
};

}  // namespace fbotest
