#include "pod/PodNode.h"

#include <climits>
#include <cmath>

#include "math/Matrix4x4.h"
#include "math/TransformFlags.h"
#include "pod/PodModel.h"

namespace {

// The matrix key the model's evaluation uses at a frame index: matrix keys are never
// interpolated; a channel without its flag holds its static key 0, and frames outside the keys
// use the first or the last key (PodModel.h).
const float* matrixKey(const PodModel& model, const PodNodeData& node, int frameIndex) {
    long long key = 0;
    if ((node.animationFlags & POD_ANIM_MATRIX) && model.numFrames > 0 && frameIndex > 0) {
        const long long last = static_cast<long long>(model.numFrames) - 1;
        key = frameIndex < last ? frameIndex : last;
    }
    return node.matrixIndex != nullptr ? node.matrix + node.matrixIndex[key]
                                       : node.matrix + key * kPodMatrixKeySize;
}

// Frame index of frame f as the model derives it (PodModel::setFrame).
int frameIndexOf(const PodModel& model, float f) {
    if (model.numFrames == 0) return 0;
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return f > 0.0f ? INT_MAX : 0;
    return static_cast<int>(f);
}

// A whole matrix as rotation, scale and translation: the scale of each axis is the length of
// its column, so that the world bound of a shape grows with a scaled key as it does for scale
// keys; toMatrix4x4() rebuilds the key.
void fromMatrixKey(const float* m, Transform3D& t) {
    for (int c = 0; c < 3; ++c) {
        const float x = m[4 * c], y = m[4 * c + 1], z = m[4 * c + 2];
        const float length = std::sqrt(x * x + y * y + z * z);
        const float s = length != 0.0f ? length : 1.0f;
        t.rotation[3 * c] = x / s;
        t.rotation[3 * c + 1] = y / s;
        t.rotation[3 * c + 2] = z / s;
        t.scale[c] = length != 0.0f ? length : 1.0f;
    }
    t.translation[0] = m[12];
    t.translation[1] = m[13];
    t.translation[2] = m[14];
}

}  // namespace

PodNode::PodNode(PodModel* model, int index)
    : mModel(model),
      mNode(&model->nodes[index]),
      mPodId(index),
      mModifier(new Modifier()),
      mParentId(model->nodes[index].parentIndex),
      mTransform(Transform3D::neutral()) {}

PodNode::~PodNode() = default;

const char* PodNode::getNodeName() const {
    return mNode->name;
}

bool PodNode::hasAnimation() {
    return mModel->numFrames != 0 && mNode->animationFlags != 0;
}

void PodNode::updateTransform() {
    getTransform3D(mTransform, -1.0f);
}

void PodNode::getTransform3D(Transform3D& t, float frame) {
    const bool current = frame < 0.0f;
    if (mNode->matrix != nullptr) {
        // The model places such a node by its matrix keys alone; scale, rotation and position
        // keys, if any, play no part (PodModel's local matrix), so they must not here either.
        const PodFrameState* state = mModel->frameState();
        const int frameIndex =
            current ? (state != nullptr ? state->frameIndex : 0) : frameIndexOf(*mModel, frame);
        fromMatrixKey(matrixKey(*mModel, *mNode, frameIndex), t);
        recomputeFlags(t);
        return;
    }
    matrix4x4 s, r, p;
    if (current) {
        mModel->getScalingMatrix(s, *mNode);
        mModel->getRotationMatrix(r, *mNode);
        mModel->getTranslationMatrix(p, *mNode);
    } else {
        mModel->getScalingMatrix(s, *mNode, frame);
        mModel->getRotationMatrix(r, *mNode, frame);
        mModel->getTranslationMatrix(p, *mNode, frame);
    }
    t.scale[0] = s.m[0];
    t.scale[1] = s.m[5];
    t.scale[2] = s.m[10];
    const float rotation[9] = {r.m[0], r.m[1], r.m[2], r.m[4], r.m[5],
                               r.m[6], r.m[8], r.m[9], r.m[10]};
    for (int i = 0; i < 9; ++i) t.rotation[i] = rotation[i];
    t.translation[0] = p.m[12];
    t.translation[1] = p.m[13];
    t.translation[2] = p.m[14];
    recomputeFlags(t);
}

void PodNode::setFrame(float frame) {
    getTransform3D(mTransform, frame);
    mModifier->setTransform(mTransform, Modifier::kPre);
}

int PodNode::getNumFrames() const {
    return static_cast<int>(mModel->numFrames);
}

void PodNode::applyCurrentTransform() {
    getTransform3D(mTransform, -1.0f);
    mModifier->setTransform(mTransform, Modifier::kPre);
}
