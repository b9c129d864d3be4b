/*
 * Resets the rotation of a world transform in the post phase, which the constructor switches on.
 */
#include "scene/ForwardFacingModifier.h"

#include "math/TransformFlags.h"
#include "scene/Node.h"

ForwardFacingModifier::ForwardFacingModifier() {
    mPost = true;
}

ForwardFacingModifier::~ForwardFacingModifier() = default;

bool ForwardFacingModifier::postModify(Transform3D&, Transform3D& output) {
    if (mOwner == nullptr || mOwner->getParent() == nullptr) return false;
    static const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) output.rotation[i] = kIdentity[i];
    // Computed after the reset, so that the flags no longer announce a rotation.
    output.flags = scaleAndTranslationFlags(output);
    return true;
}
