#include "ShaderBenchMain.h"

#include <android/log.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace benchsupport {

int runShaderBenchmarks(int argc, char** argv) {
    // Every compile logs its program: thousands of lines, none of them news here.
    __android_log_set_minimum_priority(ANDROID_LOG_FATAL);
    char mesaCache[] = "/tmp/nr-bench-mesa-cache-XXXXXX";
    if (mkdtemp(mesaCache) != nullptr) setenv("MESA_SHADER_CACHE_DIR", mesaCache, 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(mesaCache, ignored);
    return 0;
}

}  // namespace benchsupport
