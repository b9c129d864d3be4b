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
//
// Lean: the bin drawn with the render manager's lean drawing on, through the bins' own entry
// (drawPass) and with the target's postDraw that ends a lean frame inside the interval; the hand
// loop stays the one of the calls the default frame issues. Layout: flat (the eight meshes, then
// the shapes side by side) or interleaved (a mesh per shape, meshes and shapes allocated among
// other objects, as an app builds a scene over time; see BinScene). lib_calls_per_draw and
// ref_calls_per_draw: the GL calls of one frame, counted by the test suites' call recorder
// (tests/support/recorder) before the timed frames, per shape drawn.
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
#include "support/recorder/GlCallRecorder.h"

namespace {

enum Insertion { SORTED = 0, RANDOM = 1, REFILLED = 2 };
enum Drawing { DEFAULT = 0, LEAN = 1 };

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

template <class Frame>
double callsPerDraw(Frame frame, int draws) {
    testsupport::GlCallRecording recording;
    frame();
    return static_cast<double>(recording.calls().size()) / draws;
}

void ShaderStateBinFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto insertion = static_cast<Insertion>(state.range(1));
    const bool lean = state.range(2) == LEAN;
    const auto layout = static_cast<benchsupport::BinScene::Layout>(state.range(3));
    hostgl::HeadlessSurface surface(64, 64);
    if (!surface.valid()) {
        state.SkipWithError(surface.failure());
        return;
    }
    CacheDir cacheDir;
    benchsupport::FrameRatios ratios;
    uint64_t allocations = 0;
    {
        benchsupport::BinScene scene(benchsupport::benchJniEnv(), count, cacheDir.path, 7, layout);
        std::unique_ptr<RenderBin> bin(RenderBin::create(RenderBin::SHADER_STATE, 0));
        fill(*bin, insertion == SORTED ? scene.sortedShapes() : scene.shuffledShapes());
        Camera& camera = scene.camera();
        scene.renderManager().setLeanDrawing(lean);
        auto drawBin = [&] {
            if (!lean) {
                bin->draw(0, &camera);
                return;
            }
            bin->drawPass(0, &camera);
            camera.postDraw(nullptr);
        };
        // One frame each first: programs current, buffers touched, the bin's order settled.
        drawBin();
        scene.drawHandLoop();
        glFinish();
        if (bin->getRenderedShapeCount() != count) {
            state.SkipWithError("the bin did not draw every shape");
            return;
        }
        state.counters["lib_calls_per_draw"] = callsPerDraw(drawBin, count);
        state.counters["ref_calls_per_draw"] = callsPerDraw([&] { scene.drawHandLoop(); }, count);
        glFinish();
        for (auto _ : state) {
            const uint64_t allocationsBefore = benchsupport::allocationCount();
            const auto t0 = Clock::now();
            if (insertion == REFILLED) fill(*bin, scene.shuffledShapes());
            drawBin();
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
    using benchsupport::BinScene;
    for (int count : {100, 1000, 10000}) {
        for (int insertion : {SORTED, RANDOM, REFILLED}) {
            b->Args({count, insertion, DEFAULT, BinScene::FLAT});
        }
        b->Args({count, RANDOM, LEAN, BinScene::FLAT});
        b->Args({count, RANDOM, DEFAULT, BinScene::INTERLEAVED});
        b->Args({count, RANDOM, LEAN, BinScene::INTERLEAVED});
    }
    b->ArgNames({"shapes", "insertion", "lean", "interleaved"});
}

BENCHMARK(ShaderStateBinFrame)->Apply(BinArguments)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
