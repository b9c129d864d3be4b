// The lights that light a shape, held in its light slot (STATE_LIGHTS). The state issues no GL
// calls: preDraw/postDraw and the live protocol are State's, and the per-draw uniform feeding
// walks the list in order (at most the first four entries) while the shape is drawn.
//
// The lights are nodes owned by the managed side; the list holds plain pointers. A light's
// destructor takes it out of every light state (removeFromAllStates: the states form one list,
// walked only then, never per draw), so no state keeps a freed light. One light may be listed
// more than once.
#pragma once

#include <vector>

#include "render/State.h"

class Light;

class LightState : public State {
public:
    LightState();
    ~LightState() override;
    // Linked into the list of live states by address.
    LightState(const LightState&) = delete;
    LightState& operator=(const LightState&) = delete;

    // Appends; a null light is refused with a log line (the feeding would dereference it).
    void addLight(Light* light);
    // Removes the first entry equal to light, keeping the order of the rest; nothing when the
    // light is not listed.
    void removeLight(Light* light);

    int getNumLights() const { return static_cast<int>(mLights.size()); }
    // The i-th light in the order they were added, or null when i is out of range.
    Light* getLight(int i) const;

    // Every entry of the light, in every light state, is removed; called as the light is
    // destroyed.
    static void removeFromAllStates(const Light* light);

private:
    std::vector<Light*> mLights;

    // The light states form one list, so that a dying light finds them; its links are guarded by
    // a mutex (LightState.cpp).
    static LightState* sFirstState;
    LightState* mPreviousState = nullptr;
    LightState* mNextState = nullptr;
};
