// Reading a large POD file from memory, against copying the same bytes.
//
// The file: one mesh node with one interleaved mesh of about 1,000,000 triangles (a grid of
// 707 x 707 quads; position, normal and texture coordinate per vertex, 32-bit indices),
// written once by PodWriter. Every benchmark reports bytes per second of that file:
// - ReadFromMemory: PodModel::readFromMemory of the whole file into one model (each read
//   frees the previous one's arrays first, as reading another file does);
// - Memcpy: the file's bytes copied into a buffer allocated once (the plain copy bound);
// - MallocMemcpy: malloc, copy, free of the same bytes each time (a copy into memory of its
//   own, which is what a reader that keeps the data must at least do).
// After the run the reader's time is printed as a multiple of each reference's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pod/PodModel.h"
#include "pod/PodSceneData.h"
#include "pod/PodWriter.h"

namespace {

constexpr unsigned int kQuadsPerSide = 707;  // 2 * 707 * 707 = 999,698 triangles
constexpr unsigned int kVertexBytes = 32;    // position, normal, texture coordinate (floats)

struct BigFile {
    PodBytes bytes;
    unsigned int numFaces = 0;
    bool ok = false;
};

// Fills a scene owning calloc'd arrays (freed by podFreeScene) with the grid mesh.
bool makeGridScene(PodSceneData& s) {
    std::memset(&s, 0, sizeof s);
    const unsigned int side = kQuadsPerSide + 1;
    s.numMeshes = 1;
    s.meshes = static_cast<PodMeshData*>(std::calloc(1, sizeof(PodMeshData)));
    s.numNodes = 1;
    s.numMeshNodes = 1;
    s.nodes = static_cast<PodNodeData*>(std::calloc(1, sizeof(PodNodeData)));
    if (s.meshes == nullptr || s.nodes == nullptr) return false;

    PodNodeData& node = s.nodes[0];
    node.index = 0;
    node.materialIndex = -1;
    node.parentIndex = -1;

    PodMeshData& m = s.meshes[0];
    podInitMesh(m);
    m.numVertices = side * side;
    m.numFaces = 2 * kQuadsPerSide * kQuadsPerSide;
    m.numUvSets = 1;
    m.interleaved = static_cast<unsigned char*>(std::malloc(size_t(m.numVertices) * kVertexBytes));
    m.uvs = static_cast<PodChannel*>(std::calloc(1, sizeof(PodChannel)));
    uint32_t* indices = static_cast<uint32_t*>(std::malloc(size_t(m.numFaces) * 3 * 4));
    m.faces = {POD_TYPE_INT, 1, 4, reinterpret_cast<unsigned char*>(indices)};
    if (m.interleaved == nullptr || m.uvs == nullptr || indices == nullptr) return false;

    for (unsigned int y = 0; y < side; ++y) {
        for (unsigned int x = 0; x < side; ++x) {
            const float u = float(x) / float(kQuadsPerSide), v = float(y) / float(kQuadsPerSide);
            const float vertex[8] = {
                u * 2.0f - 1.0f, v * 2.0f - 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, u, v};
            std::memcpy(m.interleaved + (size_t(y) * side + x) * kVertexBytes, vertex,
                        sizeof vertex);
        }
    }
    auto offset = [](uintptr_t o) { return reinterpret_cast<unsigned char*>(o); };
    m.positions = {POD_TYPE_FLOAT, 3, kVertexBytes, offset(0)};
    m.normals = {POD_TYPE_FLOAT, 3, kVertexBytes, offset(12)};
    m.uvs[0] = {POD_TYPE_FLOAT, 2, kVertexBytes, offset(24)};

    uint32_t* out = indices;
    for (unsigned int y = 0; y < kQuadsPerSide; ++y) {
        for (unsigned int x = 0; x < kQuadsPerSide; ++x) {
            const uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            const uint32_t quad[6] = {a, b, c, c, b, d};
            std::memcpy(out, quad, sizeof quad);
            out += 6;
        }
    }
    return true;
}

const BigFile& bigFile() {
    static const BigFile* sFile = [] {
        BigFile* file = new BigFile;
        PodSceneData scene;
        if (makeGridScene(scene) && PodWriter().write(scene, file->bytes)) {
            file->numFaces = scene.meshes[0].numFaces;
            file->ok = true;
        }
        podFreeScene(scene);
        return file;
    }();
    return *sFile;
}

// The file, or an error on the benchmark when it could not be made or is not read back as
// the mesh it was written from (a reader failing fast must not pass for a fast reader).
bool fileUsable(benchmark::State& state) {
    const BigFile& file = bigFile();
    if (!file.ok) {
        state.SkipWithError("PodWriter could not write the file");
        return false;
    }
    static const bool sReadsBack = [&file] {
        PodModel model;
        return model.readFromMemory(reinterpret_cast<const char*>(file.bytes.data()),
                                    static_cast<unsigned int>(file.bytes.size())) == 0 &&
               model.numMeshes == 1 && model.meshes[0].numFaces == file.numFaces &&
               model.meshes[0].interleaved != nullptr;
    }();
    if (!sReadsBack) {
        state.SkipWithError("the written file does not read back as the grid mesh");
        return false;
    }
    return true;
}

void ReadFromMemory(benchmark::State& state) {
    if (!fileUsable(state)) return;
    const BigFile& file = bigFile();
    const char* data = reinterpret_cast<const char*>(file.bytes.data());
    const unsigned int size = static_cast<unsigned int>(file.bytes.size());
    PodModel model;
    for (auto _ : state) {
        const int result = model.readFromMemory(data, size);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
        if (result != 0) {
            state.SkipWithError("readFromMemory failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.bytes.size()));
}

void Memcpy(benchmark::State& state) {
    if (!fileUsable(state)) return;
    const BigFile& file = bigFile();
    std::vector<unsigned char> destination(file.bytes.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), file.bytes.data(), file.bytes.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.bytes.size()));
}

void MallocMemcpy(benchmark::State& state) {
    if (!fileUsable(state)) return;
    const BigFile& file = bigFile();
    for (auto _ : state) {
        void* destination = std::malloc(file.bytes.size());
        if (destination == nullptr) {
            state.SkipWithError("out of memory");
            break;
        }
        std::memcpy(destination, file.bytes.data(), file.bytes.size());
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
        std::free(destination);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.bytes.size()));
}

BENCHMARK(ReadFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MallocMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console output, then the reader's time as a multiple of each reference's. With
// repetitions the median is used.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // A reporter handed to RunSpecifiedBenchmarks does not follow --benchmark_color: colour
    // only on a terminal.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") mMedian[name] = run.GetAdjustedRealTime();
            } else {
                mLast[name] = run.GetAdjustedRealTime();
            }
        }
    }

    void printRatios() const {
        const double reader = timeOf("ReadFromMemory");
        if (reader <= 0.0) return;
        for (const char* reference : {"Memcpy", "MallocMemcpy"}) {
            const double t = timeOf(reference);
            if (t > 0.0) {
                std::printf("ReadFromMemory / %s: %.2fx the time\n", reference, reader / t);
            }
        }
    }

private:
    double timeOf(const std::string& name) const {
        auto m = mMedian.find(name);
        if (m != mMedian.end()) return m->second;
        auto l = mLast.find(name);
        return l != mLast.end() ? l->second : 0.0;
    }

    std::map<std::string, double> mMedian;
    std::map<std::string, double> mLast;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const BigFile& file = bigFile();
    std::printf("POD file: %zu bytes, %u triangles\n", file.bytes.size(), file.numFaces);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
