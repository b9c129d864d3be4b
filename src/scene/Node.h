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
// Every node also keeps a summary of which of its children hold work, so that a computation
// goes straight to them and never touches a clean child: marking a node dirty sets its bit in
// its parent, and so on up through the parent pointers until a parent that had a bit set. The
// first positions of the children array have a bit each, the last bit stands for all the
// positions beyond. Where the parent pointers and the children arrays disagree (a child moved
// to a second parent without leaving the first, or a pointer set with setParent), the parent
// that may have lost track is pinned: it and its ancestors visit their children on every
// computation, exactly as without the summary. An override of computeTransform that passes the
// call to its children itself (a camera does) leaves its summary set, so its parent keeps
// visiting it. The marks are not made at once: a dirtied node joins a list (one for the
// process; nodes are used on one thread) whose marks are made before the next read of a
// summary, all together, so that the cache misses of thousands of marks overlap instead of
// following one another; a node that dies while listed makes the list's marks first.
#pragma once

#include <jni.h>

#include <cstdint>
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
    bool needsVisit() const { return mDirty || mChildrenToVisit != 0 || mSubtreePinned; }
    // The node's own step of computeTransform: combined local, world, matrix and callback.
    void updateWorldTransform();
    // computeTransform on every child that needs it (every child when force).
    void computeChildren(bool force);

private:
    struct TransformCallback {
        JNIEnv* env;
        jobject object;  // global reference
        jmethodID method;
    };
    // Positions of the children array with a bit of their own in the summary; the bit at
    // kOverflowSlot stands for every position from there on.
    static constexpr unsigned kOverflowSlot = 15;

protected:
    // What a visit reads, first after the vtable pointer so that it takes one or two cache
    // lines of the node: the children, the flags, the summary and the callback.
    std::vector<Node*> mChildren;
    Node* mParent = nullptr;
    bool mVisible = true;
    bool mDirty : 1;
    // The summary cannot be trusted here (see the top of this file); never cleared.
    bool mSubtreePinned : 1;
    // Whether the node has any modifiers: read on every recomputation, so kept with the flags
    // instead of reaching for the side block that holds them.
    bool mHasModifiers : 1;

private:
    // The bit this node sets in its parent's summary: its position in the parent's array, or
    // kOverflowSlot for any position from there on and for a parent that does not list it.
    unsigned mSlot : 4;
    // The node is in the list of marks to make before the next computation (markDirty).
    bool mMarkPending : 1;
    // The children that may hold work: bit k for the child at position k (see kOverflowSlot).
    uint16_t mChildrenToVisit = 0;

protected:
    int mId = 0;

private:
    std::unique_ptr<TransformCallback> mTransformCallback;
    RenderManager* mRenderManager = nullptr;

protected:
    matrix4x4 mWorldMatrix;
    Transform3D mLocalTransform;
    Transform3D mCombinedLocalTransform;
    Transform3D mWorldTransform;

private:
    void releaseCallback(JNIEnv* env);
    void callTransformChanged();
    void markDirty();
    // Makes the marks deferred by markDirty, many at a time so that their misses overlap;
    // makeMarks before any read of a summary.
    static void makePendingMarks();
    static void makeMarks();
    // Sets this node's bit in its parent and up through the parent pointers.
    void markAncestors();
    // computeTransform on one child at position at; a child that still has work afterwards
    // (one whose override leaves its summary set) keeps its bit.
    void visitChild(Node* child, size_t at, bool force);
    // The bit of position at in the summary.
    static uint16_t slotBit(size_t at) {
        return static_cast<uint16_t>(1u << (at < kOverflowSlot ? at : kOverflowSlot));
    }
    // The slot of child in this node's array (kOverflowSlot when not among the first).
    unsigned slotOf(const Node* child) const;
    // Erases position at of the children array; the children behind it move down a position,
    // their bits and slots with them.
    void eraseChildAt(size_t at);
    void eraseChild(const Node* child);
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

    std::unique_ptr<Rare> mRare;

    // Bookkeeping of the hierarchy's edits, after everything a computation reads.
    // The nodes whose children arrays hold this one: nearly always one, kept in the node, so
    // that a tree costs no block per node for it; any further ones in the side block.
    Node* mListedBy = nullptr;
    // The nodes whose parent pointer names this one, as a list through those nodes; touched
    // when a parent pointer changes or a node dies, never by a computation.
    Node* mFirstReferrer = nullptr;
    Node* mPreviousReferrer = nullptr;
    Node* mNextReferrer = nullptr;
};
