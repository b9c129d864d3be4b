// Base of every render state a shape lists in its per-pass slots. The render manager calls
// preDraw() when a state takes over a slot and postDraw() when it leaves it. Going non-live
// withdraws the state from every slot. Destruction takes it out of the slots of every shape
// that holds it (its holders) and of the one render manager whose slots hold it (a state is
// current in one view's render manager at a time: the last one that applied it); a state whose
// postDraw undoes GL settings withdraws itself from its own destructor
// (RenderManager::releaseState), where that postDraw can still be reached, when that render
// manager's context is current there.
#pragma once

#include <cstdint>

#include "bridge/Holders.h"

class RenderManager;

class State {
public:
    State() = default;

    // Virtual slots, in this order.
    virtual ~State();
    // Records live; going non-live withdraws the state from rm's slots (rm must be given then).
    virtual void setLive(bool live, RenderManager* renderManager);
    virtual void preDraw() {}
    virtual void postDraw() {}

    // Counts users of GL resources shared between states: true for the first user when going
    // live, for the last one when going non-live.
    bool liveCheck(bool live);
    bool isLive() const { return mLive; }
    // Whether the state's GL objects died with a lost context and it has not been made live
    // since; a shape does not draw with such a state. Only states that own GL objects set it.
    bool lostWithContext() const { return mLostWithContext; }
    // The shapes that list the state in their slots.
    Holders& holders() { return mHolders; }
    // The render manager whose slots hold the state, null when none does.
    RenderManager* slotOwner() const { return mSlotOwner; }

protected:
    bool mLive = false;
    // Beside the live flag, in what would be padding: the fields after it keep their offsets.
    bool mLostWithContext = false;
    uint32_t mUseCount = 0;

private:
    friend class RenderManager;
    // Kept by the render manager where a slot changes, which the per-slot comparison already
    // makes the rare path.
    void takeSlot(RenderManager* renderManager) {
        mSlotOwner = renderManager;
        ++mSlotsHeld;
    }
    void leaveSlot() {
        if (--mSlotsHeld == 0) mSlotOwner = nullptr;
    }

    Holders mHolders;
    RenderManager* mSlotOwner = nullptr;
    int mSlotsHeld = 0;
};
