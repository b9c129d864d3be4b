#include "shading/Light.h"

#include "bridge/Log.h"
#include "math/Matrix3x3.h"

namespace {

void store(float* out, float a, float b, float c) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
}

}  // namespace

Light::Light()
    : mLocalDirection{0, 0, -1},
      mColor{1, 1, 1},
      mAmbient{1, 1, 1},
      mSpecCoef(16.0f),
      mLightType(LIGHT_DIRECTIONAL),
      mAttenuation{0, 0, 0},
      mFalloff{0, 0},
      mWorldDirection{0, 0, -1},
      mWorldPosition{0, 0, 0} {}

Light::~Light() {
    mLightStates.dropAll();
}

void Light::setWorldTransform(const matrix4x4& world) {
    // The base first, so the managed callback fires before the derived values change.
    Node::setWorldTransform(world);
    // vector3's transposed product, as the model-file lights use it too: for a pure rotation it
    // applies the inverse rotation (LightWorldData/RotationAboutZ guards this).
    mWorldDirection = mLocalDirection * matrix3x3(world);
    mWorldPosition = {world.m[12], world.m[13], world.m[14]};
}

void Light::setLive(bool, RenderManager*) {}

void Light::setLightType(LightType type) {
    // Unsigned, so that negative values fall above the last type as well.
    if (static_cast<uint32_t>(type) > static_cast<uint32_t>(LIGHT_SPOT)) {
        loge_impl("Light", "Unsupported Light type %d", static_cast<int>(type));
        return;
    }
    mLightType = type;
}

void Light::setLocalDirection(float x, float y, float z) {
    mLocalDirection = {x, y, z};
}

void Light::setColor(float r, float g, float b) {
    store(mColor, r, g, b);
}

void Light::setAmbientColor(float r, float g, float b) {
    store(mAmbient, r, g, b);
}

void Light::setAttenuation(float constant, float linear, float quadratic) {
    store(mAttenuation, constant, linear, quadratic);
    mHasAttenuation = true;
}

void Light::setFalloff(float angle, float exponent) {
    mFalloff[0] = angle;
    mFalloff[1] = exponent;
    mHasFalloff = true;
}
