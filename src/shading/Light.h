// A directional, point or spot light placed in the scene graph. It is a Node so that the
// ordinary transform computation carries it into world space; every new world matrix refreshes
// the world position and direction the per-draw uniform feeding sends. A light issues no GL
// calls and owns nothing outside itself.
//
// The node id picks the shader light slot (0 to 3; built-in programs are lit by light 0 only)
// and the node's visible flag feeds the custom visibility uniform; a hidden light still lights.
// A light state lists lights by plain pointer, each entry listed with the light too; a light's
// destructor takes it out of exactly the light states that list it (a model file's lights too,
// as their loader frees them), and touches no other view's. Light handles are used as
// Node handles by the Es2Node natives, so Node stays the first base class of Light and of anything
// derived from it.
#pragma once

#include "bridge/Holders.h"
#include "math/Matrix4x4.h"
#include "math/Vector.h"
#include "scene/Node.h"
#include "shading/LightType.h"

class Light : public Node {
public:
    // White light shining along -z (the direction a node faces before it is rotated), ambient
    // (1, 1, 1), specular exponent 16, directional, no attenuation and no falloff. The world
    // values are those of the identity world matrix every node starts with.
    Light();
    ~Light() override;

    // Stores the matrix and fires the transform callback (Node), then derives the world
    // direction and position from it.
    void setWorldTransform(const matrix4x4& world) override;
    // Nothing to do: there are no GL resources, and unlike Node the render manager is not
    // recorded nor the node marked dirty.
    void setLive(bool live, RenderManager* renderManager) override;

    // Kind of light. Values other than the three LightType ones are refused with a log line and
    // the previous type is kept.
    void setLightType(LightType type);
    LightType getLightType() const { return mLightType; }

    // Direction in the light's local frame. Takes effect at the next world matrix: the world
    // direction is not refreshed here.
    void setLocalDirection(float x, float y, float z);
    vector3 getLocalDirection() const { return mLocalDirection; }

    // Colours are r, g, b, three floats each (vec3 uniforms). The pointers stay valid for the
    // light's lifetime.
    void setColor(float r, float g, float b);
    const float* getColor() const { return mColor; }
    // Ambient colour the light contributes (built-in programs' ambientColor).
    void setAmbientColor(float r, float g, float b);
    const float* getAmbientColor() const { return mAmbient; }

    // Specular exponent sent with the light (built-in programs' cShininess).
    void setSpecCoef(float specCoef) { mSpecCoef = specCoef; }
    float getSpecCoef() const { return mSpecCoef; }

    // Constant, linear and quadratic terms, used by point and spot lights. Null until the first
    // call; the feeding sends no attenuation for such a light.
    void setAttenuation(float constant, float linear, float quadratic);
    const float* getAttenuation() const { return mHasAttenuation ? mAttenuation : nullptr; }
    // Spot cut-off angle in radians (the feeding sends its cosine) and spot exponent. Null until
    // the first call; the feeding sends no falloff for such a light.
    void setFalloff(float angle, float exponent);
    const float* getFalloff() const { return mHasFalloff ? mFalloff : nullptr; }

    // World-space values as of the last world matrix. The direction is the local direction
    // times the matrix's upper-left 3x3 with vector3's transposed product, not normalised (a
    // scaled node lengthens it); the feeding normalises after the view transform. The position
    // is the matrix's translation.
    vector3 getWorldDirection() const { return mWorldDirection; }
    vector3 getWorldPosition() const { return mWorldPosition; }

    // The entries of the light states that list the light (LightState's Listings).
    Holders& lightStates() { return mLightStates; }

protected:
    vector3 mLocalDirection;
    float mColor[3];
    float mAmbient[3];
    float mSpecCoef;
    LightType mLightType;
    // The optional terms live in the light itself: their storage exists from construction, the
    // flags say whether their setter was ever called.
    float mAttenuation[3];
    float mFalloff[2];
    bool mHasAttenuation = false;
    bool mHasFalloff = false;
    // Derived by setWorldTransform; protected for lights whose world direction or position
    // comes from elsewhere (model files).
    vector3 mWorldDirection;
    vector3 mWorldPosition;

private:
    Holders mLightStates;
};
