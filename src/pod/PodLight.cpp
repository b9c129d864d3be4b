#include "pod/PodLight.h"

#include "pod/PodModel.h"

PodLight::PodLight(PodModel* model, int index)
    : PodNode(model, index), mLightIndex(index - static_cast<int>(model->numMeshNodes)) {
    setLightData();
    addModifier(mModifier.get());
    if (!isPodDirectional()) applyCurrentTransform();
    setWorldTransformDirty();
}

PodLight::~PodLight() = default;

unsigned int PodLight::getPodLightType() const {
    return mModel->lights[mLightIndex].type;
}

void PodLight::setLightData() {
    const PodLightData& light = mModel->lights[mLightIndex];
    setColor(light.color[0], light.color[1], light.color[2]);
    switch (light.type) {
        case kPodPoint:
            setLightType(LIGHT_POINT);
            setAttenuation(light.constantAttenuation, light.linearAttenuation,
                           light.quadraticAttenuation);
            break;
        case kPodSpot:
            setLightType(LIGHT_SPOT);
            setAttenuation(light.constantAttenuation, light.linearAttenuation,
                           light.quadraticAttenuation);
            setFalloff(light.falloffAngle, light.falloffExponent);
            break;
        default:
            // Directional, and whatever type a file may invent: lit from a direction only.
            setLightType(LIGHT_DIRECTIONAL);
            break;
    }
}

void PodLight::setWorldTransform(const matrix4x4& world) {
    Light::setWorldTransform(world);
    // The model's direction is already in world space. Taking it through the renderer's matrix
    // once more (as the base light does with its local direction) would undo the light's own
    // rotation for point and spot lights, and lose its parents' rotation for directional ones.
    const vector4 d = mModel->getLightDirection(static_cast<unsigned int>(mLightIndex));
    mWorldDirection = {d.x, d.y, d.z};
    if (isPodDirectional()) {
        mWorldPosition = {-d.x * kDirectionalDistance, -d.y * kDirectionalDistance,
                          -d.z * kDirectionalDistance};
    }
}

void PodLight::updateTransform() {
    if (!isPodDirectional()) applyCurrentTransform();
    setWorldTransformDirty();
}

void PodLight::getLightData(float out[6]) const {
    const PodLightData& light = mModel->lights[mLightIndex];
    for (int c = 0; c < 3; ++c) {
        out[c] = mModel->ambientColor[c];
        out[3 + c] = light.color[c];
    }
}

int PodLight::getTargetId() const {
    return mModel->lights[mLightIndex].targetIndex;
}
