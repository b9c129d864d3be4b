/*
 * Each state pushes itself onto the head of a doubly linked list when constructed and unlinks
 * itself when destroyed, which lets a dying light reach every list that may name it.
 */
#include "shading/LightState.h"

#include <algorithm>

#include "bridge/Log.h"

LightState* LightState::sFirstState = nullptr;

LightState::LightState() : mNextState(sFirstState) {
    if (sFirstState != nullptr) sFirstState->mPreviousState = this;
    sFirstState = this;
}

LightState::~LightState() {
    if (mPreviousState != nullptr) mPreviousState->mNextState = mNextState;
    if (mNextState != nullptr) mNextState->mPreviousState = mPreviousState;
    // With C, B, A linked in that order, destroying C clears B's back link and makes B the head.
    if (sFirstState == this) sFirstState = mNextState;
}

void LightState::removeFromAllStates(const Light* light) {
    for (LightState* state = sFirstState; state != nullptr; state = state->mNextState) {
        std::vector<Light*>& lights = state->mLights;
        // Unlike removeLight, this drops repeated entries too, and the remaining lights keep their
        // order.
        lights.erase(std::remove(lights.begin(), lights.end(), light), lights.end());
    }
}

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
