// pod-convert IN OUT.pod [--fps N] [--max-bones-per-batch N]: reads any format assimp reads
// and writes a POD file with PodWriter. What POD cannot carry is listed on stderr, one
// "pod-convert: IN: ..." line each; a file that cannot be read or written ends with one line on
// stderr and exit status 1; bad arguments exit with 2.
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AssimpImport.h"
#include "PodConverter.h"
#include "pod/PodModel.h"
#include "pod/PodWriter.h"

namespace {

const char kUsage[] = "usage: pod-convert IN OUT.pod [--fps N] [--max-bones-per-batch N]\n";

bool number(const char* s, double low, double high, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end != s && *end == '\0' && out >= low && out <= high;
}

}  // namespace

int main(int argc, char** argv) {
    const char* in = nullptr;
    const char* out = nullptr;
    ConvertOptions options;
    for (int i = 1; i < argc; ++i) {
        double value;
        if (std::strcmp(argv[i], "--fps") == 0 ||
            std::strcmp(argv[i], "--max-bones-per-batch") == 0) {
            const bool fps = argv[i][2] == 'f';
            if (i + 1 >= argc || !number(argv[i + 1], fps ? 0.001 : 1, fps ? 1000 : 8, value)) {
                std::fprintf(stderr, "pod-convert: %s needs a number (%s)\n%s", argv[i],
                             fps ? "frames per second, above 0" : "1 to 8", kUsage);
                return 2;
            }
            if (fps) {
                options.fps = float(value);
            } else {
                options.maxBonesPerBatch = int(value);
            }
            ++i;
        } else if (argv[i][0] == '-' || out != nullptr) {
            std::fprintf(stderr, "pod-convert: unexpected argument %s\n%s", argv[i], kUsage);
            return 2;
        } else if (in == nullptr) {
            in = argv[i];
        } else {
            out = argv[i];
        }
    }
    if (out == nullptr) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Assimp::Importer importer;
    const aiScene* scene = podConvertImport(importer, in);
    if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        std::fprintf(stderr, "pod-convert: %s: cannot be read: %s\n", in,
                     importer.GetErrorString());
        return 1;
    }
    PodConverter converter(*scene, options);
    PodSceneData pod = PodSceneData();
    const bool converted = converter.convert(pod);
    for (const std::string& line : converter.notes())
        std::fprintf(stderr, "pod-convert: %s: %s\n", in, line.c_str());
    if (!converted) {
        podFreeScene(pod);
        std::fprintf(stderr, "pod-convert: %s: %s\n", in, converter.error().c_str());
        return 1;
    }
    PodBytes bytes;
    const bool written = PodWriter().write(pod, bytes);
    podFreeScene(pod);
    if (!written) {
        std::fprintf(stderr, "pod-convert: %s: out of memory\n", in);
        return 1;
    }
    // The library must read back what was written; anything else is a converter fault.
    PodModel check;
    if (check.readFromMemory(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size())) !=
        0) {
        std::fprintf(stderr, "pod-convert: %s: the written scene is refused: %s\n", in,
                     check.readFailure());
        return 1;
    }
    std::FILE* f = std::fopen(out, "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "pod-convert: %s: cannot be written\n", out);
        return 1;
    }
    return 0;
}
