#include "pod/PodGroup.h"

#include "pod/PodShape.h"

PodGroup::PodGroup(PodModel* model, int index) : PodNode(model, index) {
    addModifier(mModifier.get());
    applyCurrentTransform();
    setWorldTransformDirty();
}

PodGroup::~PodGroup() = default;

void PodGroup::updateTransform() {
    applyCurrentTransform();
    setWorldTransformDirty();
}

void PodGroup::setFrame(float frame) {
    PodNode::setFrame(frame);
    for (Node* child : getChildren()) {
        // Any node may be hung below a group, so the kind is asked, not assumed.
        if (PodShape* shape = dynamic_cast<PodShape*>(child)) {
            shape->setFrame(frame);
        } else if (PodGroup* group = dynamic_cast<PodGroup*>(child)) {
            group->setFrame(frame);
        }
    }
}
