// Shared by the framebuffer and shared-memory tests: a probe that shows what GL samples from a
// texture, host bitmaps built and read through plain JNI (so the fixtures do not lean on the
// bitmap layer under test), and the vendor the render manager sees.
#pragma once

#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

class RenderManager;

namespace fbotest {

using Rgba = std::vector<uint8_t>;  // 4 bytes a pixel, row 0 (GL's bottom row) first

inline Rgba rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return Rgba{r, g, b, a};
}
// The 4 bytes of pixel (x, y) of a width-wide image.
inline Rgba pixelAt(const Rgba& pixels, int width, int x, int y) {
    const auto first = pixels.begin() + 4 * (y * width + x);
    return Rgba(first, first + 4);
}
// What GL stores for a colour channel in 8 bits: round(c * 255).
uint8_t unorm8(float c);

// Draws the texture bound to GL_TEXTURE_2D of unit 0 over a width x height RGBA8 renderbuffer
// and reads it back: pixel (x, y) samples the texel centre ((x + 0.5) / width,
// (y + 0.5) / height), so for a texture of the same size it is texel (x, y) whatever the filter.
class TextureProbe {
public:
    TextureProbe(int width, int height);
    ~TextureProbe();
    TextureProbe(const TextureProbe&) = delete;
    TextureProbe& operator=(const TextureProbe&) = delete;

    Rgba sample();

private:
    int mWidth;
    int mHeight;
    GLuint mProgram = 0;
    GLuint mFramebuffer = 0;
    GLuint mColor = 0;
    GLint mPosition = -1;
    GLint mSampler = -1;
};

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

GLint integer(GLenum name);
// A parameter of the attachment of the bound framebuffer.
GLint attachment(GLenum attachmentPoint, GLenum parameter);
// A parameter of the renderbuffer, which is left bound.
GLint renderbufferParameter(GLuint renderbuffer, GLenum parameter);

// Bitmap.createBitmap(width, height, Config.<config>), every byte 0x5A so that a read that
// did not happen shows; a local reference.
jobject newBitmap(JNIEnv* env, int width, int height, const char* config = "ARGB_8888");
// getByteCount() bytes of the bitmap, through copyPixelsToBuffer.
Rgba bitmapBytes(JNIEnv* env, jobject bitmap);
void fillBitmap(JNIEnv* env, jobject bitmap, const Rgba& bytes);
int lockCount(JNIEnv* env, jobject bitmap);
bool isRecycled(JNIEnv* env, jobject bitmap);
int intCall(JNIEnv* env, jobject bitmap, const char* method);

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
