// What survives the loss of a GL context, and who may delete which GL names from which thread.
//
// When an app's EGL context goes away (the activity is paused, its surface recreated), every GL
// name made in it dies with it, and the next context hands the same numbers out again for its
// own objects. Each object that holds GL names keeps one GlContextLink as a member. Made live,
// the link joins the GlContextGroup of the render manager it was made live with (one group per
// render manager, so one per GL view); made not live or destroyed, it leaves. A loss then reaches
// exactly the objects of that view: the group's contextLost() (Es2RenderManager.contextLost)
// makes each of them forget its names without a GL call and become not live, keeping everything
// else it knows, so that setLive(true) in the new context builds it again. contextLostEverywhere
// (World3D.contextLost) does the same for every group at once.
//
// Threads: a GL name may be deleted only where the context it was made in is current, and EGL
// makes a context current on one thread at a time. A destroy elsewhere (a finaliser's thread, a
// worker) queues the deletes in the object's group; the group's next call on its GL thread
// (runPendingDeletes, from the render manager's entry points) carries them out. A lost context
// drops its queue unexecuted: those names are gone, and their numbers may already be another
// object's.
//
// One process-wide mutex guards the groups, their lists and queues and every link's place in
// them. It is taken when something becomes live, stops being live, is destroyed or loses its
// context, never per draw: runPendingDeletes reads one atomic flag when nothing is queued. A
// forget function runs under that mutex and must neither create nor destroy linked objects.
#pragma once

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <atomic>
#include <thread>
#include <vector>

class GlContextGroup;

// The kinds of GL names a queued delete releases.
enum class GlNameKind : unsigned char {
    Buffer,
    Texture,
    Renderbuffer,
    Framebuffer,
    Program,
    Shader
};

class GlContextLink {
public:
    using Forget = void (*)(void* owner);

    GlContextLink(void* owner, Forget forget);
    // Leaves its group. Owners release their names and leave first thing in their own
    // destructor, so that no loss on another thread reaches a half-destroyed owner.
    ~GlContextLink();
    GlContextLink(const GlContextLink&) = delete;
    GlContextLink& operator=(const GlContextLink&) = delete;

    // A link that calls owner->forgetContext().
    template <class Owner>
    class Of;

    // The owner has made names in the current context: the link joins group (the render
    // manager's the owner was made live with), or, when none is given, the group of the render
    // manager last initialised in the current context, or else the process's group of objects
    // made live without one.
    void join(GlContextGroup* group = nullptr);
    // Not live any more: the link leaves its group.
    void leave();
    // Releases names of the link's context: at once where that context is current, queued in the
    // group otherwise; nothing when the link is in no group (its context was lost, its render
    // manager destroyed: the names went with them). Zeros are skipped. The link stays where it
    // is: leave() follows once every name is released.
    void deleteNames(GlNameKind kind, const GLuint* names, int count);
    // Whether the names the owner holds are of a context current on this thread; false when
    // the link is in no group.
    bool contextIsCurrent() const;

    GlContextGroup* group() const;

    // Every group's contextLost(): World3D.contextLost().
    static void contextLost();
    // Links in every group, for tests and diagnostics.
    static int linkedCount();

private:
    friend class GlContextGroup;

    void unlinkLocked();

    void* mOwner;
    Forget mForget;
    GlContextGroup* mGroup = nullptr;
    EGLContext mContext = EGL_NO_CONTEXT;
    GlContextLink* mPrevious = nullptr;
    GlContextLink* mNext = nullptr;
};

template <class Owner>
class GlContextLink::Of : public GlContextLink {
public:
    explicit Of(Owner* owner)
        : GlContextLink(owner, [](void* self) { static_cast<Owner*>(self)->forgetContext(); }) {}
};

// The objects made live with one render manager, the deletes queued for its GL thread, and that
// thread. The render manager owns it; destroying it makes every linked object forget its names
// (they behave as not live and keep no pointer to the group).
class GlContextGroup {
public:
    using Forget = void (*)(void* owner);

    // ownerForget runs after the links at every loss of this group's context (the render
    // manager empties its slots there).
    GlContextGroup(void* owner, Forget ownerForget);
    // close(), if the owner has not.
    ~GlContextGroup();
    GlContextGroup(const GlContextGroup&) = delete;
    GlContextGroup& operator=(const GlContextGroup&) = delete;

    // What destroying the group does, for an owner to call first in its own destructor so that
    // no loss on another thread reaches it half destroyed: the group leaves the registry, runs
    // what is queued for a context current here, drops the rest, and every linked object
    // forgets its names. Later calls do nothing more.
    void close();
    // initImpl: the calling thread and its current context become the group's; the group is
    // the one objects made live in that context join from now on. Runs the queue.
    void attachCurrent();
    // The group's context is gone: every linked object forgets its names, the queue is dropped,
    // and so are the names queued elsewhere for that context.
    void contextLost();
    // Carries out the deletes queued for the current context, here and in the group of objects
    // made live without a render manager.
    void runPendingDeletes() {
        if (mHasPending.load(std::memory_order_acquire) ||
            sDefaultHasPending.load(std::memory_order_acquire)) {
            runPendingDeletesSlow();
        }
    }

    // With NR_ASSERTS, one error line under tag the first time this group is called from a
    // thread other than the one that last ran attachCurrent; nothing in other builds.
    void checkThread(const char* tag) const {
#if NR_ASSERTS
        checkThreadSlow(tag);
#else
        (void)tag;
#endif
    }

    EGLContext context() const {
        return mContext.load(std::memory_order_acquire);
    }
    int linkedCount() const;
    int pendingCount() const;

    // The group of the render manager last initialised in the current context; null without a
    // current context or without such a render manager.
    static GlContextGroup* forCurrentContext();
    // Releases names of context: at once where it is current, otherwise queued for it (in the
    // group whose context it is, else in the group of objects without a render manager).
    // For holders whose layout has no link (shared image memory).
    static void deleteNamesOf(EGLContext context, GlNameKind kind, const GLuint* names, int count);
    // Called under the mutex with the context that is lost (EGL_NO_CONTEXT: all of them), for
    // holders that keep their own list; set once at load time.
    using ContextLossHook = void (*)(EGLContext lost);
    static void setContextLossHook(ContextLossHook hook);

private:
    friend class GlContextLink;

    struct PendingDelete {
        EGLContext context;
        GlNameKind kind;
        GLuint name;
    };

    explicit GlContextGroup(bool registered);
    static GlContextGroup& defaultGroup();
    void forgetLinksLocked();
    void appendLocked(GlContextLink* link);
    void queueLocked(EGLContext context, GlNameKind kind, const GLuint* names, int count);
    void runQueueLocked(EGLContext current);
    void dropQueueLocked(EGLContext context);
    void runPendingDeletesSlow();
    void checkThreadSlow(const char* tag) const;

    void* mOwner = nullptr;
    Forget mOwnerForget = nullptr;
    bool mRegistered;
    std::atomic<EGLContext> mContext{EGL_NO_CONTEXT};
    std::atomic<std::thread::id> mThread{};
    mutable std::atomic<bool> mThreadWarned{false};

    // Oldest first: new links go to the tail.
    GlContextLink* mHead = nullptr;
    GlContextLink* mTail = nullptr;
    int mCount = 0;
    std::vector<PendingDelete> mQueue;
    std::atomic<bool> mHasPending{false};

    // The registry: every render manager's group, the last attached first.
    GlContextGroup* mNextGroup = nullptr;

    static std::atomic<bool> sDefaultHasPending;
};
