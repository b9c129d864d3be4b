// Device-ready textures for a converted scene: each image a material names (a file beside the
// source, or one embedded in it) is decoded, scaled to power-of-two sides of at most 2048 (GL ES
// 2 repeats and mipmaps only those), given its whole mip chain, compressed to ETC1 and written
// as a KTX 1.1 file beside the POD; the scene's texture then names that file.
//
// What stays as it was, with a note each: an image with alpha (ETC1 holds none; an embedded one
// is written out as a PNG so that there is a file to name), one that is not found, one that
// cannot be decoded. Texture names are file names (see podTextureName).
#pragma once

#include <assimp/scene.h>

#include <string>
#include <vector>

#include "pod/PodSceneData.h"

// The name a POD scene gives a texture the source names: the file name alone where the source
// gives an absolute or a Windows path (which mean nothing beside the POD), else as given.
std::string podTextureName(const std::string& source);

class TextureConverter {
public:
    // sources[i] is how the source file names the scene's texture i ("*N" for embedded image
    // N); sourceFolder is where the source file lies; the KTX files go to outFolder, embedded
    // images are named after outStem.
    TextureConverter(const aiScene& scene, std::vector<std::string> sources,
                     std::string sourceFolder, std::string outFolder, std::string outStem);

    // Writes the files and renames the scene's textures. False with error() set (the system's
    // reason) when a file cannot be written.
    bool convert(PodSceneData& pod);

    const std::vector<std::string>& notes() const { return mNotes; }
    const std::string& error() const { return mError; }
    int written() const { return mWritten; }

private:
    struct Image {
        int width = 0, height = 0;
        std::vector<unsigned char> rgba;
        bool alpha = false;
    };
    // The image's bytes (a file's, or an embedded image's), false with a note when there are
    // none to decode.
    bool sourceBytes(const std::string& source, std::vector<unsigned char>& bytes,
                     const aiTexture*& embedded);
    bool decode(const std::string& name, const std::vector<unsigned char>& bytes,
                const aiTexture* embedded, Image& image);
    bool writeKtx(const Image& image, const std::string& path);
    bool writeFile(const std::string& path, const void* data, size_t size);
    std::string uniqueStem(std::string stem);

    const aiScene& mScene;
    std::vector<std::string> mSources;
    std::string mSourceFolder, mOutFolder, mOutStem;
    std::vector<std::string> mStems;  // of the files written
    std::vector<std::string> mNotes;
    std::string mError;
    int mWritten = 0;
};
