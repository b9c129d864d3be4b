/*
 * Replaces the texture names in a POD scene with names of image files the renderer can look up.
 * convert() handles one texture at a time: sourceBytes finds the image, decode turns it into RGBA
 * and sets the alpha flag, and that flag picks the output. Opaque images become mipmapped ETC1 KTX
 * files, embedded ones with alpha become PNGs, and external ones with alpha are only named. An
 * image that cannot be found or decoded costs a note and leaves its entry as it was, while a
 * failed write, compression or allocation sets mError and ends the run.
 */
#include "TextureConverter.h"

#include <ETC1/etc1.h>
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "pod/PodSceneData.h"

namespace {

constexpr int kMaxSide = 2048;
constexpr uint32_t kGlEtc1Rgb8 = 0x8D64, kGlRgb = 0x1907;

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts only the last extension, so "maps/wood.tar.gz" gives "wood.tar". A name whose only dot
// comes first, such as ".png", is kept whole rather than cut to nothing.
std::string stemOf(const std::string& name) {
    const std::string base = baseName(name);
    const size_t dot = base.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The power of two nearest the side (in ratio), at most kMaxSide.
int powerOfTwoSide(int side) {
    // A side of 1400 stops at p = 1024 and stays there, being below 1024 x 1.414 = 1448; 1500 is
    // above it and goes up to 2048. A side below 1 gives 1.
    int p = 1;
    while (p < kMaxSide && p * 2 <= side) p *= 2;
    // p <= side < 2p: the nearer of the two by ratio.
    if (p<kMaxSide&& double(side)> double(p) * std::sqrt(2.0)) p *= 2;
    return p;
}

// Writes the lowest byte first whatever the host's byte order, which is what the KTX header's
// 0x04030201 word announces to readers.
void appendU32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

struct StbFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};

}  // namespace

// A relative path with forward slashes is kept, folders included: "maps/wood.png" stays as it is.
// Absolute paths and those with a backslash or a drive letter shrink to the file name, so
// "C:\art\wood.png" becomes "wood.png".
std::string podTextureName(const std::string& source) {
    const bool absolute = !source.empty() && (source[0] == '/' || source[0] == '\\');
    const bool windows =
        source.find('\\') != std::string::npos || (source.size() > 1 && source[1] == ':');
    return absolute || windows ? baseName(source) : source;
}

TextureConverter::TextureConverter(const aiScene& scene, std::vector<std::string> sources,
                                   std::string sourceFolder, std::string outFolder,
                                   std::string outStem)
    : mScene(scene),
      mSources(std::move(sources)),
      mSourceFolder(std::move(sourceFolder)),
      mOutFolder(std::move(outFolder)),
      mOutStem(std::move(outStem)) {}

// On success either embedded is set and bytes stays untouched, or embedded is null and bytes holds
// the file. File data is appended, so bytes must come in empty.
bool TextureConverter::sourceBytes(const std::string& source, std::vector<unsigned char>& bytes,
                                   const aiTexture*& embedded) {
    embedded = mScene.GetEmbeddedTexture(source.c_str());
    if (embedded != nullptr) return true;
    std::string slashed = source;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const std::string folder = mSourceFolder.empty() ? "." : mSourceFolder;
    std::vector<std::string> candidates;
    // The order sets the priority: an absolute path as given, then the path below the source's
    // folder, then the bare file name in that folder, which catches paths from another machine.
    if (!slashed.empty() && slashed[0] == '/') candidates.push_back(slashed);
    candidates.push_back(folder + "/" + slashed);
    candidates.push_back(folder + "/" + baseName(slashed));
    for (const std::string& path : candidates) {
        // On Linux fopen can open a directory for reading; without this test one would count as a
        // found texture with no bytes.
        if (!isRegularFile(path)) continue;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) continue;
        unsigned char chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
        return true;
    }
    mNotes.push_back("texture " + source + ": not found beside the source, its name is kept");
    return false;
}

