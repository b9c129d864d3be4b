// The figures both comparison benchmarks report, from the library's and the reference's time of
// each frame: lib_ns and ref_ns (means per frame), ratio (the median of the per-frame ratios
// library / reference, so that a burst of load from elsewhere on the machine, which lands on
// one side of one frame, does not move it) and allocs_per_frame of the library's part.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace benchsupport {

class FrameRatios {
public:
    // Room for the frames of any run, so that adding one never allocates during the timing.
    FrameRatios() { mRatios.reserve(kMaxFrames); }

    void add(double libSeconds, double refSeconds) {
        mLibSeconds += libSeconds;
        mRefSeconds += refSeconds;
        if (refSeconds > 0.0 && mRatios.size() < kMaxFrames) {
            mRatios.push_back(libSeconds / refSeconds);
        }
    }

    void report(benchmark::State& state, uint64_t allocations) {
        const double frames = static_cast<double>(state.iterations());
        state.counters["lib_ns"] = 1e9 * mLibSeconds / frames;
        state.counters["ref_ns"] = 1e9 * mRefSeconds / frames;
        state.counters["ratio"] = median();
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    }

private:
    static constexpr size_t kMaxFrames = 1 << 18;

    double median() {
        if (mRatios.empty()) return 0.0;
        const size_t middle = mRatios.size() / 2;
        std::nth_element(mRatios.begin(), mRatios.begin() + middle, mRatios.end());
        return mRatios[middle];
    }

    double mLibSeconds = 0.0;
    double mRefSeconds = 0.0;
    std::vector<double> mRatios;
};

}  // namespace benchsupport
