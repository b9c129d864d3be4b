#include "scene/Node.h"

#include <algorithm>

#include "scene/Modifier.h"

Node::Node()
    : mWorldMatrix(matrix4x4::Identity()),
      mLocalTransform(Transform3D::neutral()),
      mCombinedLocalTransform(Transform3D::neutral()),
      mWorldTransform(Transform3D::neutral()) {}

Node::~Node() {
    if (mParent != nullptr) mParent->removeChild(this);
    for (Node* child : mChildren) child->mParent = nullptr;
    for (Modifier* modifier : mModifiers) modifier->setOwner(nullptr);
    // Without this the global reference to the peer would outlive the node forever.
    releaseCallback(nullptr);
}

void Node::handlePreModifiers(Transform3D& transform) {
    Transform3D current = transform;
    for (Modifier* modifier : mModifiers) {
        if (modifier->preModify(current, transform)) current = transform;
    }
}

void Node::handlePostModifiers(Transform3D& transform) {
    Transform3D current = transform;
    for (Modifier* modifier : mModifiers) {
        if (modifier->postModify(current, transform)) current = transform;
    }
}

void Node::setWorldTransform(const matrix4x4& world) {
    mWorldMatrix = world;
    notifyTransformChanged();
}

void Node::setLive(bool live, RenderManager* renderManager) {
    mRenderManager = renderManager;
    if (live) mDirty = true;
}

void Node::computeTransform(bool force) {
    const bool recompute = mDirty || force;
    if (recompute) {
        mCombinedLocalTransform = mLocalTransform;
        handlePreModifiers(mCombinedLocalTransform);
        // The parent's stored world transform is used as it is: computing a subtree directly
        // relies on its ancestors having been computed before.
        if (mParent != nullptr) {
            mParent->mWorldTransform.multiply(mCombinedLocalTransform, mWorldTransform);
        } else {
            mWorldTransform = mCombinedLocalTransform;
        }
        handlePostModifiers(mWorldTransform);
        setWorldTransform(mWorldTransform.toMatrix4x4());
    }
    for (Node* child : mChildren) child->computeTransform(recompute);
    mDirty = false;
}

void Node::addChild(Node* child) {
    if (std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end()) return;
    mChildren.push_back(child);
    child->mParent = this;
}

void Node::removeChild(Node* child) {
    auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (found == mChildren.end()) return;
    mChildren.erase(found);
    child->mParent = nullptr;
}

void Node::removeAllChildren() {
    while (!mChildren.empty()) {
        mChildren.back()->mParent = nullptr;
        mChildren.pop_back();
    }
}

void Node::addModifier(Modifier* modifier) {
    if (std::find(mModifiers.begin(), mModifiers.end(), modifier) != mModifiers.end()) return;
    mModifiers.push_back(modifier);
    modifier->setOwner(this);
}

void Node::removeModifier(Modifier* modifier) {
    auto found = std::find(mModifiers.begin(), mModifiers.end(), modifier);
    if (found == mModifiers.end()) return;
    mModifiers.erase(found);
    modifier->setOwner(nullptr);
}

void Node::setLocalTransform(const Transform3D& local) {
    mLocalTransform = local;
    mDirty = true;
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

void Node::notifyTransformChanged() {
    if (mTransformCallback == nullptr) return;
    mTransformCallback->env->CallVoidMethod(mTransformCallback->object, mTransformCallback->method);
}
