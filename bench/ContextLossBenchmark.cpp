// Bringing a scene back after a loss of the GL context: the time from a new, empty context to a
// scene whose programs, textures and buffers are all live again (render manager init, setLive
// on every object, texture data bound again, glFinish), with the program-binary cache holding
// every program (the warm start the cache exists for) against the same recovery with the cache
// emptied first, which compiles, links and writes every program again. Both run in the same
// process and iterations, each after a context of its own was destroyed and a new one made
// (outside the timed intervals): ratio is warm / cold. first_build_ms is the scene's very first
// build, before the loop, with both caches empty.
//
// Scene: one shader state of each built-in type, 16 textures of 128 x 128, 16 meshes of 4096
// vertices. Mesa keeps a shader cache of its own, on which its program binaries rest; it is
// pointed at a new folder, so the first build finds it empty, while later cold recoveries may
// find what the first build left there, as a device driver's cache would. Run with
// MESA_EXTENSION_OVERRIDE=-GL_OES_get_program_binary for a driver without the extension: both
// sides then compile.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../tools/hostgl/HeadlessSurface.h"
#include "mesh/InterleavedGeometryBuffers.h"
#include "platform/GlContextLink.h"
#include "render/RenderManager.h"
#include "shading/ShaderState.h"
#include "shading/ShaderType.h"
#include "support/BenchJvm.h"
#include "support/ShaderBenchMain.h"
#include "texture/TextureImage.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTextures = 16;
constexpr int kTextureSize = 128;
constexpr int kMeshes = 16;
constexpr int kGridSide = 64;  // 64 x 64 vertices a mesh

struct CacheDir {
    CacheDir() {
        char pattern[] = "/tmp/nr-bench-loss-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path = pattern;
    }
    ~CacheDir() {
        empty();
        if (!path.empty()) rmdir(path.c_str());
    }
    std::string file(int i) const { return path + "/program" + std::to_string(i); }
    void empty() const {
        for (int i = 0; i <= ShaderType::CUSTOM; ++i) unlink(file(i).c_str());
    }
    std::string path;
};

// What an app keeps across a loss: its objects and the data it binds to them.
class Scene {
public:
    Scene(JNIEnv* env, const CacheDir& cache) : mRenderManager(env, nullptr, 0, 0, 0) {
        for (int type = 0; type < ShaderType::CUSTOM; ++type) {
            if (builtInShader(type) == nullptr) continue;
            auto state = std::make_unique<ShaderState>(cache.file(type).c_str());
            state->setShaderType(type);
            mShaders.push_back(std::move(state));
        }
        mPixels.resize(kTextureSize * kTextureSize * 4);
        for (size_t i = 0; i < mPixels.size(); ++i) mPixels[i] = static_cast<uint8_t>(i * 7);
        for (int i = 0; i < kTextures; ++i) mTextures.push_back(std::make_unique<TextureImage>());
        mVertices.resize(kGridSide * kGridSide *
                         InterleavedGeometryBuffers::kDefaultFloatsPerVertex);
        for (size_t i = 0; i < mVertices.size(); ++i) mVertices[i] = static_cast<float>(i % 97);
        for (int i = 0; i < kMeshes; ++i) {
            auto mesh = std::make_unique<InterleavedGeometryBuffers>();
            mesh->setInterleavedBuffer(GL_TRIANGLE_STRIP, mVertices.data(), kGridSide * kGridSide);
            mMeshes.push_back(std::move(mesh));
        }
    }
    ~Scene() {
        for (auto& s : mShaders) s->setLive(false, &mRenderManager);
        for (auto& t : mTextures) t->setLive(false);
        for (auto& m : mMeshes) m->setLive(false);
    }

    void bringBack() {
        mRenderManager.init();
        for (auto& s : mShaders) s->setLive(true, &mRenderManager);
        for (auto& t : mTextures) {
            t->setLive(true);
            t->bindImage(GL_RGBA, kTextureSize, kTextureSize, GL_RGBA, GL_UNSIGNED_BYTE,
                         mPixels.data());
        }
        for (auto& m : mMeshes) m->setLive(true);
        glFinish();
    }

    bool allLive() const {
        for (auto& s : mShaders) {
            if (s->getProgram() == 0) return false;
        }
        return true;
    }
    int programCount() const { return static_cast<int>(mShaders.size()); }

private:
    RenderManager mRenderManager;
    std::vector<std::unique_ptr<ShaderState>> mShaders;
    std::vector<uint8_t> mPixels;
    std::vector<std::unique_ptr<TextureImage>> mTextures;
    std::vector<float> mVertices;
    std::vector<std::unique_ptr<InterleavedGeometryBuffers>> mMeshes;
};

// The old context goes and a new one is current; the library is told.
std::unique_ptr<hostgl::HeadlessSurface> loseContext(std::unique_ptr<hostgl::HeadlessSurface> old) {
    old.reset();
    auto surface = std::make_unique<hostgl::HeadlessSurface>(16, 16);
    GlContextLink::contextLost();
    return surface;
}

double timed(Scene& scene) {
    const auto start = Clock::now();
    scene.bringBack();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void RecoveryAfterContextLoss(benchmark::State& state) {
    auto surface = std::make_unique<hostgl::HeadlessSurface>(16, 16);
    if (!surface->valid()) {
        state.SkipWithError(surface->failure());
        return;
    }
    CacheDir cache;
    double warmSeconds = 0.0, coldSeconds = 0.0, firstSeconds = 0.0;
    int programs = 0;
    {
        Scene scene(benchsupport::benchJniEnv(), cache);
        programs = scene.programCount();
        firstSeconds = timed(scene);  // writes the cache files
        for (auto _ : state) {
            surface = loseContext(std::move(surface));
            const double warm = timed(scene);
            warmSeconds += warm;
            surface = loseContext(std::move(surface));
            cache.empty();
            coldSeconds += timed(scene);
            state.SetIterationTime(warm);
        }
        if (!scene.allLive()) state.SkipWithError("a program did not come back");
        if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error during the recovery");
    }
    const double losses = static_cast<double>(state.iterations());
    state.counters["programs"] = programs;
    state.counters["first_build_ms"] = 1e3 * firstSeconds;
    state.counters["warm_ms"] = 1e3 * warmSeconds / losses;
    state.counters["cold_ms"] = 1e3 * coldSeconds / losses;
    state.counters["ratio"] = coldSeconds > 0.0 ? warmSeconds / coldSeconds : 0.0;
}

}  // namespace

BENCHMARK(RecoveryAfterContextLoss)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchsupport::runShaderBenchmarks(argc, argv);
}
