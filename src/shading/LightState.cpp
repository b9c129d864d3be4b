/*
 * Keeps the ordered vector of light pointers in step with the listings tied to each light, by
 * updating both when one is added or removed.
 */
#include "shading/LightState.h"

#include <algorithm>

#include "bridge/Log.h"
#include "shading/Light.h"

void LightState::lightLost(void* state, void* light) {
    static_cast<LightState*>(state)->eraseEntry(static_cast<const Light*>(light));
}

// Only compares addresses and never reads the light, so lightLost can pass one that is being
// destroyed.
void LightState::eraseEntry(const Light* light) {
    auto found = std::find(mLights.begin(), mLights.end(), light);
    if (found != mLights.end()) mLights.erase(found);
}

void LightState::addLight(Light* light) {
    if (light == nullptr) {
        loge_impl("LightState", "addLight: null light ignored");
        return;
    }
    mLights.push_back(light);
    mListings.add(light, light->lightStates());
}

void LightState::removeLight(Light* light) {
    if (light == nullptr) return;
    // Drops one entry per call: a light added twice keeps its later one.
    eraseEntry(light);
    mListings.remove(light->lightStates());
}

Light* LightState::getLight(int i) const {
    if (i < 0 || i >= getNumLights()) return nullptr;
    return mLights[i];
}
