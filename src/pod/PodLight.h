// A light node of a PodModel as a renderer light: type, colour, attenuation and falloff from the
// file. Point and spot lights carry the node's animated transform as a pre-modifier like every
// other wrapper; a directional light does not (only its direction matters, and that comes from
// the model), and stands 100000 units back along its direction so that shaders reading its
// position see it at infinity.
#pragma once

#include "pod/PodNode.h"
#include "shading/Light.h"

class PodLight : public Light, public PodNode {
public:
    // index must be a light node of the model.
    PodLight(PodModel* model, int index);
    ~PodLight() override;

    // Light's world values, then the world direction from the model: the light's local -y axis
    // through its model world matrix at the current frame (PodModel::getLightDirection).
    void setWorldTransform(const matrix4x4& world) override;
    const char* getName() const override { return getNodeName(); }

    // Re-evaluates the transform into the modifier unless the light is directional in the file;
    // marks the light dirty in every case.
    void updateTransform() override;

    // Type, colour and the optional terms from the file.
    void setLightData();

    // The scene's ambient colour r, g, b, then the light's colour r, g, b.
    void getLightData(float out[6]) const;
    // The light's target node index as stored.
    int getTargetId() const;

    int getLightIndex() const { return mLightIndex; }
    // The type as stored in the file: 0 point, 1 directional, 2 spot, anything else as stored.
    unsigned int getPodLightType() const;

    static constexpr float kDirectionalDistance = 100000.0f;

private:
    bool isPodDirectional() const { return getPodLightType() == kPodDirectional; }

    static constexpr unsigned int kPodPoint = 0;
    static constexpr unsigned int kPodDirectional = 1;
    static constexpr unsigned int kPodSpot = 2;

    int mLightIndex;
};
