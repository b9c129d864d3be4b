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
//
// Listings is the same relation where a holder lists many members, some more than once (a bin
// its shapes, a light state its lights): one hold per entry, so that a dying member reaches
// exactly the holders that list it and no other.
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
    void* owner() const { return mOwner; }
    Hold* next() const { return mNext; }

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
    Hold* first() const { return mFirst; }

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

// The entries of one holder that lists members by plain pointer: one hold per entry, made where
// the member is added and given back where it is removed, linked into a list of the member's
// that holds only Listings entries. A member's death takes each of its entries out through
// lost(holder, member), once per entry; the holder's own chain lets it drop them all when it is
// cleared or dies. Entries given back are kept for the next adds, so a holder refilled every
// frame (a bin cleared and filled again) allocates only while it grows past its largest fill.
class Listings {
public:
    // One entry of member is to leave the holder's list: the member is being destroyed.
    using Lost = void (*)(void* holder, void* member);

    Listings(void* holder, Lost lost) : mHolder(holder), mLost(lost) {}
    ~Listings() {
        clear();
        while (mSpare != nullptr) {
            Entry* entry = mSpare;
            mSpare = entry->next;
            delete entry;
        }
    }
    Listings(const Listings&) = delete;
    Listings& operator=(const Listings&) = delete;

    void add(void* member, Holders& memberEntries) {
        Entry* entry = mSpare;
        if (entry != nullptr) {
            mSpare = entry->next;
            entry->member = member;
            entry->previous = nullptr;
        } else {
            entry = new Entry(this, member);
        }
        entry->hold.attach(&memberEntries);
        entry->next = mFirst;
        if (mFirst != nullptr) mFirst->previous = entry;
        mFirst = entry;
    }
    // One entry of the member whose list memberEntries is, if it has one here.
    void remove(Holders& memberEntries) {
        for (Hold* hold = memberEntries.first(); hold != nullptr; hold = hold->next()) {
            Entry* entry = static_cast<Entry*>(hold->owner());
            if (entry->listings != this) continue;
            unlink(entry);
            giveBack(entry);
            return;
        }
    }
    void clear() {
        while (mFirst != nullptr) {
            Entry* entry = mFirst;
            unlink(entry);
            giveBack(entry);
        }
    }

private:
    struct Entry {
        Entry(Listings* owner, void* listed)
            : hold(this, &Listings::entryLost), listings(owner), member(listed) {}
        Hold hold;
        Listings* listings;
        void* member;
        Entry* previous = nullptr;
        Entry* next = nullptr;
    };

    static bool entryLost(void* owner, Hold&) {
        Entry* entry = static_cast<Entry*>(owner);
        Listings* listings = entry->listings;
        void* member = entry->member;
        listings->unlink(entry);
        delete entry;
        listings->mLost(listings->mHolder, member);
        // A member that dies while listed is no misuse: nothing for its list to report.
        return false;
    }
    void unlink(Entry* entry) {
        if (entry->previous != nullptr) entry->previous->next = entry->next;
        if (entry->next != nullptr) entry->next->previous = entry->previous;
        if (mFirst == entry) mFirst = entry->next;
    }
    // Out of the member's list, onto the spares (linked through next alone).
    void giveBack(Entry* entry) {
        entry->hold.detach();
        entry->member = nullptr;
        entry->next = mSpare;
        mSpare = entry;
    }

    void* mHolder;
    Lost mLost;
    Entry* mFirst = nullptr;
    Entry* mSpare = nullptr;
};
