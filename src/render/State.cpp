#include "render/State.h"

#include "bridge/Log.h"
#include "render/RenderManager.h"

State::~State() {
    if (const int shapes = mHolders.dropAll()) {
        logw_impl(
            "Shape3D",
            "state destroyed while %d live shape(s) held it; their slots are empty until they "
            "get another",
            shapes);
    }
    RenderManager::releaseState(this, false);
}

void State::setLive(bool live, RenderManager* renderManager) {
    mLive = live;
    if (!live && renderManager != nullptr) renderManager->clearState(this);
}

bool State::liveCheck(bool live) {
    if (live) return ++mUseCount == 1;
    // A release without a user must not wrap the count: the state could never be built again.
    if (mUseCount == 0) return false;
    return --mUseCount == 0;
}
