/*
 * Parses a compressed 2D KTX file in one forward pass over the caller's bytes. The header is
 * checked first and settles the byte order, then the key/value block is stepped over, then each
 * mip level is measured and recorded. All steps share one read position, and the first failed
 * check stores a reason and ends the read with no levels.
 */
#include "texture/KtxImage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned char kIdentifier[12] = {0xAB, 'K',  'T',  'X',  ' ',  '1',
                                           '1',  0xBB, '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kSameOrder = 0x04030201;
// What a native load of the endianness word gives when the writer's byte order was the opposite
// one.
constexpr uint32_t kOtherOrder = 0x01020304;
constexpr size_t kHeaderBytes = 64;

// Compressed formats read, by the block each is made of.
struct KtxFormat {
    uint32_t internalFormat;
    uint32_t blockWidth;
    uint32_t blockHeight;
    uint32_t blockBytes;
};

constexpr KtxFormat kKtxFormats[] = {
    {kKtxEtc1Rgb8, 4, 4, 8},
};

const KtxFormat* findFormat(uint32_t internalFormat) {
    for (const KtxFormat& f : kKtxFormats) {
        if (f.internalFormat == internalFormat) return &f;
    }
    return nullptr;
}

uint32_t swap32(uint32_t v) {
    // Reverses the four bytes: 0x01020304 becomes 0x04030201.
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint32_t loadNative(const unsigned char* p) {
    uint32_t v;
    // Copied rather than dereferenced, since the caller's bytes may start at any alignment.
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t padTo4(uint32_t n) {
    // Bytes needed to reach the next multiple of 4: 5 gives 3, 8 gives 0. A wrap of n + 3 does no
    // harm, because 2^32 is itself a multiple of 4.
    return 3 - ((n + 3) % 4);
}

// Counts halvings of the longer side down to 1: 8x2 goes 8, 4, 2, 1 and gives 4. A 32-bit side
// gives at most 32, the length of mLevels.
int maxLevels(uint32_t width, uint32_t height) {
    uint32_t side = width > height ? width : height;
    int levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

uint64_t levelBytes(const KtxFormat& f, uint32_t width, uint32_t height) {
    // Partial blocks count as whole ones: 5x3 in 4x4 blocks of 8 bytes is 2 across, 1 down, 16
    // bytes. The 64-bit arithmetic keeps huge header sizes from wrapping into a small result.
    const uint64_t across = (uint64_t(width) + f.blockWidth - 1) / f.blockWidth;
    const uint64_t down = (uint64_t(height) + f.blockHeight - 1) / f.blockHeight;
    return across * down * f.blockBytes;
}

}  // namespace

bool KtxImage::fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(mReason, sizeof(mReason), format, args);
    va_end(args);
    // A refused file shows no levels, although the format and size may already be set. Returning
    // false lets callers write return fail(...).
    mLevelCount = 0;
    return false;
}

bool KtxImage::readU32(uint32_t& value) {
    // On a short read neither the value nor the position changes.
    if (remaining() < 4) return false;
    value = loadNative(mData + mPos);
    if (mSwapped) value = swap32(value);
    mPos += 4;
    return true;
}

bool KtxImage::read(const unsigned char* data, size_t size) {
    mData = data;
    // Null data counts as empty, so the header length check refuses it.
    mSize = data != nullptr ? size : 0;
    mPos = 0;
    mSwapped = false;
    mReason[0] = '\0';
    mInternalFormat = mWidth = mHeight = 0;
    mLevelCount = 0;
    return readHeader();
}

bool KtxImage::readHeader() {
    if (mSize < kHeaderBytes) {
        return fail("%zu bytes are too few for a KTX header (64)", mSize);
    }
    if (std::memcmp(mData, kIdentifier, sizeof(kIdentifier)) != 0) {
        return fail("not a KTX 1.1 file (identifier does not match)");
    }
    mPos = sizeof(kIdentifier);
    // Loaded without readU32, which needs the byte order that this word decides.
    const uint32_t endianness = loadNative(mData + mPos);
    mPos += 4;
    if (endianness == kOtherOrder) {
        mSwapped = true;
    } else if (endianness != kSameOrder) {
        return fail("endianness word 0x%08X is neither byte order", endianness);
    }
    // The header's twelve words after the endianness word, in file order.
    uint32_t h[12];
    // The results need no check: 12 identifier bytes, 4 for endianness and 48 here make the 64
    // already required.
    for (uint32_t& word : h) readU32(word);
    const uint32_t glType = h[0], glFormat = h[2], internalFormat = h[3];
    const uint32_t width = h[5], height = h[6], depth = h[7], arrayElements = h[8];
    const uint32_t faces = h[9], levels = h[10], keyValueBytes = h[11];

    if (glType != 0 || glFormat != 0) {
        return fail("uncompressed data (glType 0x%X, glFormat 0x%X) is not supported", glType,
                    glFormat);
    }
    if (findFormat(internalFormat) == nullptr) {
        return fail("compressed format 0x%04X is not supported", internalFormat);
    }
    if (width == 0 || height == 0 || depth != 0) {
        return fail("only 2D textures are supported (size %ux%ux%u)", width, height, depth);
    }
    if (arrayElements != 0 || faces != 1) {
        return fail("texture arrays and cube maps are not supported (%u elements, %u faces)",
                    arrayElements, faces);
    }
    const uint32_t stored = levels == 0 ? 1 : levels;
    // This bound also keeps readLevels inside mLevels and its shifts below 32.
    if (stored > uint32_t(maxLevels(width, height))) {
        return fail("%u mip levels for a %ux%u texture (at most %d)", levels, width, height,
                    maxLevels(width, height));
    }
    mInternalFormat = internalFormat;
    mWidth = width;
    mHeight = height;
    return skipKeyValueData(keyValueBytes) && readLevels(stored);
}

bool KtxImage::skipKeyValueData(uint32_t bytes) {
    // Compared with what is left, not added to the position first, so a huge length cannot
    // overflow.
    if (bytes > remaining()) {
        return fail("key/value data of %u bytes but %zu bytes left", bytes, remaining());
    }
    const size_t end = mPos + bytes;
    while (mPos < end) {
        uint32_t pairBytes;
        if (end - mPos < 4 || !readU32(pairBytes)) {
            return fail("key/value data ends inside a pair length at byte %zu", mPos);
        }
        // Widened before adding: a length of 0xFFFFFFFF plus 1 byte of padding would wrap to 0 in
        // 32 bits and pass the check below.
        const uint64_t padded = uint64_t(pairBytes) + padTo4(pairBytes);
        if (padded > end - mPos) {
            return fail("key/value pair of %u bytes at byte %zu runs past the key/value data",
                        pairBytes, mPos - 4);
        }
        mPos += size_t(padded);
    }
    return true;
}

bool KtxImage::readLevels(uint32_t storedLevels) {
    const KtxFormat& format = *findFormat(mInternalFormat);
    for (uint32_t i = 0; i < storedLevels; ++i) {
        // Each side halves separately and stops at 1: 8x2 gives 8x2, 4x1, 2x1, 1x1.
        const uint32_t w = mWidth >> i > 0 ? mWidth >> i : 1;
        const uint32_t h = mHeight >> i > 0 ? mHeight >> i : 1;
        uint32_t imageSize;
        if (!readU32(imageSize)) {
            return fail("the file ends before level %u (%u levels)", i, storedLevels);
        }
        const uint64_t expected = levelBytes(format, w, h);
        if (imageSize != expected) {
            return fail("level %u (%ux%u) holds %u bytes, its format needs %llu", i, w, h,
                        imageSize, static_cast<unsigned long long>(expected));
        }
        if (imageSize > remaining()) {
            return fail("level %u needs %u bytes but %zu are left", i, imageSize, remaining());
        }
        mLevels[i] = {mData + mPos, imageSize, w, h};
        mPos += imageSize;
        // Padding after the last level may be left off at the end of the file.
        const uint32_t padding = padTo4(imageSize);
        if (padding > remaining() && i + 1 < storedLevels) {
            return fail("the file ends inside the padding after level %u", i);
        }
        mPos += padding <= remaining() ? padding : remaining();
    }
    // Set only once every level has passed, so a failure midway exposes none of them.
    mLevelCount = int(storedLevels);
    return true;
}
