#include "scene/Node.h"

#include <algorithm>

#include "scene/Modifier.h"

Node::Node()
    : mWorldMatrix(matrix4x4::Identity()),
      mLocalTransform(Transform3D::neutral()),
      mCombinedLocalTransform(Transform3D::neutral()),
      mWorldTransform(Transform3D::neutral()),
      mSubtreeDirty(false),
      mSubtreePinned(false),
      mHasModifiers(false) {}

namespace {

void eraseFirst(std::vector<Node*>& nodes, Node* node) {
    auto found = std::find(nodes.begin(), nodes.end(), node);
    if (found != nodes.end()) nodes.erase(found);
}

}  // namespace

Node::~Node() {
    // Every array that holds the node, not only the recorded parent's: a child added to a
    // second parent without leaving the first is listed by both.
    if (mListedBy != nullptr) eraseFirst(mListedBy->mChildren, this);
    if (mRare != nullptr) {
        for (Node* parent : mRare->alsoListedBy) eraseFirst(parent->mChildren, this);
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
    // Reached by a parent that does not check (a camera passes the call to every child).
    if (!recompute && !mSubtreeDirty && !mSubtreePinned) return;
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

void Node::computeChildren(bool force) {
    // Cleared before the children run: a callback that dirties a node during the pass flags
    // the ancestors again, so that the next computation still finds it.
    mSubtreeDirty = false;
    for (Node* child : mChildren) {
        if (force || child->needsVisit()) child->computeTransform(force);
    }
}

void Node::markDirty() {
    mDirty = true;
    markAncestors();
}

void Node::markAncestors() {
    // An ancestor already flagged has its own ancestors flagged, or is being computed and
    // reaches this node later in the pass.
    for (Node* p = mParent; p != nullptr && !p->mSubtreeDirty; p = p->mParent) {
        p->mSubtreeDirty = true;
    }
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
        eraseFirst(others, parent);
    } else {
        mListedBy = others.front();
        others.erase(others.begin());
    }
    releaseRareIfEmpty();
}

void Node::setParent(Node* parent) {
    pinFormerParent(parent);
    pointAt(parent);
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
    mChildren.erase(found);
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
