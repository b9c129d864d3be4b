#include "scene/Node.h"

#include <algorithm>

#include "scene/Modifier.h"

// A tree of nodes is bound by memory: a node must not grow past what it costs now.
static_assert(sizeof(void*) != 8 || sizeof(Node) <= 360, "Node grew");

namespace {

// The nodes dirtied since the last computation whose marks are not made yet (Node::markDirty).
constexpr unsigned kPendingCapacity = 4096;
Node* sPendingMarks[kPendingCapacity];
unsigned sPendingCount = 0;

}  // namespace

Node::Node()
    : mDirty(true),
      mSubtreePinned(false),
      mHasModifiers(false),
      mSlot(kOverflowSlot),
      mMarkPending(false),
      mWorldMatrix(matrix4x4::Identity()),
      mLocalTransform(Transform3D::neutral()),
      mCombinedLocalTransform(Transform3D::neutral()),
      mWorldTransform(Transform3D::neutral()) {}

Node::~Node() {
    // The list must not keep a freed node.
    if (mMarkPending) makePendingMarks();
    // Every array that holds the node, not only the recorded parent's: a child added to a
    // second parent without leaving the first is listed by both.
    if (mListedBy != nullptr) mListedBy->eraseChild(this);
    if (mRare != nullptr) {
        for (Node* parent : mRare->alsoListedBy) parent->eraseChild(this);
    }
    for (Node* child : mChildren) {
        child->removeListing(this);
        child->pinFormerParent(this);
        child->pointAt(nullptr);
    }
    // Nodes that name this one as parent without being in its array (setParent alone): their
    // pointer would dangle, and the next mark or computation would follow it.
    while (mFirstReferrer != nullptr) mFirstReferrer->pointAt(nullptr);
    pointAt(nullptr);
    if (mRare != nullptr) {
        for (Modifier* modifier : mRare->modifiers) modifier->setOwner(nullptr);
    }
    // Without this the global reference to the peer would outlive the node forever.
    releaseCallback(nullptr);
}

void Node::handlePreModifiers(Transform3D& transform) {
    if (!mHasModifiers) return;
    Transform3D current = transform;
    for (Modifier* modifier : mRare->modifiers) {
        if (modifier->preModify(current, transform)) current = transform;
    }
}

void Node::handlePostModifiers(Transform3D& transform) {
    if (!mHasModifiers) return;
    Transform3D current = transform;
    for (Modifier* modifier : mRare->modifiers) {
        if (modifier->postModify(current, transform)) current = transform;
    }
}

void Node::setWorldTransform(const matrix4x4& world) {
    // computeTransform hands over the node's own matrix, already written.
    if (&world != &mWorldMatrix) mWorldMatrix = world;
    notifyTransformChanged();
}

void Node::setLive(bool live, RenderManager* renderManager) {
    mRenderManager = renderManager;
    if (live) markDirty();
}

void Node::computeTransform(bool force) {
    const bool recompute = mDirty || force;
    if (!recompute) {
        makeMarks();
        // Reached by a parent that does not check (a camera passes the call to every child).
        if (mChildrenToVisit == 0 && !mSubtreePinned) return;
    }
    if (recompute) updateWorldTransform();
    computeChildren(recompute);
    mDirty = false;
}

void Node::updateWorldTransform() {
    mCombinedLocalTransform = mLocalTransform;
    handlePreModifiers(mCombinedLocalTransform);
    // The parent's stored world transform is used as it is: computing a subtree directly
    // relies on its ancestors having been computed before.
    if (mParent == nullptr) {
        mWorldTransform = mCombinedLocalTransform;
    } else if (mParent != this) {
        Transform3D::compose(mParent->mWorldTransform, mCombinedLocalTransform, mWorldTransform);
    } else {
        mWorldTransform.multiply(mCombinedLocalTransform, mWorldTransform);
    }
    handlePostModifiers(mWorldTransform);
    mWorldTransform.toMatrix4x4(mWorldMatrix);
    setWorldTransform(mWorldMatrix);
}

inline void Node::makeMarks() {
    if (sPendingCount != 0) makePendingMarks();
}

inline void Node::visitChild(Node* child, size_t at, bool force) {
    child->computeTransform(force);
    // Only work left below keeps the bit: Node::computeTransform clears the child's own flag,
    // and a pinned child has this node pinned too.
    makeMarks();
    if (child->mChildrenToVisit != 0) mChildrenToVisit |= slotBit(at);
}

