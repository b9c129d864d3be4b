// A post-modifier that strips the rotation from its node's world transform: the node keeps
// its world position and scale but stays aligned with the world axes, whatever its ancestors'
// rotations. A root node is left as it is.
#pragma once

#include "scene/Modifier.h"

class ForwardFacingModifier : public Modifier {
public:
    ForwardFacingModifier();
    ~ForwardFacingModifier() override;
    // Ignores the phase flags and the modifier's own transform.
    bool postModify(Transform3D& input, Transform3D& output) override;
};
