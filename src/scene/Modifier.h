// An extra transform a node applies while its world transform is computed: to the local
// transform before the parent's world is applied (pre phase) or to the resulting world
// transform (post phase). A modifier records one owner node and does not own it; destroying
// the modifier detaches it from that node.
#pragma once

#include "math/Transform3D.h"

class Node;

class Modifier {
public:
    // Mode bits of setTransform: they only switch phases on.
    static constexpr int kPre = 1;
    static constexpr int kPost = 2;

    Modifier();

    // Virtual slots, in this order.
    virtual ~Modifier();
    // Marks the owner dirty, stores the transform and switches on the phases named by mode.
    virtual void setTransform(Transform3D transform, int mode);
    // output = transform o input when the pre phase is on; false (output untouched) otherwise.
    virtual bool preModify(const Transform3D& input, Transform3D& output);
    // output = input o transform when the post phase is on; false otherwise.
    virtual bool postModify(Transform3D& input, Transform3D& output);

    Node* getOwner() const { return mOwner; }
    // Called by Node::addModifier and removeModifier only.
    void setOwner(Node* owner) { mOwner = owner; }
    bool isPre() const { return mPre; }
    bool isPost() const { return mPost; }

protected:
    Node* mOwner = nullptr;
    Transform3D mTransform;
    bool mPre = false;
    bool mPost = false;
};
