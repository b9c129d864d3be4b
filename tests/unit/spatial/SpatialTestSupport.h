// Comparison helpers and case naming shared by the spatial tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "math/Vector.h"

// Prints vectors and compares them with or without a tolerance, returning assertion results that
// show both values on failure, and names table-driven tests.
inline std::ostream& operator<<(std::ostream& os, vector3 const& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline ::testing::AssertionResult vec3Near(vector3 const& actual, vector3 const& expected,
                                           float tolerance = 1e-5f) {
    // The tolerance applies to each component separately and is inclusive; a NaN fails every
    // comparison and so the check.
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual << " is not within " << tolerance << " of " << expected;
}

inline ::testing::AssertionResult vec3Equal(vector3 const& actual, vector3 const& expected) {
    if (actual.x == expected.x && actual.y == expected.y && actual.z == expected.z) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " != " << expected;
}

// Names the instances of a table after the case's `name` field.
struct CaseName {
    template <class Param>
    std::string operator()(::testing::TestParamInfo<Param> const& info) const {
        // GoogleTest requires these names to be unique within a table and limited to letters,
        // digits and underscores.
        return info.param.name;
    }
};
