// The model-file side of a scene wrapper node (PodShape, PodGroup, PodCamera, PodLight): which
// node of the PodModel it stands for, its parent there, and the node's animated local transform,
// which it hands to the renderer node as a pre-modifier so that the ordinary transform
// computation carries the animation into world space.
//
// The PodNode owns its modifier; the model belongs to the PodScene, which outlives every
// wrapper. The owning renderer node is the derived object itself: the modifier is attached to
// it by the derived constructor and detaches itself when the PodNode part is destroyed.
#pragma once

#include <memory>

#include "math/Transform3D.h"
#include "scene/Modifier.h"

class PodModel;
struct PodNodeData;

class PodNode {
public:
    // index must be a node of the model.
    PodNode(PodModel* model, int index);

    // Virtual slots, in this order.
    virtual ~PodNode();
    // Null when the file gives no name.
    virtual const char* getNodeName() const;
    virtual int getPodId() const { return mPodId; }
    virtual void setParentId(int parentId) { mParentId = parentId; }
    virtual int getParentId() const { return mParentId; }
    // False without frames, else whether the node itself has animation keys.
    virtual bool hasAnimation();
    // Evaluates the transform at the model's current frame.
    virtual void updateTransform();
    // The node's local transform at frame (a negative frame: the model's current frame).
    virtual void getTransform3D(Transform3D& t, float frame);
    // Evaluates the transform at frame and hands it to the modifier (pre phase).
    virtual void setFrame(float frame);
    virtual int getNumFrames() const;

    Modifier* getModifier() const { return mModifier.get(); }
    // As last evaluated.
    const Transform3D& getTransform() const { return mTransform; }
    const PodNodeData* getNodeData() const { return mNode; }
    PodModel* getModel() const { return mModel; }

protected:
    // Evaluates at the current frame and hands the result to the modifier; what updateTransform
    // does for the wrappers that carry their animation in the modifier.
    void applyCurrentTransform();

    PodModel* mModel;
    const PodNodeData* mNode;
    int mPodId;
    std::unique_ptr<Modifier> mModifier;
    int mParentId;
    Transform3D mTransform;
};
