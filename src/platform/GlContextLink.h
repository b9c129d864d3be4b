// What survives the loss of the GL context. When the app's EGL context goes away (the activity
// is paused, its surface recreated), every GL name the library holds dies with it, and the next
// context hands the same numbers out again for its own objects. Each object that holds names of
// the current context keeps one GlContextLink as a member; World3D.contextLost() reaches them
// all through GlContextLink::contextLost(), and each forgets its names without a GL call and
// becomes not live, keeping everything else it knows, so that setLive(true) in the new context
// builds it again.
//
// The links form one process-wide intrusive list on the GL thread: linking and unlinking are
// O(1), at construction and destruction of the holder, and nothing is done per draw. A forget
// function must neither create nor destroy linked objects.
#pragma once

class GlContextLink {
public:
    using Forget = void (*)(void* owner);

    GlContextLink(void* owner, Forget forget);
    ~GlContextLink();
    GlContextLink(const GlContextLink&) = delete;
    GlContextLink& operator=(const GlContextLink&) = delete;

    // A link that calls owner->forgetContext().
    template <class Owner>
    class Of;

    // Calls every linked forget function, oldest link first.
    static void contextLost();
    // Links alive in the process, for tests and diagnostics.
    static int linkedCount();

private:
    void* mOwner;
    Forget mForget;
    GlContextLink* mPrevious = nullptr;
    GlContextLink* mNext = nullptr;
};

template <class Owner>
class GlContextLink::Of : public GlContextLink {
public:
    explicit Of(Owner* owner)
        : GlContextLink(owner, [](void* self) { static_cast<Owner*>(self)->forgetContext(); }) {}
};
