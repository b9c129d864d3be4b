#include "render/State.h"

#include "render/RenderManager.h"

State::~State() = default;

void State::setLive(bool live, RenderManager* renderManager) {
    mLive = live;
    if (!live && renderManager != nullptr) renderManager->clearState(this);
}

bool State::liveCheck(bool live) {
    if (live) return ++mUseCount == 1;
    return --mUseCount == 0;
}
