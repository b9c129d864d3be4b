// A KTX 1.1 file held in memory, read as a 2D texture with its mip chain: the header's sizes
// and format, and where each level's compressed bytes lie. The reader is bounded like the POD
// reader: every length is checked against the bytes left before it is used, both byte orders
// are read (the header's endianness word says which), and a file that cannot be drawn exactly
// as it describes itself is refused with a reason.
//
// What it reads: non-array, single-face 2D textures (pixel depth 0, no array elements, one
// face) of the compressed formats in kKtxFormats, with 1 to log2(max side) + 1 levels, each
// level exactly the size its format gives for that level's width and height. Key/value data is
// checked and skipped. What it refuses: uncompressed data, cube maps, arrays, 3D textures,
// formats outside the table (the reason names the format number).
//
// Ownership: the levels point into the bytes given to read(), which must outlive their use.
// No allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// GL_ETC1_RGB8_OES (GL_OES_compressed_ETC1_RGB8_texture).
constexpr uint32_t kKtxEtc1Rgb8 = 0x8D64;

// The most levels a 2D texture can have: sides are below 2^31.
constexpr int kKtxMaxLevels = 32;

struct KtxLevel {
    const unsigned char* data;
    uint32_t size;
    uint32_t width;
    uint32_t height;
};

class KtxImage {
public:
    // Reads the file; false with failureReason() set when it is refused. A second read
    // replaces everything.
    bool read(const unsigned char* data, size_t size);

    // Why the last read failed, one line without a newline; empty after a successful read.
    const char* failureReason() const { return mReason; }

    uint32_t internalFormat() const { return mInternalFormat; }
    uint32_t width() const { return mWidth; }
    uint32_t height() const { return mHeight; }
    // The levels stored in the file (a header that asks for 0 levels stores one).
    int levelCount() const { return mLevelCount; }
    const KtxLevel& level(int i) const { return mLevels[i]; }
    // Whether the file was written with the other byte order (its header words were swapped).
    bool swapped() const { return mSwapped; }

private:
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool readHeader();
    bool skipKeyValueData(uint32_t bytes);
    bool readLevels(uint32_t storedLevels);
    bool readU32(uint32_t& value);
    size_t remaining() const { return mSize - mPos; }

    const unsigned char* mData = nullptr;
    size_t mSize = 0;
    size_t mPos = 0;
    bool mSwapped = false;
    char mReason[160] = {};

    uint32_t mInternalFormat = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    int mLevelCount = 0;
    KtxLevel mLevels[kKtxMaxLevels] = {};
};
