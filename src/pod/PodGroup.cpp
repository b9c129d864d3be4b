#include "pod/PodGroup.h"

#include "bridge/Log.h"
#include "pod/PodShape.h"
#include "scene/WalkStack.h"

namespace {

// A group whose children are still to be set.
struct GroupStep {
    PodGroup* group;
    size_t next;
};

}  // namespace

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
    // Groups nest as deep as the hierarchy the managed side built: a stack of the thread's own,
    // kept between calls, instead of the machine stack. Each group is set before its children,
    // which are set in array order.
    static thread_local WalkStack<GroupStep> tSteps;
    const size_t base = tSteps.size();
    PodNode::setFrame(frame);
    if (!tSteps.push(GroupStep{this, 0})) {
        loge_impl("POD", "setFrame: no memory to go below group %d", getPodId());
        return;
    }
    while (tSteps.size() > base) {
        GroupStep& step = tSteps.top();
        const std::vector<Node*>& children = step.group->getChildren();
        if (step.next == children.size()) {
            tSteps.pop();
            continue;
        }
        Node* child = children[step.next++];
        // Any node may be hung below a group, so the kind is asked, not assumed.
        if (PodShape* shape = dynamic_cast<PodShape*>(child)) {
            shape->setFrame(frame);
        } else if (PodGroup* group = dynamic_cast<PodGroup*>(child)) {
            group->PodNode::setFrame(frame);
            if (!tSteps.push(GroupStep{group, 0})) {
                loge_impl("POD", "setFrame: no memory to go below group %d", group->getPodId());
            }
        }
    }
}
