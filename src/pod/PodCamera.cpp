/*
 * Turns a camera node's animated placement into the view matrix of a renderer camera. The
 * constructor and updateTransform re-evaluate the node and mark the world transform dirty;
 * updateWorldTransform then combines the result with the local and parent transforms. The getters
 * read back the frustum that the constructor took from the model.
 */
#include "pod/PodCamera.h"

#include <cstring>

#include "pod/PodModel.h"

Transform3D PodCamera::quarterTurn() {
    Transform3D r = Transform3D::neutral();
    // Not an exact quarter turn: the cosine terms are 4.63287e-5 (bits 0x38425111), not 0, and
    // every view made from a model-file camera has always carried them.
    const uint32_t bits = 0x38425111u;
    float small;
    std::memcpy(&small, &bits, sizeof small);
    const float rotation[9] = {1.0f, 0.0f, 0.0f, 0.0f, small, -1.0f, 0.0f, 1.0f, small};
    std::memcpy(r.rotation, rotation, sizeof rotation);
    r.flags = Transform3D::ROTATION;
    return r;
}

// Node indices run meshes, lights, cameras: with 5 mesh nodes and 2 lights, node 7 is camera 0.
PodCamera::PodCamera(PodModel* model, int index)
    : PodNode(model, index),
      mCameraIndex(index - static_cast<int>(model->numMeshNodes) -
                   static_cast<int>(model->numLights)) {
    const PodCameraData& camera = model->cameras[mCameraIndex];
    setFrustum(camera.nearPlane, camera.farPlane, camera.fov);
    PodNode::updateTransform();
    setWorldTransformDirty();
}

PodCamera::~PodCamera() = default;

void PodCamera::setWorldTransform(const matrix4x4& view) {
    Camera::setWorldTransform(view);
}

bool PodCamera::updateWorldTransform() {
    static const Transform3D kQuarterTurn = quarterTurn();
    Transform3D placed;
    mTransform.multiply(mLocalTransform, placed);
    if (mParent != nullptr) {
        mParent->getWorldTF3D()->multiply(placed, mWorldTransform);
    } else {
        mWorldTransform = placed;
    }
    // The result overwrites its own left operand, so multiply must tolerate that aliasing.
    mWorldTransform.multiply(kQuarterTurn, mWorldTransform);
    // Only the inverse goes to the camera; mWorldTransform itself stays the uninverted placement.
    setWorldTransform(mWorldTransform.toMatrix4x4().inverse());
    return false;
}

void PodCamera::updateTransform() {
    PodNode::updateTransform();
    setWorldTransformDirty();
}

float PodCamera::getFieldOfViewDegrees() const {
    float zNear, zFar, fieldOfView;
    getFrustum(&zNear, &zFar, &fieldOfView);
    // The double literals keep the arithmetic in double until the final narrowing.
    return static_cast<float>(fieldOfView * 180.0 / 3.1415);
}

float PodCamera::getNearPlane() const {
    float zNear, zFar, fieldOfView;
    getFrustum(&zNear, &zFar, &fieldOfView);
    return zNear;
}

float PodCamera::getFarPlane() const {
    float zNear, zFar, fieldOfView;
    getFrustum(&zNear, &zFar, &fieldOfView);
    return zFar;
}