// Fills image with four bytes per pixel. The alpha flag is read before it is set, so image must
// arrive with it false.
bool TextureConverter::decode(const std::string& name, const std::vector<unsigned char>& bytes,
                              const aiTexture* embedded, Image& image) {
    if (embedded != nullptr && embedded->mHeight > 0) {
        // Uncompressed embedded texels, BGRA.
        image.width = int(embedded->mWidth);
        image.height = int(embedded->mHeight);
        const size_t count = size_t(image.width) * size_t(image.height);
        image.rgba.resize(count * 4);
        for (size_t i = 0; i < count; ++i) {
            const aiTexel& t = embedded->pcData[i];
            image.rgba[4 * i] = t.r, image.rgba[4 * i + 1] = t.g, image.rgba[4 * i + 2] = t.b,
                           image.rgba[4 * i + 3] = t.a;
            image.alpha = image.alpha || t.a != 255;
        }
        return count > 0;
    }
    const unsigned char* data = embedded != nullptr
                                    ? reinterpret_cast<const unsigned char*>(embedded->pcData)
                                    : bytes.data();
    // A compressed embedded texture has mHeight 0, and assimp then keeps its size in bytes in
    // mWidth.
    const size_t size = embedded != nullptr ? embedded->mWidth : bytes.size();
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<unsigned char, StbFree> pixels(
        size <= size_t(INT32_MAX) ? stbi_load_from_memory(data, int(size), &w, &h, &channels, 4)
                                  : nullptr);
    if (pixels == nullptr) {
        mNotes.push_back("texture " + name + ": cannot be decoded (" + stbi_failure_reason() +
                         "), its name is kept");
        return false;
    }
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels.get(), pixels.get() + size_t(w) * size_t(h) * 4);
    // channels is the count in the file, not the 4 asked for. With 1 or 3 stb fills alpha with
    // 255, so there is nothing to scan; an alpha channel that is 255 throughout still counts as
    // opaque.
    if (channels == 2 || channels == 4) {
        for (size_t i = 3; i < image.rgba.size() && !image.alpha; i += 4) {
            image.alpha = image.rgba[i] != 255;
        }
    }
    return true;
}

bool TextureConverter::writeFile(const std::string& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        mError = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    const bool wrote = std::fwrite(data, 1, size, f) == size;
    // Kept because fclose may overwrite errno. fclose is checked too, as buffered data may reach
    // the disk only there.
    const int writeErrno = errno;
    if (std::fclose(f) != 0 || !wrote) {
        mError = path + ": cannot be written: " + std::strerror(wrote ? errno : writeErrno);
        return false;
    }
    return true;
}

// KTX 1.1, ETC1: level 0 scaled to power-of-two sides, then each level half the one before down
// to 1 x 1 (GL ES 2 samples a mipmapped texture only when its chain is complete).
bool TextureConverter::writeKtx(const Image& image, const std::string& path) {
    // Each side is rounded on its own, so proportions may change: 1000 x 300 becomes 1024 x 256.
    // Texture coordinates run from 0 to 1 and still fit.
    const int width = powerOfTwoSide(image.width), height = powerOfTwoSide(image.height);
    std::vector<unsigned char> rgb(size_t(image.width) * size_t(image.height) * 3);
    for (size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
        std::memcpy(&rgb[3 * i], &image.rgba[4 * i], 3);
    }
    std::vector<unsigned char> level(size_t(width) * size_t(height) * 3);
    stbir_resize_uint8_srgb(rgb.data(), image.width, image.height, 0, level.data(), width, height,
                            0, 3, STBIR_ALPHA_CHANNEL_NONE, 0);
    // Counts the levels ahead of the loop because the header needs the number: 8 x 2, 4 x 1, 2 x 1
    // and 1 x 1 make 4.
    int levels = 1;
    for (int w = width, h = height; w > 1 || h > 1; w = std::max(w / 2, 1), h = std::max(h / 2, 1))
        ++levels;

    std::vector<unsigned char> file = {0xAB, 'K',  'T',  'X',  ' ',  '1',
                                       '1',  0xBB, '\r', '\n', 0x1A, '\n'};
    const uint32_t header[] = {0x04030201,       0, 1, 0, kGlEtc1Rgb8,      kGlRgb, uint32_t(width),
                               uint32_t(height), 0, 0, 1, uint32_t(levels), 0};
    for (uint32_t v : header) appendU32(file, v);
    int w = width, h = height;
    std::vector<unsigned char> smaller;
    for (int i = 0; i < levels; ++i) {
        // ETC1 stores whole 4 x 4 blocks of 8 bytes, so even the 1 x 1 level takes 8. Sizes are
        // thus multiples of 4 and the levels need no padding between them.
        const uint32_t size = etc1_get_encoded_data_size(uint32_t(w), uint32_t(h));
        appendU32(file, size);
        // An offset, not a pointer, since resize may move the buffer.
        const size_t at = file.size();
        file.resize(at + size);
        if (etc1_encode_image(level.data(), uint32_t(w), uint32_t(h), 3, uint32_t(w) * 3,
                              file.data() + at) != 0) {
            mError = path + ": ETC1 compression failed";
            return false;
        }
        if (i + 1 == levels) break;
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
        smaller.resize(size_t(nw) * size_t(nh) * 3);
        stbir_resize_uint8_srgb(level.data(), w, h, 0, smaller.data(), nw, nh, 0, 3,
                                STBIR_ALPHA_CHANNEL_NONE, 0);
        // The next level is made from this one, and the swapped-out buffer is reused for the one
        // after.
        level.swap(smaller);
        w = nw, h = nh;
    }
    return writeFile(path, file.data(), file.size());
}

