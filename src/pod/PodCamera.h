// A camera node of a PodModel as a renderer camera. It carries no modifier: its own
// updateWorldTransform composes the node's animated transform with the local one and the parent's
// world, turns the result a quarter turn about x (a POD camera looks along its local -y, the
// renderer's along -z), and takes the inverse as the view matrix.
//
// The frustum comes from the file (near, far, field of view in radians); the camera still needs
// a render target from the managed side before it can draw.
#pragma once

#include "pod/PodNode.h"
#include "render/Camera.h"

class PodCamera : public Camera, public PodNode {
public:
    // index must be a camera node of the model.
    PodCamera(PodModel* model, int index);
    ~PodCamera() override;

    void setWorldTransform(const matrix4x4& view) override;

    // Evaluates at the current frame and marks the camera dirty.
    void updateTransform() override;

    // The camera frustum (Camera::getFrustum); the field of view in degrees, converted with
    // 3.1415 for pi, not the exact value: 1 radian gives 57.29747.
    float getFieldOfViewDegrees() const;
    float getNearPlane() const;
    float getFarPlane() const;

    int getCameraIndex() const { return mCameraIndex; }

    // The quarter turn applied after the camera's world transform.
    static Transform3D quarterTurn();

protected:
    // The view computation above. The decomposed world transform keeps the camera's placement
    // (quarter turn included), and children are computed against it.
    bool updateWorldTransform() override;

private:
    int mCameraIndex;
};
