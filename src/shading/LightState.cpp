#include "shading/LightState.h"

#include <algorithm>
#include <mutex>

#include "bridge/Log.h"

namespace {

// Light states are made and destroyed on every view's thread, and a light destroyed anywhere
// walks the list: its links change under this mutex, taken at construction and destruction.
std::mutex sStateListMutex;

}  // namespace

LightState* LightState::sFirstState = nullptr;

LightState::LightState() {
    std::lock_guard<std::mutex> lock(sStateListMutex);
    mNextState = sFirstState;
    if (sFirstState != nullptr) sFirstState->mPreviousState = this;
    sFirstState = this;
}

LightState::~LightState() {
    std::lock_guard<std::mutex> lock(sStateListMutex);
    if (mPreviousState != nullptr) mPreviousState->mNextState = mNextState;
    if (mNextState != nullptr) mNextState->mPreviousState = mPreviousState;
    if (sFirstState == this) sFirstState = mNextState;
}

void LightState::removeFromAllStates(const Light* light) {
    std::lock_guard<std::mutex> lock(sStateListMutex);
    for (LightState* state = sFirstState; state != nullptr; state = state->mNextState) {
        std::vector<Light*>& lights = state->mLights;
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
