// Building programs from the program-binary cache against compiling and linking them: the texts
// of every built-in type, made into custom shader states and made live with their cache files
// present (the warm start the cache exists for), against the same texts made live with the
// files removed first, which compiles, links and writes each program. Each iteration marks the
// texts with a comment of its own, so that Mesa's shader cache (which its program binaries need)
// has never seen them and every compile is a real one. Both sides run in the same process and
// iterations; ratio is warm / compiled.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../tools/hostgl/HeadlessSurface.h"
#include "render/RenderManager.h"
#include "shading/ShaderLibrary.h"
#include "shading/ShaderState.h"
#include "shading/ShaderType.h"
#include "support/BenchJvm.h"
#include "support/ShaderBenchMain.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts the rounds of the whole process: a repetition of the benchmark must not meet the texts
// of an earlier one in Mesa's cache.
int sRound = 0;

class Programs {
public:
    explicit Programs(JNIEnv* env) : mRenderManager(env, nullptr, 0, 0, 0) {
        char pattern[] = "/tmp/nr-bench-programs-XXXXXX";
        if (mkdtemp(pattern) != nullptr) mFolder = pattern;
        mRenderManager.init();
        for (int type = 0; type < ShaderType::CUSTOM; ++type) {
            const BuiltInShader* shader = builtInShader(type);
            if (shader == nullptr) continue;
            mTexts.push_back({shader->vertexSource, shader->fragmentSource});
            mFiles.push_back(mFolder + "/program" + std::to_string(type));
        }
    }
    ~Programs() {
        removeFiles();
        if (!mFolder.empty()) rmdir(mFolder.c_str());
    }

    // Every program of the given round made live; the seconds that took. The states are
    // released after the timing.
    double build(int round) {
        const std::string mark = "\n// round " + std::to_string(round) + "\n";
        std::vector<std::string> vertex, fragment;
        std::vector<std::unique_ptr<ShaderState>> states;
        for (const auto& [v, f] : mTexts) {
            vertex.push_back(v + mark);
            fragment.push_back(f + mark);
        }
        for (size_t i = 0; i < mTexts.size(); ++i) {
            states.push_back(std::make_unique<ShaderState>(vertex[i].c_str(), fragment[i].c_str(),
                                                           0, mFiles[i].c_str()));
        }
        const auto start = Clock::now();
        for (auto& state : states) state->setLive(true, &mRenderManager);
        glFinish();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        for (auto& state : states) {
            if (state->getProgram() == 0) mFailed = true;
            state->setLive(false, &mRenderManager);
        }
        return seconds;
    }
    void removeFiles() const {
        for (const std::string& file : mFiles) unlink(file.c_str());
    }
    bool failed() const { return mFailed; }
    int count() const { return static_cast<int>(mTexts.size()); }

private:
    RenderManager mRenderManager;
    std::string mFolder;
    std::vector<std::pair<std::string, std::string>> mTexts;
    std::vector<std::string> mFiles;
    bool mFailed = false;
};

void ProgramBuild(benchmark::State& state) {
    hostgl::HeadlessSurface surface(16, 16);
    if (!surface.valid()) {
        state.SkipWithError(surface.failure());
        return;
    }
    double warmSeconds = 0.0, compiledSeconds = 0.0;
    Programs programs(benchsupport::benchJniEnv());
    for (auto _ : state) {
        const int round = ++sRound;
        programs.removeFiles();
        compiledSeconds += programs.build(round);  // writes the cache files
        const double warm = programs.build(round);
        warmSeconds += warm;
        state.SetIterationTime(warm);
    }
    if (programs.failed()) state.SkipWithError("a program was not built");
    if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error during the builds");
    const double builds = static_cast<double>(state.iterations());
    state.counters["programs"] = programs.count();
    state.counters["warm_ms"] = 1e3 * warmSeconds / builds;
    state.counters["compiled_ms"] = 1e3 * compiledSeconds / builds;
    state.counters["ratio"] = compiledSeconds > 0.0 ? warmSeconds / compiledSeconds : 0.0;
}

}  // namespace

BENCHMARK(ProgramBuild)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchsupport::runShaderBenchmarks(argc, argv);
}
