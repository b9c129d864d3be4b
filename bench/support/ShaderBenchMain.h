// The main of the benchmarks that build programs: compile logs silenced, and Mesa's shader
// cache in a folder of the run's own, set before the first context (Mesa reads it once) and
// removed after the run.
#pragma once

namespace benchsupport {

int runShaderBenchmarks(int argc, char** argv);

}  // namespace benchsupport
