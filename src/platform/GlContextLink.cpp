/*
 * Keeps a doubly linked list threaded through the links themselves, so joining and leaving
 * allocate nothing; contextLost() walks it from the head.
 */
#include "platform/GlContextLink.h"

namespace {

// Oldest first: new links go to the tail.
GlContextLink* sHead = nullptr;
GlContextLink* sTail = nullptr;
int sCount = 0;

}  // namespace

GlContextLink::GlContextLink(void* owner, Forget forget) : mOwner(owner), mForget(forget) {
    mPrevious = sTail;
    if (sTail != nullptr) {
        sTail->mNext = this;
    } else {
        sHead = this;
    }
    sTail = this;
    ++sCount;
}

// A missing neighbour means this link is at that end, so the head or tail moves instead. Removing
// the sole link sets both to null.
GlContextLink::~GlContextLink() {
    if (mPrevious != nullptr) {
        mPrevious->mNext = mNext;
    } else {
        sHead = mNext;
    }
    if (mNext != nullptr) {
        mNext->mPrevious = mPrevious;
    } else {
        sTail = mPrevious;
    }
    --sCount;
}

void GlContextLink::contextLost() {
    for (GlContextLink* link = sHead; link != nullptr;) {
        GlContextLink* next = link->mNext;
        link->mForget(link->mOwner);
        link = next;
    }
}

int GlContextLink::linkedCount() {
    return sCount;
}
