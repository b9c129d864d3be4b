// What GL samples from a texture, shown without the library's own drawing: a pass-through
// program over an offscreen RGBA8 renderbuffer, read back with glReadPixels.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace testsupport {

using Rgba = std::vector<uint8_t>;  // 4 bytes a pixel, row 0 (GL's bottom row) first

// The 4 bytes of pixel i.
inline Rgba pixel(const Rgba& pixels, int i) {
    return Rgba(pixels.begin() + 4 * i, pixels.begin() + 4 * i + 4);
}
// The 4 bytes of pixel (x, y) of a width-wide image.
inline Rgba pixelAt(const Rgba& pixels, int width, int x, int y) {
    return pixel(pixels, y * width + x);
}

// Draws the texture bound to GL_TEXTURE_2D of unit 0 over a width x height RGBA8 renderbuffer
// and reads it back. Pixel (x, y) samples at u = (x + 0.5) / width * uRange,
// v = (y + 0.5) / height: with uRange 1 and a texture of the same size that is the centre of
// texel (x, y), the y-th row of the uploaded memory, whatever the filter. The framebuffer
// binding, the pack alignment and the clear colour are as they were afterwards; blending,
// scissor, depth test and culling are left off.
class TextureProbe {
public:
    TextureProbe(int width, int height);
    ~TextureProbe();
    TextureProbe(const TextureProbe&) = delete;
    TextureProbe& operator=(const TextureProbe&) = delete;

    Rgba sample(float uRange = 1.0f);

private:
    int mWidth;
    int mHeight;
    GLuint mProgram = 0;
    GLuint mFramebuffer = 0;
    GLuint mColor = 0;
    GLint mPosition = -1;
    GLint mURange = -1;
    GLint mSampler = -1;
};

}  // namespace testsupport
