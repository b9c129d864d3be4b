// Helpers shared by the math tests: applying matrices to points the way GL does (column
// vectors), and element-wise comparison with a tolerance that names the failing element.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "math/Matrix4x4.h"

namespace mathtest {

// p'[r] = sum_c m[4c + r] * p[c], the layout rule every function must agree with.
inline vector4 apply(const matrix4x4& m, const vector4& p) {
    const float in[4] = {p.x, p.y, p.z, p.w};
    float out[4];
    for (int r = 0; r < 4; ++r) {
        out[r] = 0.0f;
        for (int c = 0; c < 4; ++c) out[r] += m.m[4 * c + r] * in[c];
    }
    return {out[0], out[1], out[2], out[3]};
}

inline matrix4x4 fromElements(std::initializer_list<float> e) {
    matrix4x4 m{};
    int i = 0;
    for (float v : e) m.m[i++] = v;
    return m;
}

inline ::testing::AssertionResult near4(const vector4& a, const vector4& b, float tol) {
    const float d[4] = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    for (float v : d) {
        if (!(std::fabs(v) <= tol)) {
            return ::testing::AssertionFailure()
                   << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                   << ", " << b.y << ", " << b.z << ", " << b.w << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Compares n elements; skip lists indices left out of the comparison.
inline ::testing::AssertionResult nearElements(const float* actual, const float* expected, int n,
                                               float tol, std::initializer_list<int> skip = {}) {
    for (int i = 0; i < n; ++i) {
        bool skipped = false;
        for (int s : skip) skipped = skipped || s == i;
        if (skipped) continue;
        if (!(std::fabs(actual[i] - expected[i]) <= tol)) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << actual[i] << " vs " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult near16(const matrix4x4& a, const matrix4x4& b, float tol,
                                         std::initializer_list<int> skip = {}) {
    return nearElements(a.m, b.m, 16, tol, skip);
}

}  // namespace mathtest
