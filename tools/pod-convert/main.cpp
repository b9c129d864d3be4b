// pod-convert IN OUT.pod [options]: reads any format assimp reads and writes a POD file with
// PodWriter, and the textures it names as ETC1 KTX files beside it. What POD cannot carry is
// listed on stderr, one "pod-convert: IN: ..." line each; success prints one summary line on
// stdout; a file that cannot be read or written ends with one line on stderr and exit status
// 1; bad arguments exit with 2.
#include <assimp/scene.h>
#include <assimp/version.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "AssimpImport.h"
#include "PodConverter.h"
#include "TextureConverter.h"
#include "pod/PodModel.h"
#include "pod/PodTags.h"
#include "pod/PodWriter.h"

namespace {

// The release version of the tree (its VERSION file), the same as the library's.
const char kVersion[] = NR_VERSION_STRING;

const char kUsage[] =
    "usage: pod-convert IN OUT.pod [--fps N] [--max-bones-per-batch N] [--textures ktx|keep]\n";

const char kHelp[] =
    "  --fps N                  frames per second of the animation (default: the source's, "
    "else 30)\n"
    "  --max-bones-per-batch N  bones per bone batch, 1-8 (default 8)\n"
    "  --textures ktx|keep      ktx: images as ETC1 KTX files beside OUT (default); keep: "
    "names as they are\n"
    "  --help                   this text\n"
    "  --version                the version of pod-convert and of the assimp it reads with\n";

struct Run {
    const char* in = nullptr;
    const char* out = nullptr;
    ConvertOptions options;
    bool ktx = true;
    int status = 1;
};

bool number(const char* s, double low, double high, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end != s && *end == '\0' && out >= low && out <= high;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string stemOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// ---------------------------------------------------------------- a stack deep enough

// A tree deeper still runs into the stack's guard page; instead of dying without a word, the
// converter says so in one line. The line is made before the import so that the handler only
// writes it.
char sOverflowLine[4096];
uintptr_t sStackLow = 0, sStackHigh = 0;

void onFault(int signal, siginfo_t* info, void*) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
    // The guard page lies just below the stack; a fault anywhere else is no overflow.
    if (at + (size_t(1) << 20) >= sStackLow && at < sStackHigh) {
        const ssize_t ignored = write(2, sOverflowLine, std::strlen(sOverflowLine));
        (void)ignored;
        _exit(1);
    }
    ::signal(signal, SIG_DFL);  // the access is made again and ends the process as usual
}

void guardStack(const char* in) {
    std::snprintf(sOverflowLine, sizeof sOverflowLine,
                  "pod-convert: %s: cannot be read: its node tree is nested deeper than the "
                  "%zu MiB the importer's recursion may take\n",
                  in, kPodConvertStackBytes >> 20);
    pthread_attr_t attr;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstack(&attr, &low, &size);
        pthread_attr_destroy(&attr);
    }
    sStackLow = reinterpret_cast<uintptr_t>(low);
    sStackHigh = sStackLow + size;
    // The handler needs a stack of its own: the thread's is used up when it runs. One that is
    // already there (the sanitizer runtime gives each thread one, and frees it as its own when
    // the thread ends) is used as it is.
    static char altStack[64 * 1024];
    stack_t current = {};
    if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) != 0) {
        stack_t alt = {};
        alt.ss_sp = altStack;
        alt.ss_size = sizeof altStack;
        sigaltstack(&alt, nullptr);
    }
    struct sigaction action = {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
}

// ---------------------------------------------------------------- the conversion

unsigned int boneCount(const PodSceneData& pod) {
    std::set<int> bones;
    for (unsigned int m = 0; m < pod.numMeshes; ++m) {
        const PodMeshData& mesh = pod.meshes[m];
        for (int b = 0; b < mesh.numBatches; ++b) {
            for (int k = 0; k < mesh.batchBoneCounts[b]; ++k)
                bones.insert(mesh.batchBones[b * mesh.maxBonesPerBatch + k]);
        }
    }
    return unsigned(bones.size());
}

