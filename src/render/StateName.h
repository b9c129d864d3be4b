// The ten state slots of one pass of a shape, in the order the render manager applies them.
// The numbers are fixed where native code looks a state up; what goes into slots 4 and 5 is
// the managed side's choice (they are applied and withdrawn like the others).
#pragma once

enum StateName {
    STATE_TEXTURE0 = 0,
    STATE_TEXTURE1 = 1,
    STATE_TEXTURE2 = 2,
    STATE_TEXTURE3 = 3,
    STATE_SLOT4 = 4,
    STATE_SLOT5 = 5,
    STATE_SHADER = 6,
    STATE_LIGHTS = 7,
    STATE_MATERIAL = 8,
    STATE_RENDER = 9,
};

constexpr int STATE_COUNT = 10;
constexpr int PASS_COUNT = 8;
