// The ten state slots of one pass of a shape, in the order the render manager applies them.
#pragma once

enum StateName {
    TEXTURE_UNIT0 = 0,
    TEXTURE_UNIT1 = 1,
    TEXTURE_UNIT2 = 2,
    TEXTURE_UNIT3 = 3,
    UNUSED_SLOT4 = 4,
    UNUSED_SLOT5 = 5,
    SHADER = 6,
    LIGHTS = 7,
    MATERIAL = 8,
    RENDER_STATE = 9,
    STATE_COUNT = 10,
};
