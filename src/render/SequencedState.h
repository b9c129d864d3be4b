// A state numbered when it is made, from one process-wide count. The shader-state bin groups its
// shapes by this number, so that the order of the groups (and with it the pixels of equal-depth
// and blended shapes) follows the order in which the scene was built, not the heap addresses its
// states happened to get. ShaderState is one; the bin reads whatever a shape holds in its shader
// slot as one, as the geometry reads it as a ShaderState.
#pragma once

#include <cstdint>

#include "render/State.h"

class SequencedState : public State {
public:
    SequencedState(const SequencedState&) = delete;
    SequencedState& operator=(const SequencedState&) = delete;

    // From 1 up in the order of construction, on whichever thread; 0 is no state's.
    uint64_t creationSequence() const { return mCreationSequence; }

protected:
    SequencedState();

private:
    const uint64_t mCreationSequence;
};