void Node::computeChildren(bool force) {
    if (force) {
        // No bit is read, so the marks of callbacks can wait, and none is cleared: a bit of a
        // child that has no work any more only costs the next computation a look, and one of
        // a child whose override leaves its summary set (a camera) must stay.
        for (Node* child : mChildren) child->computeTransform(true);
        return;
    }
    // The marks are made on the way in (computeTransform) and after every child
    // (visitChild): a node that a callback dirtied further on is found in this pass.
    // The tree is bound by memory latency: the children about to be visited are asked for
    // together instead of one after the other.
    for (unsigned pending = mChildrenToVisit & ((1u << kOverflowSlot) - 1u); pending != 0;
         pending &= pending - 1u) {
        const unsigned slot = static_cast<unsigned>(__builtin_ctz(pending));
        if (slot < mChildren.size()) __builtin_prefetch(mChildren[slot]);
    }
    if (mSubtreePinned) {
        mChildrenToVisit = 0;
        for (size_t at = 0; at < mChildren.size(); ++at) {
            if (mChildren[at]->needsVisit()) visitChild(mChildren[at], at, false);
        }
        return;
    }
    // Only the children the summary names, in array order. Each bit is cleared before its
    // child runs: a callback that dirties a node during the pass sets the bits again, and a
    // bit set further on is still reached in this pass.
    for (unsigned slot = 0; slot < kOverflowSlot; ++slot) {
        const unsigned pending = mChildrenToVisit & (~0u << slot);
        if (pending == 0) return;
        slot = static_cast<unsigned>(__builtin_ctz(pending));
        if (slot == kOverflowSlot) break;
        mChildrenToVisit &= static_cast<uint16_t>(~(1u << slot));
        if (slot < mChildren.size() && mChildren[slot]->needsVisit()) {
            visitChild(mChildren[slot], slot, false);
        }
    }
    if ((mChildrenToVisit & slotBit(kOverflowSlot)) == 0) return;
    mChildrenToVisit &= static_cast<uint16_t>(~slotBit(kOverflowSlot));
    for (size_t at = kOverflowSlot; at < mChildren.size(); ++at) {
        if (mChildren[at]->needsVisit()) visitChild(mChildren[at], at, false);
    }
}

void Node::markDirty() {
    mDirty = true;
    if (mMarkPending) return;
    if (sPendingCount == kPendingCapacity) makePendingMarks();
    mMarkPending = true;
    sPendingMarks[sPendingCount++] = this;
}

void Node::makePendingMarks() {
    // Each mark follows parent pointers from a node written a moment ago; the parents are
    // asked for some entries ahead, so that their misses overlap.
    constexpr unsigned kAhead = 16;
    const unsigned count = sPendingCount;
    for (unsigned i = 0; i < count && i < kAhead; ++i) {
        __builtin_prefetch(sPendingMarks[i]->mParent, 1);
    }
    for (unsigned i = 0; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(sPendingMarks[i + kAhead]->mParent, 1);
        Node* node = sPendingMarks[i];
        node->mMarkPending = false;
        node->markAncestors();
        // The computation that follows reads the node's own array too.
        if (!node->mChildren.empty()) __builtin_prefetch(node->mChildren.data());
    }
    sPendingCount = 0;
}

void Node::markAncestors() {
    // A parent that had a bit set already has its own bit set, or is being computed by a
    // parent that gives it its bit again when it returns (visitChild).
    for (Node* node = this; node->mParent != nullptr; node = node->mParent) {
        Node* parent = node->mParent;
        const uint16_t before = parent->mChildrenToVisit;
        parent->mChildrenToVisit = static_cast<uint16_t>(before | (1u << node->mSlot));
        // The computation reads the array entry that names the node.
        if (node->mSlot < parent->mChildren.size()) {
            __builtin_prefetch(parent->mChildren.data() + node->mSlot);
        }
        if (before != 0) return;
    }
}

unsigned Node::slotOf(const Node* child) const {
    const size_t exact = std::min<size_t>(mChildren.size(), kOverflowSlot);
    for (size_t at = 0; at < exact; ++at) {
        if (mChildren[at] == child) return static_cast<unsigned>(at);
    }
    return kOverflowSlot;
}

void Node::eraseChildAt(size_t at) {
    mChildren.erase(mChildren.begin() + static_cast<std::ptrdiff_t>(at));
    if (at >= kOverflowSlot) return;
    // The bits behind the position move down one; the overflow bit also stands for the child
    // that moves down from the first overflow position, and stays.
    const unsigned before = (1u << at) - 1u;
    const unsigned overflow = mChildrenToVisit & slotBit(kOverflowSlot);
    mChildrenToVisit = static_cast<uint16_t>((mChildrenToVisit & before) |
                                             ((mChildrenToVisit >> 1) & ~before) | overflow);
    const size_t exact = std::min<size_t>(mChildren.size(), kOverflowSlot);
    for (size_t moved = at; moved < exact; ++moved) {
        // A child that names another parent sets its bit there; this parent is pinned.
        if (mChildren[moved]->mParent == this)
            mChildren[moved]->mSlot = static_cast<unsigned>(moved);
    }
}

void Node::eraseChild(const Node* child) {
    auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (found != mChildren.end()) eraseChildAt(static_cast<size_t>(found - mChildren.begin()));
}

