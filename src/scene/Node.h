// A node of the scene graph: local transform as the managed side sets it, the combined local
// transform after pre-modifiers, the world transform (decomposed and as the matrix handed to
// GL) and an optional callback into the managed peer whenever the world matrix is set.
//
// Ownership. A node owns nothing it points at: children, parent and modifiers are plain
// references that the managed side keeps alive. Destroying a node detaches it from its parent,
// orphans its children and unhooks its modifiers; none of them is deleted. A child is to have
// one parent at a time, but addChild() does not take it out of a previous parent's array: a
// node keeps the list of every parent whose array holds it, and its destruction leaves all of
// them, so no array keeps a freed child. Every node also knows the nodes whose parent pointer
// names it (an intrusive list, relinked only when a pointer changes), so a destroyed parent
// clears the pointer of a node that named it with setParent() alone as well. addChild()
// refuses a child that is the node itself or lies above it in the children arrays (through
// any parent that lists a node), so the arrays never form a loop and every walk of them ends;
// a loop of parent pointers made with setParent() alone is left as it is, since no walk
// follows the pointers down.
//
// The computation. computeTransform() owns the rule (recompute when dirty or forced, then the
// children, parents first and in array order, then clear the flag) and walks the subtree with
// an explicit stack of its own, so the depth of a tree is bounded by memory, not by the
// machine stack. What a camera or a model-file node does differently lies in two hooks:
// updateWorldTransform() composes the node's own world transform, and childrenComputed() runs
// once the subtree below a recomputed node is done, when updateWorldTransform() asks for it.
// An override of computeTransform() itself runs only where a call starts; the walk reaches the
// nodes below through the hooks.
//
// The summary. Every node keeps a summary of which of its children hold work, so that a
// computation goes straight to them and never touches a clean child: marking a node dirty
// sets its bit in its parent, and so on up through the parent pointers until a parent that had
// a bit set. The first positions of the children array have a bit each, the last bit stands
// for all the positions beyond. Where the parent pointers and the children arrays disagree (a
// child moved to a second parent without leaving the first, or a pointer set with setParent),
// the parent that may have lost track is pinned: it and its ancestors visit their children on
// every computation, exactly as without the summary.
//
// Pending marks. The marks are not made at once: a dirtied node joins a list of the thread that
// dirtied it, whose marks are made before that thread's next read of a summary, all together,
// so that the cache misses of thousands of marks overlap instead of following one another. The
// list is also made when a node in it dies on that thread, and when the thread exits, so that
// nothing stays pending with a thread that is gone.
//
// Threads. A node is used by one thread at a time, and the nodes of one tree by the same
// thread. Disjoint trees may be used by different threads at once. A tree that moves to
// another thread is computed (computeTransform) by the thread that changed it last, or that
// thread exits, before the other takes it: a GL view computes its scene every frame, so a view
// whose GL thread is replaced meets this. A node may still be destroyed on another thread (a
// cleaner's): the list that holds its mark forgets it, under a lock that only such a destroy
// and a thread's first and last use of nodes take. With NR_ASSERTS that destroy logs one line.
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

    // Hierarchy. addChild refuses (false, one log line, nothing changed) a child that is this
    // node or lies above it; a child already in the array stays where it is (true).
    bool addChild(Node* child);
    // Whether child is this node or lies above it in the children arrays (through whichever
    // parents list a node; a pointer set with setParent alone is no way up): the smaller of
    // this node's depth and the size of child's subtree.
    bool closesLoop(const Node* child) const;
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
    // The node's own step of a recomputation: combined local, world, matrix and callback.
    // Returns whether childrenComputed() is to run once the node's subtree is computed.
    virtual bool updateWorldTransform();
    virtual void childrenComputed() {}

private:
    struct TransformCallback {
        JNIEnv* env;
        jobject object;  // global reference
        jmethodID method;
    };
    // Positions of the children array with a bit of their own in the summary; the bit at
    // kOverflowSlot stands for every position from there on. mSlot holds any slot and the
    // summary a bit for each (static_asserts in Node.cpp).
    static constexpr unsigned kOverflowSlot = 15;
    static constexpr unsigned kSlotBits = 4;
    // Every slot is at most kOverflowSlot, which fits (Node.cpp); the mask only says so to the
    // compiler's conversion check where a slot is stored.
    static constexpr unsigned kSlotMask = (1u << kSlotBits) - 1u;
    using ChildMask = uint16_t;
    // One node of a computation in progress, and what a thread keeps for computations and
    // marks (Node.cpp).
    struct Visit;
    struct PerThread;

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
    unsigned mSlot : kSlotBits;
    // The node is in the list of marks to make before the next computation (markDirty).
    bool mMarkPending : 1;
    // The children that may hold work: bit k for the child at position k (see kOverflowSlot).
    ChildMask mChildrenToVisit = 0;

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
    // The calling thread's lists; null only when memory for them ran out.
    static PerThread* perThread();
    // Makes the marks deferred by markDirty, many at a time so that their misses overlap;
    // makeMarks before any read of a summary.
    static void makePendingMarks(PerThread& thread);
    static void makeMarks(PerThread& thread);
    // Sets this node's bit in its parent and up through the parent pointers.
    void markAncestors();
    // The walk of computeTransform. visit recomputes node when it is dirty or forced and
    // finishes it there when it has no children, or leaves a visit on the stack for walk; slot
    // is the bit node gives back to the parent when work stays below it, kNoSlot for a forced
    // visit or the start. finish is the end of a node: its flag, childrenComputed and the bit.
    // Returns whether it left a visit.
    static bool visit(PerThread& thread, Node* node, bool force, unsigned slot);
    static void walk(PerThread& thread, size_t base);
    // The children of the visit at position at of the stack, until one leaves a visit of its
    // own (true) or none is left (false): every one (forcedChildren) or the ones with work.
    static bool forcedChildren(PerThread& thread, size_t at);
    static bool namedChildren(PerThread& thread, size_t at);
    static void finish(PerThread& thread, Node* node, unsigned slot, bool due);
    static void cannotGoDeeper(PerThread& thread, Node* node);
    // The next child that needs computing of a visit that is not forced, or null; the visit's
    // next position is the one after it.
    static Node* nextChild(Visit& visit);
    // Forgets this node in the thread's computations in progress (it dies in a callback).
    void leaveWalks(PerThread& thread) const;
    // The bit of position at in the summary.
    static ChildMask slotBit(size_t at) {
        return static_cast<ChildMask>(1u << (at < kOverflowSlot ? at : kOverflowSlot));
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