// Repeats of "wood" become "wood_2", "wood_3" and so on, so a/wood.png and b/wood.png do not
// overwrite each other's output.
std::string TextureConverter::uniqueStem(std::string stem) {
    if (stem.empty()) stem = mOutStem + "_texture";
    std::string candidate = stem;
    for (int i = 2; std::find(mStems.begin(), mStems.end(), candidate) != mStems.end(); ++i)
        candidate = stem + "_" + std::to_string(i);
    mStems.push_back(candidate);
    return candidate;
}

bool TextureConverter::convert(PodSceneData& pod) {
    const std::string folder = mOutFolder.empty() ? "." : mOutFolder;
    // mSources runs parallel to pod.textures: entry t of both is the same texture.
    for (unsigned int t = 0; t < pod.numTextures && t < mSources.size(); ++t) {
        const std::string& source = mSources[t];
        std::vector<unsigned char> bytes;
        const aiTexture* embedded = nullptr;
        if (!sourceBytes(source, bytes, embedded)) continue;
        const std::string label = embedded != nullptr ? "embedded image " + source : source;
        Image image;
        if (!decode(label, bytes, embedded, image)) continue;
        std::string stem;
        if (embedded != nullptr) {
            const int index = mScene.GetEmbeddedTextureAndIndex(source.c_str()).second;
            stem = embedded->mFilename.length > 0 ? stemOf(embedded->mFilename.C_Str())
                                                  : mOutStem + "_" + std::to_string(index);
        } else {
            stem = stemOf(source);
        }
        // The stem is taken even when an external image with alpha keeps its own name, so a later
        // opaque "wood" then gets "wood_2.ktx".
        stem = uniqueStem(stem);
        std::string name;
        if (image.alpha) {
            if (embedded != nullptr) {
                // There is no file to keep the name of: the image is written out as it decodes.
                name = stem + ".png";
                const std::string path = folder + "/" + name;
                // stbi_write_png reports only failure, so errno is cleared first to keep an older
                // error out of the message.
                errno = 0;
                if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                                   image.width * 4) == 0) {
                    mError = path + ": cannot be written: " +
                             (errno != 0 ? std::strerror(errno) : "the PNG encoder failed");
                    return false;
                }
            } else {
                name = podTextureName(source);
            }
            mNotes.push_back("texture " + label + ": has alpha, which ETC1 cannot hold; named " +
                             name + " as it is");
        } else {
            name = stem + ".ktx";
            if (!writeKtx(image, folder + "/" + name)) return false;
            ++mWritten;
        }
        // The scene's strings are released with free, hence malloc. The old name is freed only
        // once the copy exists, so running out of memory leaves the entry valid.
        char* copy = static_cast<char*>(std::malloc(name.size() + 1));
        if (copy == nullptr) {
            mError = "out of memory";
            return false;
        }
        std::memcpy(copy, name.c_str(), name.size() + 1);
        std::free(pod.textures[t].fileName);
        pod.textures[t].fileName = copy;
    }
    return true;
}
