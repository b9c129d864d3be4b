// A node of a PodModel that is the parent of other nodes, as a plain renderer node carrying the
// node's animated transform; the managed side hangs the wrappers whose parent id is this node
// index below it.
#pragma once

#include "pod/PodNode.h"
#include "scene/Node.h"

class PodGroup : public Node, public PodNode {
public:
    PodGroup(PodModel* model, int index);
    ~PodGroup() override;

    const char* getName() const override { return getNodeName(); }

    // Evaluates at the current frame, hands the result to the modifier, marks the group dirty.
    void updateTransform() override;
    // Its own transform at frame, then setFrame on every child that is a POD shape or a POD
    // group; other children (nodes the managed side added) are skipped.
    void setFrame(float frame) override;
};