int convertFile(Run& run) {
    const char* in = run.in;
    guardStack(in);
    Assimp::Importer importer;
    const aiScene* scene = podConvertImport(importer, in);
    if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        std::fprintf(stderr, "pod-convert: %s: cannot be read: %s\n", in,
                     importer.GetErrorString());
        return 1;
    }
    run.options.embeddedTextures = run.ktx;
    PodConverter converter(*scene, run.options);
    PodSceneData pod = PodSceneData();
    const bool converted = converter.convert(pod);
    for (const std::string& line : converter.notes())
        std::fprintf(stderr, "pod-convert: %s: %s\n", in, line.c_str());
    if (!converted) {
        podFreeScene(pod);
        std::fprintf(stderr, "pod-convert: %s: %s\n", in, converter.error().c_str());
        return 1;
    }
    int texturesWritten = 0;
    if (run.ktx) {
        TextureConverter textures(*scene, converter.textureSources(), folderOf(in),
                                  folderOf(run.out), stemOf(run.out));
        const bool ok = textures.convert(pod);
        for (const std::string& line : textures.notes())
            std::fprintf(stderr, "pod-convert: %s: %s\n", in, line.c_str());
        if (!ok) {
            podFreeScene(pod);
            std::fprintf(stderr, "pod-convert: %s\n", textures.error().c_str());
            return 1;
        }
        texturesWritten = textures.written();
    }
    unsigned int triangles = 0;
    for (unsigned int m = 0; m < pod.numMeshes; ++m) triangles += pod.meshes[m].numFaces;
    const unsigned int meshes = pod.numMeshes, bones = boneCount(pod), frames = pod.numFrames,
                       cameras = pod.numCameras, lights = pod.numLights;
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
    std::FILE* f = std::fopen(run.out, "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "pod-convert: %s: cannot be written: %s\n", run.out,
                     std::strerror(errno));
        return 1;
    }
    const bool complete = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!complete || !closed) {
        std::fprintf(stderr, "pod-convert: %s: cannot be written: %s\n", run.out,
                     std::strerror(complete ? errno : writeErrno));
        return 1;
    }
    std::printf(
        "pod-convert: %s -> %s: %u meshes, %u triangles, %u bones, %u frames, %u cameras, %u "
        "lights, %d textures written\n",
        in, run.out, meshes, triangles, bones, frames, cameras, lights, texturesWritten);
    return 0;
}

void* convertOnThread(void* arg) {
    Run& run = *static_cast<Run*>(arg);
    run.status = convertFile(run);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    Run run;
    for (int i = 1; i < argc; ++i) {
        double value;
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s%s", kUsage, kHelp);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("pod-convert %s (writes %s; assimp %u.%u.%u)\n", kVersion,
                        kPodVersionString, aiGetVersionMajor(), aiGetVersionMinor(),
                        aiGetVersionPatch());
            return 0;
        }
        if (std::strcmp(argv[i], "--textures") == 0) {
            const char* mode = i + 1 < argc ? argv[i + 1] : "";
            if (std::strcmp(mode, "ktx") != 0 && std::strcmp(mode, "keep") != 0) {
                std::fprintf(stderr, "pod-convert: --textures needs ktx or keep\n%s", kUsage);
                return 2;
            }
            run.ktx = mode[1] == 't';
            ++i;
        } else if (std::strcmp(argv[i], "--fps") == 0 ||
                   std::strcmp(argv[i], "--max-bones-per-batch") == 0) {
            const bool fps = argv[i][2] == 'f';
            if (i + 1 >= argc || !number(argv[i + 1], fps ? 0.001 : 1, fps ? 1000 : 8, value)) {
                std::fprintf(stderr, "pod-convert: %s needs a number (%s)\n%s", argv[i],
                             fps ? "frames per second, above 0" : "1 to 8", kUsage);
                return 2;
            }
            if (fps) {
                run.options.fps = float(value);
            } else {
                run.options.maxBonesPerBatch = int(value);
            }
            ++i;
        } else if (argv[i][0] == '-' || run.out != nullptr) {
            std::fprintf(stderr, "pod-convert: unexpected argument %s\n%s", argv[i], kUsage);
            return 2;
        } else if (run.in == nullptr) {
            run.in = argv[i];
        } else {
            run.out = argv[i];
        }
    }
    if (run.out == nullptr) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The whole conversion runs on the large stack: the scene is destroyed there too.
    if (!podConvertOnLargeStack(convertOnThread, &run)) {
        // Without it only shallow trees can be read, which is most files.
        return convertFile(run);
    }
    return run.status;
}
