/*
 * Remembers which GL context each linked object's names belong to, so that they are deleted only
 * there. A link joins the group whose context is current, or else the default group. A delete runs
 * at once when its context is current on the calling thread; otherwise it is queued until
 * attachCurrent or runPendingDeletesSlow runs in that context. A context loss unlinks objects,
 * calls their forget functions and drops queued deletes. One mutex guards links, group list and
 * queues, and functions ending in Locked expect it held.
 */
#include "platform/GlContextLink.h"

#include <cstdarg>
#include <mutex>
#include <new>

#include "platform/AndroidLog.h"

namespace {

// Made once and never destroyed: objects a test or an app leaks may still leave their groups
// while the process exits.
std::mutex& linkMutex() {
    static std::mutex* sMutex = new std::mutex;
    return *sMutex;
}

GlContextGroup* sFirstGroup = nullptr;  // guarded by linkMutex()
// Atomic because setContextLossHook stores it without the mutex. The hook receives the lost
// context, or EGL_NO_CONTEXT when all are lost, and runs with the mutex held.
std::atomic<GlContextGroup::ContextLossHook> sContextLossHook{nullptr};

// The attribute lets the compiler check the arguments against the format. It sits on a separate
// declaration because GCC does not accept it there on a definition.
void logError(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

void logError(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    platform::logFormatted(platform::LogPriority::Error, tag, format, args);
    va_end(args);
}

void deleteNow(GlNameKind kind, const GLuint* names, int count) {
    switch (kind) {
        case GlNameKind::Buffer: glDeleteBuffers(count, names); break;
        case GlNameKind::Texture: glDeleteTextures(count, names); break;
        case GlNameKind::Renderbuffer: glDeleteRenderbuffers(count, names); break;
        case GlNameKind::Framebuffer: glDeleteFramebuffers(count, names); break;
        case GlNameKind::Program:
            // GL ES 2 has no call that deletes several programs or shaders at once.
            for (int i = 0; i < count; ++i) glDeleteProgram(names[i]);
            break;
        case GlNameKind::Shader:
            for (int i = 0; i < count; ++i) glDeleteShader(names[i]);
            break;
    }
}

}  // namespace

std::atomic<bool> GlContextGroup::sDefaultHasPending{false};

// ---------------------------------------------------------------- links

GlContextLink::GlContextLink(void* owner, Forget forget) : mOwner(owner), mForget(forget) {}

GlContextLink::~GlContextLink() {
    leave();
}

void GlContextLink::join(GlContextGroup* group) {
    const EGLContext current = eglGetCurrentContext();
    std::lock_guard<std::mutex> lock(linkMutex());
    if (group == nullptr) {
        for (GlContextGroup* g = sFirstGroup; g != nullptr && current != EGL_NO_CONTEXT;
             g = g->mNextGroup) {
            if (g->context() == current) {
                group = g;
                break;
            }
        }
        if (group == nullptr) group = &GlContextGroup::defaultGroup();
    }
    // A repeated join moves the link instead of listing it twice.
    unlinkLocked();
    mContext = current;
    group->appendLocked(this);
}

void GlContextLink::leave() {
    std::lock_guard<std::mutex> lock(linkMutex());
    unlinkLocked();
}

void GlContextLink::deleteNames(GlNameKind kind, const GLuint* names, int count) {
    if (count <= 0) return;
    const EGLContext current = eglGetCurrentContext();
    std::lock_guard<std::mutex> lock(linkMutex());
    // An object in no group never joined, has left or lost its context. Its old numbers may by now
    // name something else, so they are not deleted.
    if (mGroup == nullptr) return;
    if (mContext != EGL_NO_CONTEXT && mContext == current) {
        deleteNow(kind, names, count);
    } else {
        mGroup->queueLocked(mContext, kind, names, count);
    }
}

bool GlContextLink::contextIsCurrent() const {
    const EGLContext current = eglGetCurrentContext();
    std::lock_guard<std::mutex> lock(linkMutex());
    // Unlinking leaves mContext as it was, so mGroup has to be tested as well.
    return mGroup != nullptr && mContext != EGL_NO_CONTEXT && mContext == current;
}

GlContextGroup* GlContextLink::group() const {
    std::lock_guard<std::mutex> lock(linkMutex());
    return mGroup;
}

// Does nothing for a link in no group. Taking A out of A, B, C finds no previous link, so the head
// becomes B, B's previous becomes null and the count drops to 2.
void GlContextLink::unlinkLocked() {
    GlContextGroup* group = mGroup;
    if (group == nullptr) return;
    if (mPrevious != nullptr) {
        mPrevious->mNext = mNext;
    } else {
        group->mHead = mNext;
    }
    if (mNext != nullptr) {
        mNext->mPrevious = mPrevious;
    } else {
        group->mTail = mPrevious;
    }
    --group->mCount;
    mGroup = nullptr;
    mPrevious = mNext = nullptr;
}

// Treats every context as lost. The forget functions and the hook run under the mutex, which is
// not recursive: they must not join, leave, delete names or call anything else here that locks it.
void GlContextLink::contextLost() {
    std::lock_guard<std::mutex> lock(linkMutex());
    for (GlContextGroup* g = sFirstGroup; g != nullptr; g = g->mNextGroup) {
        g->forgetLinksLocked();
        g->dropQueueLocked(EGL_NO_CONTEXT);
        if (g->mOwnerForget != nullptr) g->mOwnerForget(g->mOwner);
    }
    GlContextGroup& unowned = GlContextGroup::defaultGroup();
    unowned.forgetLinksLocked();
    unowned.dropQueueLocked(EGL_NO_CONTEXT);
    if (GlContextGroup::ContextLossHook hook = sContextLossHook.load()) hook(EGL_NO_CONTEXT);
}

int GlContextLink::linkedCount() {
    std::lock_guard<std::mutex> lock(linkMutex());
    // The default group is not on the list, so it is counted separately.
    int count = GlContextGroup::defaultGroup().mCount;
    for (GlContextGroup* g = sFirstGroup; g != nullptr; g = g->mNextGroup) count += g->mCount;
    return count;
}

// ---------------------------------------------------------------- groups

GlContextGroup::GlContextGroup(void* owner, Forget ownerForget)
    : mOwner(owner), mOwnerForget(ownerForget), mRegistered(true) {
    std::lock_guard<std::mutex> lock(linkMutex());
    mNextGroup = sFirstGroup;
    sFirstGroup = this;
}

// Builds the default group, which stays off the list and keeps its pending flag in
// sDefaultHasPending.
GlContextGroup::GlContextGroup(bool registered) : mRegistered(registered) {}

GlContextGroup::~GlContextGroup() {
    close();
}

// Can be repeated, as the destructor does: a second call finds no list entry, no links and an
// empty queue. Clearing mOwnerForget keeps a later loss of all contexts from calling an owner that
// may be gone.
void GlContextGroup::close() {
    const EGLContext current = eglGetCurrentContext();
    std::lock_guard<std::mutex> lock(linkMutex());
    mOwnerForget = nullptr;
    for (GlContextGroup** at = &sFirstGroup; *at != nullptr; at = &(*at)->mNextGroup) {
        if (*at == this) {
            *at = mNextGroup;
            break;
        }
    }
    // What is queued for a context still current here can go; the rest went, or goes, with its
    // context. The linked objects cannot be reached through a render manager any more: they
    // behave as after a loss.
    if (current != EGL_NO_CONTEXT) runQueueLocked(current);
    // Must follow the run above, or the deletes that could still be made would be lost.
    dropQueueLocked(EGL_NO_CONTEXT);
    forgetLinksLocked();
}

// Never destroyed, so links that leave while the process exits still find it.
GlContextGroup& GlContextGroup::defaultGroup() {
    static GlContextGroup* sDefault = new GlContextGroup(false);
    return *sDefault;
}

void GlContextGroup::attachCurrent() {
    const EGLContext current = eglGetCurrentContext();
    mThread.store(std::this_thread::get_id(), std::memory_order_release);
    // Re-arms checkThreadSlow, which logs once per attachment.
    mThreadWarned.store(false, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(linkMutex());
    mContext.store(current, std::memory_order_release);
    // To the front: two render managers initialised in one context, the later one is found.
    for (GlContextGroup** at = &sFirstGroup; *at != nullptr; at = &(*at)->mNextGroup) {
        if (*at == this) {
            *at = mNextGroup;
            break;
        }
    }
    mNextGroup = sFirstGroup;
    sFirstGroup = this;
    if (current != EGL_NO_CONTEXT) {
        runQueueLocked(current);
        // Objects that joined before a group had this context queued their deletes in the default
        // group, so its queue is run too.
        defaultGroup().runQueueLocked(current);
    }
}

void GlContextGroup::contextLost() {
    std::lock_guard<std::mutex> lock(linkMutex());
    forgetLinksLocked();
    const EGLContext lost = context();
    dropQueueLocked(EGL_NO_CONTEXT);
    if (lost != EGL_NO_CONTEXT) {
        // Other queues may hold deletes for the lost context as well. Left there, they could hit
        // fresh names should EGL hand out the same handle again.
        defaultGroup().dropQueueLocked(lost);
        for (GlContextGroup* g = sFirstGroup; g != nullptr; g = g->mNextGroup) {
            if (g != this) g->dropQueueLocked(lost);
        }
        if (ContextLossHook hook = sContextLossHook.load()) hook(lost);
    }
    // The owner comes last, when its linked objects have already forgotten their names.
    if (mOwnerForget != nullptr) mOwnerForget(mOwner);
}

int GlContextGroup::linkedCount() const {
    std::lock_guard<std::mutex> lock(linkMutex());
    return mCount;
}

int GlContextGroup::pendingCount() const {
    std::lock_guard<std::mutex> lock(linkMutex());
    return static_cast<int>(mQueue.size());
}

GlContextGroup* GlContextGroup::forCurrentContext() {
    const EGLContext current = eglGetCurrentContext();
    if (current == EGL_NO_CONTEXT) return nullptr;
    std::lock_guard<std::mutex> lock(linkMutex());
    for (GlContextGroup* g = sFirstGroup; g != nullptr; g = g->mNextGroup) {
        if (g->context() == current) return g;
    }
    return nullptr;
}

// For names held without a link: the caller supplies the context they were made in. If no group
// has that context, the default group keeps the deletes.
void GlContextGroup::deleteNamesOf(EGLContext context, GlNameKind kind, const GLuint* names,
                                   int count) {
    if (context == EGL_NO_CONTEXT || count <= 0) return;
    if (eglGetCurrentContext() == context) {
        deleteNow(kind, names, count);
        return;
    }
    std::lock_guard<std::mutex> lock(linkMutex());
    GlContextGroup* owner = &defaultGroup();
    for (GlContextGroup* g = sFirstGroup; g != nullptr; g = g->mNextGroup) {
        if (g->context() == context) {
            owner = g;
            break;
        }
    }
    owner->queueLocked(context, kind, names, count);
}

void GlContextGroup::setContextLossHook(ContextLossHook hook) {
    sContextLossHook.store(hook);
}

void GlContextGroup::forgetLinksLocked() {
    for (GlContextLink* link = mHead; link != nullptr;) {
        // Read before the link's pointers are cleared. Each link is already out of the group when
        // its forget function runs.
        GlContextLink* next = link->mNext;
        link->mGroup = nullptr;
        link->mPrevious = link->mNext = nullptr;
        link->mForget(link->mOwner);
        link = next;
    }
    mHead = mTail = nullptr;
    mCount = 0;
}

void GlContextGroup::appendLocked(GlContextLink* link) {
    link->mGroup = this;
    link->mPrevious = mTail;
    link->mNext = nullptr;
    if (mTail != nullptr) {
        mTail->mNext = link;
    } else {
        mHead = link;
    }
    mTail = link;
    ++mCount;
}

void GlContextGroup::queueLocked(EGLContext context, GlNameKind kind, const GLuint* names,
                                 int count) {
    // A destroy may run in a destructor: a failed allocation must not leave as an exception.
    try {
        for (int i = 0; i < count; ++i) {
            // Zero is no name, and GL ignores its deletion, so it is not queued.
            if (names[i] != 0) mQueue.push_back(PendingDelete{context, kind, names[i]});
        }
    } catch (const std::bad_alloc&) {
        logError("RenderManager",
                 "out of memory queueing GL deletes for the GL thread: %d names leak", count);
    }
    if (mQueue.empty()) return;
    (mRegistered ? mHasPending : sDefaultHasPending).store(true, std::memory_order_release);
}

void GlContextGroup::runQueueLocked(EGLContext current) {
    // Compacts in place: kept never passes the entry being read. With entries for contexts A, B, A
    // and A current, the first and third are deleted, B moves to index 0 and the size becomes 1.
    size_t kept = 0;
    for (const PendingDelete& pending : mQueue) {
        if (pending.context == current) {
            deleteNow(pending.kind, &pending.name, 1);
        } else {
            mQueue[kept++] = pending;
        }
    }
    mQueue.resize(kept);
    (mRegistered ? mHasPending : sDefaultHasPending)
        .store(!mQueue.empty(), std::memory_order_release);
}

void GlContextGroup::dropQueueLocked(EGLContext context) {
    size_t kept = 0;
    for (const PendingDelete& pending : mQueue) {
        // EGL_NO_CONTEXT empties the queue; any other value drops only that context's entries. No
        // GL call is made, since the names went with their context.
        if (context != EGL_NO_CONTEXT && pending.context != context) mQueue[kept++] = pending;
    }
    mQueue.resize(kept);
    (mRegistered ? mHasPending : sDefaultHasPending)
        .store(!mQueue.empty(), std::memory_order_release);
}

void GlContextGroup::runPendingDeletesSlow() {
    const EGLContext current = eglGetCurrentContext();
    // Without a current context nothing can be deleted, so the queues stay as they are.
    if (current == EGL_NO_CONTEXT) return;
    std::lock_guard<std::mutex> lock(linkMutex());
    runQueueLocked(current);
    defaultGroup().runQueueLocked(current);
}

void GlContextGroup::checkThreadSlow(const char* tag) const {
    if (mThread.load(std::memory_order_acquire) == std::this_thread::get_id()) return;
    // The exchange lets one thread through even when several arrive together. The call is only
    // reported, not stopped.
    if (mThreadWarned.exchange(true, std::memory_order_relaxed)) return;
    logError(tag,
             "called from a thread other than the GL thread that last ran initImpl: a render "
             "manager's objects are called on its GL thread only");
}
