/*
 * Combines a stored transform with a node's, on the left in the pre phase and on the right in the
 * post phase.
 */
#include "scene/Modifier.h"

#include "scene/Node.h"

Modifier::Modifier() : mTransform(Transform3D::neutral()) {}

Modifier::~Modifier() {
    if (mOwner != nullptr) mOwner->removeModifier(this);
}

void Modifier::setTransform(Transform3D transform, int mode) {
    if (mOwner != nullptr) mOwner->setWorldTransformDirty();
    mTransform = transform;
    // Bits add up over calls: mode 1 followed by mode 2 leaves both phases on.
    if (mode & kPre) mPre = true;
    if (mode & kPost) mPost = true;
}

bool Modifier::preModify(const Transform3D& input, Transform3D& output) {
    if (!mPre) return false;
    mTransform.multiply(input, output);
    return true;
}

bool Modifier::postModify(Transform3D& input, Transform3D& output) {
    if (!mPost) return false;
    input.multiply(mTransform, output);
    return true;
}
