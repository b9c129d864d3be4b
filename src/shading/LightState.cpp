#include "shading/LightState.h"

#include <algorithm>

#include "bridge/Log.h"

LightState::~LightState() = default;

void LightState::addLight(Light* light) {
    if (light == nullptr) {
        loge_impl("LightState", "addLight: null light ignored");
        return;
    }
    mLights.push_back(light);
}

void LightState::removeLight(Light* light) {
    auto found = std::find(mLights.begin(), mLights.end(), light);
    if (found != mLights.end()) mLights.erase(found);
}

Light* LightState::getLight(int i) const {
    if (i < 0 || i >= getNumLights()) return nullptr;
    return mLights[i];
}
