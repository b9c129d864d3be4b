// One frame of the shader-state render bin (frustum test, sort by shader state, draw) against a
// hand-written loop that issues the same GL calls for the same shapes already sorted by program
// (unit_binframe proves the two traces equal), in the same process and iterations, on Mesa's
// software driver. Only the submission is timed: each side ends its frame with a glFinish that
// is outside its interval, so the rasterizer threads never run into the next measurement.
//
// Shapes: cubes of 36 indices over eight meshes, eight programs, all in the frustum. Insertion:
// sorted (added in the bin's own order), random (added shuffled once; the bin keeps the order of
// its last sort), refilled (cleared and refilled shuffled every frame, so every sort starts from
// a random order). Counters as in bench_transform_update.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "../tools/hostgl/HeadlessSurface.h"
#include "render/RenderBin.h"
#include "support/BenchJvm.h"
#include "support/BinScene.h"
#include "support/CountingAllocator.h"
#include "support/FrameRatios.h"

namespace {

enum Insertion { SORTED = 0, RANDOM = 1, REFILLED = 2 };

using Clock = std::chrono::steady_clock;

struct CacheDir {
    CacheDir() {
        char pattern[] = "/tmp/nr-bench-bin-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path = pattern;
    }
    ~CacheDir() {
        if (!path.empty()) rmdir(path.c_str());
    }
    std::string path;
};

void fill(RenderBin& bin, const std::vector<Shape3D*>& shapes) {
    bin.clear();
    for (Shape3D* shape : shapes) bin.addShape3D(shape);
}

void ShaderStateBinFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto insertion = static_cast<Insertion>(state.range(1));
    hostgl::HeadlessSurface surface(64, 64);
    if (!surface.valid()) {
        state.SkipWithError(surface.failure());
        return;
    }
    CacheDir cacheDir;
    benchsupport::FrameRatios ratios;
    uint64_t allocations = 0;
    {
        benchsupport::BinScene scene(benchsupport::benchJniEnv(), count, cacheDir.path);
        std::unique_ptr<RenderBin> bin(RenderBin::create(RenderBin::SHADER_STATE, 0));
        fill(*bin, insertion == SORTED ? scene.sortedShapes() : scene.shuffledShapes());
        Camera& camera = scene.camera();
        // One frame each first: programs current, buffers touched, the bin's order settled.
        bin->draw(0, &camera);
        scene.drawHandLoop();
        glFinish();
        if (bin->getRenderedShapeCount() != count) {
            state.SkipWithError("the bin did not draw every shape");
            return;
        }
        for (auto _ : state) {
            const uint64_t allocationsBefore = benchsupport::allocationCount();
            const auto t0 = Clock::now();
            if (insertion == REFILLED) fill(*bin, scene.shuffledShapes());
            bin->draw(0, &camera);
            const auto t1 = Clock::now();
            allocations += benchsupport::allocationCount() - allocationsBefore;
            glFinish();
            const auto t2 = Clock::now();
            scene.drawHandLoop();
            const auto t3 = Clock::now();
            glFinish();
            const double lib = std::chrono::duration<double>(t1 - t0).count();
            ratios.add(lib, std::chrono::duration<double>(t3 - t2).count());
            state.SetIterationTime(lib);
        }
        if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error during the frames");
    }
    ratios.report(state, allocations);
}

void BinArguments(benchmark::internal::Benchmark* b) {
    for (int count : {100, 1000, 10000}) {
        for (int insertion : {SORTED, RANDOM, REFILLED}) b->Args({count, insertion});
    }
    b->ArgNames({"shapes", "insertion"});
}

BENCHMARK(ShaderStateBinFrame)->Apply(BinArguments)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