void Node::pinWithAncestors() {
    for (Node* p = this; p != nullptr && !p->mSubtreePinned; p = p->mParent) {
        p->mSubtreePinned = true;
    }
}

void Node::pinFormerParent(const Node* except) {
    if (mParent != nullptr && mParent != except) mParent->pinWithAncestors();
}

void Node::pointAt(Node* parent) {
    if (mParent != nullptr) {
        if (mPreviousReferrer != nullptr) {
            mPreviousReferrer->mNextReferrer = mNextReferrer;
        } else {
            mParent->mFirstReferrer = mNextReferrer;
        }
        if (mNextReferrer != nullptr) mNextReferrer->mPreviousReferrer = mPreviousReferrer;
    }
    mParent = parent;
    mPreviousReferrer = nullptr;
    mNextReferrer = nullptr;
    if (parent != nullptr) {
        mNextReferrer = parent->mFirstReferrer;
        if (mNextReferrer != nullptr) mNextReferrer->mPreviousReferrer = this;
        parent->mFirstReferrer = this;
    }
}

Node::Rare& Node::rare() {
    if (mRare == nullptr) mRare = std::make_unique<Rare>();
    return *mRare;
}

void Node::releaseRareIfEmpty() {
    if (mRare != nullptr && mRare->modifiers.empty() && mRare->alsoListedBy.empty()) {
        mRare.reset();
    }
}

void Node::addListing(Node* parent) {
    if (mListedBy == nullptr) {
        mListedBy = parent;
    } else {
        rare().alsoListedBy.push_back(parent);
    }
}

void Node::removeListing(Node* parent) {
    if (mRare == nullptr || mRare->alsoListedBy.empty()) {
        if (mListedBy == parent) mListedBy = nullptr;
        return;
    }
    std::vector<Node*>& others = mRare->alsoListedBy;
    if (mListedBy != parent) {
        auto found = std::find(others.begin(), others.end(), parent);
        if (found != others.end()) others.erase(found);
    } else {
        mListedBy = others.front();
        others.erase(others.begin());
    }
    releaseRareIfEmpty();
}

void Node::setParent(Node* parent) {
    pinFormerParent(parent);
    pointAt(parent);
    mSlot = parent != nullptr ? parent->slotOf(this) : kOverflowSlot;
    if (mSubtreePinned && parent != nullptr) parent->pinWithAncestors();
    if (needsVisit()) markAncestors();
}

void Node::addChild(Node* child) {
    if (std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end()) return;
    mChildren.push_back(child);
    child->addListing(this);
    child->setParent(this);
}

void Node::removeChild(Node* child) {
    auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (found == mChildren.end()) return;
    eraseChildAt(static_cast<size_t>(found - mChildren.begin()));
    child->removeListing(this);
    child->pinFormerParent(this);
    child->pointAt(nullptr);
}

void Node::removeAllChildren() {
    while (!mChildren.empty()) {
        mChildren.back()->removeListing(this);
        mChildren.back()->pinFormerParent(this);
        mChildren.back()->pointAt(nullptr);
        mChildren.pop_back();
    }
    mChildrenToVisit = 0;
}

const std::vector<Modifier*>& Node::getModifiers() const {
    static const std::vector<Modifier*> kNone;
    return mRare != nullptr ? mRare->modifiers : kNone;
}

void Node::addModifier(Modifier* modifier) {
    std::vector<Modifier*>& modifiers = rare().modifiers;
    if (std::find(modifiers.begin(), modifiers.end(), modifier) != modifiers.end()) return;
    modifiers.push_back(modifier);
    mHasModifiers = true;
    modifier->setOwner(this);
}

void Node::removeModifier(Modifier* modifier) {
    if (mRare == nullptr) return;
    std::vector<Modifier*>& modifiers = mRare->modifiers;
    auto found = std::find(modifiers.begin(), modifiers.end(), modifier);
    if (found == modifiers.end()) return;
    modifiers.erase(found);
    mHasModifiers = !modifiers.empty();
    modifier->setOwner(nullptr);
    releaseRareIfEmpty();
}

void Node::setLocalTransform(const Transform3D& local) {
    mLocalTransform = local;
    markDirty();
}

void Node::setTransformChangedCallback(JNIEnv* env, jobject object, jmethodID method) {
    releaseCallback(env);
    if (env != nullptr && object != nullptr && method != nullptr) {
        mTransformCallback.reset(new TransformCallback{env, env->NewGlobalRef(object), method});
    }
}

void Node::releaseCallback(JNIEnv* env) {
    if (mTransformCallback == nullptr) return;
    // Without an env of the caller's, the registering one serves: everything runs on the GL
    // thread.
    if (env == nullptr) env = mTransformCallback->env;
    env->DeleteGlobalRef(mTransformCallback->object);
    mTransformCallback.reset();
}

void Node::callTransformChanged() {
    mTransformCallback->env->CallVoidMethod(mTransformCallback->object, mTransformCallback->method);
}
