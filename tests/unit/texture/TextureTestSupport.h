// Shared by the texture tests: a probe that shows what GL samples from a texture, and managed
// bitmaps (the host android.graphics.Bitmap) built and inspected through plain JNI, so the
// fixtures do not depend on the native bitmap layer under test.
#pragma once

#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdint>
#include <vector>

namespace texturetest {

using Rgba = std::vector<uint8_t>;  // 4 bytes a pixel, row 0 first

// The 4 bytes of pixel i.
inline Rgba pixel(const Rgba& pixels, int i) {
    return Rgba(pixels.begin() + 4 * i, pixels.begin() + 4 * i + 4);
}

// Draws the texture bound to GL_TEXTURE_2D of unit 0 over a width x height RGBA8 renderbuffer
// with a pass-through shader, and reads the result back. Pixel (x, y) samples at
// u = (x + 0.5) / width * uRange, v = (y + 0.5) / height: with uRange 1, a texture of the same
// size and GL_NEAREST, pixel (x, y) is texel (x, y), the y-th row of the uploaded memory.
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

// Value of a parameter of the texture bound to GL_TEXTURE_2D of the active unit.
GLint boundTextureParameter(GLenum name);
GLint integer(GLenum name);

// Bitmap.createBitmap(width, height, Config.<config>) filled with the bytes (which must be
// exactly getByteCount()), as a local reference.
jobject newBitmap(JNIEnv* env, int width, int height, const char* config,
                  const std::vector<uint8_t>& bytes);
int lockCount(JNIEnv* env, jobject bitmap);
void recycle(JNIEnv* env, jobject bitmap);


}  // namespace texturetest
