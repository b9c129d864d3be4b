// write_default_scene OUT.pod: writes the demo's built-in scene as a POD file, and the PNG
// textures it names into the same directory.
#include <cstdio>
#include <string>

#include "DefaultScene.h"
#include "PngFile.h"
#include "pod/PodModel.h"
#include "pod/PodWriter.h"

namespace {

// Keeps the trailing slash so that a file name can be appended directly: "out/demo.pod" gives
// "out/", while "demo.pod" gives an empty string and the textures land in the current directory.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool writeBytes(const std::string& path, const unsigned char* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}

}  // namespace

// Exits with 2 for wrong usage and 1 for any failure. Nothing is written until the scene has been
// encoded and read back, so a failure up to there leaves an earlier output file as it was.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.pod\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];

    PodSceneData scene;
    scene::buildDefaultScene(scene);
    PodBytes bytes;
    const bool encoded = PodWriter().write(scene, bytes);
    // Released before the result is examined, so the error return needs no cleanup of its own;
    // from here on only the encoded bytes are used.
    podFreeScene(scene);
    if (!encoded) {
        std::fprintf(stderr, "write_default_scene: out of memory while encoding the scene\n");
        return 1;
    }
    // The file must read back: a scene the reader refuses is a bug here, not a demo failure.
    PodModel check;
    if (check.readFromMemory(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<unsigned int>(bytes.size())) != 0) {
        std::fprintf(stderr, "write_default_scene: the written scene does not read back\n");
        return 1;
    }
    if (!writeBytes(out, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "write_default_scene: cannot write %s\n", out.c_str());
        return 1;
    }
    const std::string dir = directoryOf(out);
    // A failure here leaves the scene file and any textures already written on disk.
    for (const scene::RgbaImage& image : scene::defaultSceneTextures()) {
        if (!scene::writePng(dir + image.name, image.width, image.height, image.rgba)) {
            std::fprintf(stderr, "write_default_scene: cannot write %s%s\n", dir.c_str(),
                         image.name.c_str());
            return 1;
        }
    }
    std::printf("wrote %s (%zu bytes) and its textures\n", out.c_str(), bytes.size());
    return 0;
}
