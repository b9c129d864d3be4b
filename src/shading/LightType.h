// The kinds of light the shaders know. A light stores only these three values: anything else
// is refused when it is set (Light::setLightType).
#pragma once

#include <cstdint>

// The underlying type is fixed so that a value arriving from the managed side converts to the
// enum as it is and can be checked before it is stored.
enum LightType : int32_t {
    LIGHT_DIRECTIONAL = 0,
    LIGHT_POINT = 1,
    LIGHT_SPOT = 2,
};
