// A node of the scene graph: local transform as the managed side sets it, the combined local
// transform after pre-modifiers, the world transform (decomposed and as the matrix handed to
// GL) and an optional callback into the managed peer whenever the world matrix is set.
//
// A node owns nothing it points at: children, parent and modifiers are plain references that
// the managed side keeps alive. Destroying a node detaches it from its parent, orphans its
// children and unhooks its modifiers; none of them is deleted. A child is to have one parent
// at a time, but addChild() does not take it out of a previous parent's array: a node keeps
// the list of every parent whose array holds it, and its destruction leaves all of them, so
// no array keeps a freed child. Every node also knows the nodes whose parent pointer names it
// (an intrusive list, relinked only when a pointer changes), so a destroyed parent clears the
// pointer of a node that named it with setParent() alone as well.
//
// Every node also keeps a summary of its subtree, so that a computation skips a clean subtree
// without walking it: marking a node dirty flags its ancestors (through the parent pointers)
// as holding work below. Where the parent pointers and the children arrays disagree (a child
// moved to a second parent without leaving the first, or a pointer set with setParent), the
// parent that may have lost track is pinned: it and its ancestors visit their children on every
// computation, exactly as without the summary.
#pragma once

#include <jni.h>

#include <memory>
#include <vector>

#include "math/Matrix4x4.h"
#include "math/Transform3D.h"

class Modifier;
class RenderManager;

class Node {
public:
    Node();

    // Virtual slots, in this order.
    virtual void handlePreModifiers(Transform3D& transform);
    virtual void handlePostModifiers(Transform3D& transform);
    virtual ~Node();
    // Stores the matrix and fires the transform callback.
    virtual void setWorldTransform(const matrix4x4& world);
    // Records the render manager; going live marks the node dirty. Does not recurse.
    virtual void setLive(bool live, RenderManager* renderManager);
    // Recomputes the dirty part of this subtree (everything when force), parents first.
    virtual void computeTransform(bool force);
    virtual bool isShape() const { return false; }
    virtual const char* getName() const { return nullptr; }

    // Hierarchy.
    void addChild(Node* child);
    void removeChild(Node* child);
    void removeAllChildren();
    void setParent(Node* parent);
    Node* getParent() const { return mParent; }
    const std::vector<Node*>& getChildren() const { return mChildren; }

    // Modifiers, run in attachment order.
    void addModifier(Modifier* modifier);
    void removeModifier(Modifier* modifier);
    const std::vector<Modifier*>& getModifiers() const;

    // Transforms.
    void setLocalTransform(const Transform3D& local);
    void setWorldTransformDirty() { markDirty(); }
    bool isDirty() const { return mDirty; }
    matrix4x4* getWorldTransform() { return &mWorldMatrix; }
    Transform3D* getLocalTransform() { return &mLocalTransform; }
    Transform3D* getCombindedLocalTransform() { return &mCombinedLocalTransform; }
    Transform3D* getWorldTF3D() { return &mWorldTransform; }

    // Callback into the managed peer. Replaces any registration; all three non-null registers
    // a new one (a global reference to the object is taken), anything else leaves none.
    void setTransformChangedCallback(JNIEnv* env, jobject object, jmethodID method);
    void notifyTransformChanged() {
        if (mTransformCallback != nullptr) callTransformChanged();
    }

    // Plain attributes.
    void setId(int id) { mId = id; }
    int getId() const { return mId; }
    void setVisible(bool visible) { mVisible = visible; }
    bool isVisible() const { return mVisible; }
    RenderManager* getRenderManager() const { return mRenderManager; }

protected:
    // A computation that does not force this node has work here or below.
    bool needsVisit() const { return mDirty || mSubtreeDirty || mSubtreePinned; }
    // The node's own step of computeTransform: combined local, world, matrix and callback.
    void updateWorldTransform();
    // computeTransform on every child that needs it (every child when force).
    void computeChildren(bool force);

    matrix4x4 mWorldMatrix;
    Transform3D mLocalTransform;
    Transform3D mCombinedLocalTransform;
    Transform3D mWorldTransform;
    std::vector<Node*> mChildren;
    Node* mParent = nullptr;
    bool mDirty = true;
    bool mVisible = true;
    // One bit each, so that the id fits in the same eight bytes as the flags.
    // Some node below, reached through the children arrays, may be dirty.
    bool mSubtreeDirty : 1;
    // The summary cannot be trusted here (see the top of this file); never cleared.
    bool mSubtreePinned : 1;
    // Whether the node has any modifiers: read on every recomputation, so kept on the line the
    // flags share instead of reaching for the side block that holds them.
    bool mHasModifiers : 1;
    int mId = 0;

private:
    struct TransformCallback {
        JNIEnv* env;
        jobject object;  // global reference
        jmethodID method;
    };
    void releaseCallback(JNIEnv* env);
    void callTransformChanged();
    void markDirty();
    // Flags the ancestors, through the parent pointers, as holding work below.
    void markAncestors();
    // Pins this node and its ancestors.
    void pinWithAncestors();
    // Before the node's parent pointer changes away from a parent other than except: that
    // parent's array may still hold the node without being told of its changes any more.
    void pinFormerParent(const Node* except);

    // Sets the parent pointer, moving the node from the old parent's list of referrers to the
    // new one's; every write of mParent goes through here.
    void pointAt(Node* parent);
    void addListing(Node* parent);
    void removeListing(Node* parent);

    // What few nodes have: modifiers, and parents beyond the first whose arrays list the node.
    // Kept in a block of its own that exists only while it holds something, so that a plain
    // tree pays one pointer per node for it.
    struct Rare {
        std::vector<Modifier*> modifiers;
        // Parents whose children arrays hold this node, besides mListedBy.
        std::vector<Node*> alsoListedBy;
    };
    Rare& rare();
    // Frees the side block once it holds nothing.
    void releaseRareIfEmpty();

    std::unique_ptr<TransformCallback> mTransformCallback;
    RenderManager* mRenderManager = nullptr;
    std::unique_ptr<Rare> mRare;

    // Bookkeeping of the hierarchy's edits, after everything a computation reads: the callback
    // pointer above must stay on the cache line of the flags, which every recomputation reads.
    // The nodes whose children arrays hold this one: nearly always one, kept in the node, so
    // that a tree costs no block per node for it; any further ones in the side block.
    Node* mListedBy = nullptr;
    // The nodes whose parent pointer names this one, as a list through those nodes; touched
    // when a parent pointer changes or a node dies, never by a computation.
    Node* mFirstReferrer = nullptr;
    Node* mPreviousReferrer = nullptr;
    Node* mNextReferrer = nullptr;
};
