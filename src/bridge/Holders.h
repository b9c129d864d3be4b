// One object holding another by a plain pointer it does not own (a shape its geometry and
// states, a texture state its image, a target its camera or buffer), kept so that the held
// object's destruction undoes the relation: the held object has a Holders list, the holder one
// Hold per relation linked into it. Linking and unlinking are O(1) and happen where the pointer
// is set or cleared; a frame does nothing with them.
//
// When the held object dies its Holders list detaches every hold and calls the hold's lost
// function, which clears the holder's pointer and says whether the holder was in use (live);
// the held object is half destroyed by then, so a lost function touches only its holder. The
// held object logs one line when holders in use lost it: an app that takes its holders out of
// use first (as it does before tearing a scene down) may destroy in any order without a word.
// A hold detaches itself when its holder dies.
#pragma once

class Holders;

class Hold {
public:
    // Returns whether the holder was in use.
    using Lost = bool (*)(void* owner, Hold& hold);

    Hold(void* owner, Lost lost) : mOwner(owner), mLost(lost) {}
    ~Hold() { detach(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Detaches from the present list first; null only detaches.
    inline void attach(Holders* holders);
    inline void detach();
    bool attached() const { return mHolders != nullptr; }

private:
    friend class Holders;

    void* mOwner;
    Lost mLost;
    Holders* mHolders = nullptr;
    Hold* mPrevious = nullptr;
    Hold* mNext = nullptr;
};

class Holders {
public:
    Holders() = default;
    ~Holders() { dropAll(); }
    Holders(const Holders&) = delete;
    Holders& operator=(const Holders&) = delete;

    // Detaches every hold and tells its holder; returns how many holders were in use. A lost
    // function may detach other holds of the same owner from this list.
    int dropAll() {
        int inUse = 0;
        while (mFirst != nullptr) {
            Hold& hold = *mFirst;
            hold.detach();
            if (hold.mLost(hold.mOwner, hold)) ++inUse;
        }
        return inUse;
    }
    bool empty() const { return mFirst == nullptr; }

private:
    friend class Hold;
    Hold* mFirst = nullptr;
};

void Hold::attach(Holders* holders) {
    detach();
    if (holders == nullptr) return;
    mHolders = holders;
    mNext = holders->mFirst;
    if (mNext != nullptr) mNext->mPrevious = this;
    holders->mFirst = this;
}

void Hold::detach() {
    if (mHolders == nullptr) return;
    if (mPrevious != nullptr) mPrevious->mNext = mNext;
    if (mNext != nullptr) mNext->mPrevious = mPrevious;
    if (mHolders->mFirst == this) mHolders->mFirst = mNext;
    mHolders = nullptr;
    mPrevious = nullptr;
    mNext = nullptr;
}
