/*
 * Works out how many bytes a GL pixel transfer covers. bytesPerPixel turns a format and type pair
 * into a pixel size, and pixelRectangleBytes takes such a size and adds the row alignment.
 */
#include "texture/PixelTransfer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace {

int componentCount(unsigned int format) {
    switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE: return 1;
        case GL_LUMINANCE_ALPHA: return 2;
        case GL_RGB: return 3;
        case GL_RGBA:
        case GL_BGRA_EXT: return 4;
        // The 0 carries through the multiplications in bytesPerPixel, so an unknown format yields
        // 0 there too.
        default: return 0;
    }
}

}  // namespace

int bytesPerPixel(unsigned int format, unsigned int type) {
    switch (type) {
        case GL_UNSIGNED_BYTE: return componentCount(format);
        case GL_HALF_FLOAT_OES: return format == GL_BGRA_EXT ? 0 : 2 * componentCount(format);
        case GL_FLOAT: return format == GL_BGRA_EXT ? 0 : 4 * componentCount(format);
        // Packed types hold a whole pixel and fit only the format with their component count.
        case GL_UNSIGNED_SHORT_5_6_5: return format == GL_RGB ? 2 : 0;
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1: return format == GL_RGBA ? 2 : 0;
        default: return 0;
    }
}

uint64_t pixelRectangleBytes(uint32_t width, uint32_t height, int bytesPerPixel, int alignment) {
    if (width == 0 || height == 0) return 0;
    const uint64_t rowBytes = uint64_t{width} * static_cast<uint64_t>(bytesPerPixel);
    const uint64_t a = alignment > 0 ? static_cast<uint64_t>(alignment) : 1;
    const uint64_t rowStride = (rowBytes + a - 1) / a * a;
    // The last row carries no padding: 3x2 pixels of 3 bytes at alignment 4 have 9-byte rows 12
    // apart, so 12 + 9 = 21.
    return (height - 1) * rowStride + rowBytes;
}
