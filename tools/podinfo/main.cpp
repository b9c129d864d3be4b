// podinfo FILE [--json] | --help | --version: what a POD file holds, as the library reads it. A
// file the library refuses ends with one line on stderr saying why, and exit status 1; bad
// arguments exit 2.
#include <android/log.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "PodInfo.h"
#include "pod/PodModel.h"
#include "pod/PodScene.h"
#include "pod/PodTags.h"

namespace {

// The library logs why it refuses a file in its own words as well; podinfo's one line says it.
void dropLogLine(const struct __android_logger_data*, const char*) {}

// The release version of the tree (its VERSION file), the same as the library's.
const char kVersion[] = NR_VERSION_STRING;

const char kUsage[] = "usage: podinfo FILE [--json]\n";

const char kHelp[] =
    "  --json     one JSON object instead of text\n"
    "  --help     this text\n"
    "  --version  the version of podinfo and the POD format it reads\n";

bool readFile(const char* path, std::vector<char>& bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const char* file = nullptr;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s%s", kUsage, kHelp);
            return 0;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("podinfo %s (reads %s)\n", kVersion, kPodVersionString);
            return 0;
        } else if (argv[i][0] == '-' || file != nullptr) {
            std::fprintf(stderr, "podinfo: unexpected argument %s\n%s", argv[i], kUsage);
            return 2;
        } else {
            file = argv[i];
        }
    }
    if (file == nullptr) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<char> bytes;
    if (!readFile(file, bytes)) {
        std::fprintf(stderr, "podinfo: %s: %s\n", file, std::strerror(errno));
        return 1;
    }
    if (bytes.size() > 0xFFFFFFFFu) {
        std::fprintf(stderr, "podinfo: %s: larger than 4 GiB, not a POD file\n", file);
        return 1;
    }
    __android_log_set_logger(dropLogLine);
    PodModel model;
    if (model.readFromMemory(bytes.data(), unsigned(bytes.size())) != 0) {
        std::fprintf(stderr, "podinfo: %s: refused: %s\n", file, model.readFailure());
        return 1;
    }
    PodInfo info(model, file);
    // The wrappers' reading of the same bytes: the mesh vertices as the renderer takes them.
    // The scene takes an int size; past that the extent is left out (a bound of none).
    const bool fits = bytes.size() <= size_t(INT32_MAX);
    PodScene scene(bytes.data(), fits ? int(bytes.size()) : 0);
    PodSceneBound bound;
    const bool bounded = fits && scene.getSceneBound(0.0f, bound);
    info.setExtent(bounded ? &bound : nullptr, scene.getTotals());
    if (json) {
        info.writeJson(stdout);
    } else {
        info.writeText(stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
