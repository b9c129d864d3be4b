// The lights that light a shape, held in its light slot (STATE_LIGHTS). The state issues no GL
// calls: preDraw/postDraw and the live protocol are State's, and the per-draw uniform feeding
// walks the list in order (at most the first four entries) while the shape is drawn.
//
// The lights are nodes owned by the managed side; the list holds plain pointers, each entry
// listed with the light too (Listings), so that a light's destructor takes it out of exactly
// the states that list it and no state keeps a freed light. One light may be listed more than
// once.
#pragma once

#include <vector>

#include "render/State.h"

class Light;

class LightState : public State {
public:
    LightState() = default;
    // Its entries are linked into its lights' lists by address.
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

private:
    static void lightLost(void* state, void* light);
    // The first entry equal to light, if any.
    void eraseEntry(const Light* light);

    std::vector<Light*> mLights;
    Listings mListings{this, &LightState::lightLost};
};
