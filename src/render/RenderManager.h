// One per GL context: puts the context into the baseline state every draw assumes (back faces
// culled, counter-clockwise fronts, depth test GL_LEQUAL, clear depth 1), records the GPU vendor
// once per process, and tracks which state owns each slot so that a shape's states are applied
// and withdrawn only when they change between consecutive draws. It does not own the states.
//
// It is also the view's share of the process: the objects made live with it (its
// GlContextGroup), the GL deletes queued for its GL thread by destroys elsewhere, and that
// thread, the one that last ran init(). Two views on two GL threads each have their own render
// manager and reach nothing of the other's. Destroying it makes the objects made live with it
// forget their names, as at a loss of its context, and the nodes that recorded it at setLive and
// the states in its slots forget it: destroy it after them, or once its context is gone.
#pragma once

#include <jni.h>

#include "bridge/Holders.h"
#include "platform/GlContextLink.h"
#include "render/GlStateShadow.h"
#include "render/StateName.h"

class State;
class Shape3D;

class RenderManager {
public:
    enum VendorType { IMAGINATION = 0, NVIDIA = 1, QUALCOMM = 2, UNKNOWN = 3 };

    // Records the Java VM and the profiling flag for GL error reporting. The managed object and
    // the two integers are accepted for the managed side's convenience and not used.
    RenderManager(JNIEnv* env, jobject object, int unused1, int unused2, unsigned char profiling);
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Baseline GL state and vendor detection; empties every slot without calling any state.
    // The calling thread becomes the GL thread, and its current context the render manager's.
    void init();
    // What each call of the frame and of setLive on this render manager's objects does first:
    // the debug thread check (NR_ASSERTS) and the GL deletes queued for this thread.
    void enterGlThreadCall(const char* tag) {
        mGroup.checkThread(tag);
        mGroup.runPendingDeletes();
    }
    GlContextGroup& contextGroup() { return mGroup; }
    // Applies one pass of a shape's 10 states: per slot in ascending order, withdraws the old
    // state and applies the new one, only where the pointer changes.
    void setStates(State** states, Shape3D* shape);
    // Withdraws the state from every slot it occupies.
    void clearState(State* state);
    void clearRenderState();
    State* currentState(int slot) const { return mCurrentStates[slot]; }
    // A state is being destroyed: the slots of the render manager that holds it (its
    // slotOwner) are emptied, after its postDraw with withdraw (from the destructor of a state
    // whose postDraw undoes GL settings, where the override is still reached) when that render
    // manager's context is current on this thread. Elsewhere a postDraw would change whatever
    // context is current there, so the state only leaves the slots; what its preDraw set in its
    // own context stays until the states applied there next change it. No other render manager
    // is touched.
    static void releaseState(State* state, bool withdraw);
    // Whether this render manager's context (that of its last init) is current on this thread.
    bool contextIsCurrent() const;

    // The nodes that record the render manager of their setLive (shapes and cameras, the only
    // setLive overrides that reach Node's) keep a Hold in this render manager's list, linked
    // here after Node::setLive; its destruction makes each of them record none, as a node never
    // made live. Null only unlinks.
    static void recordIn(Hold& nodeHold, RenderManager* renderManager) {
        nodeHold.attach(renderManager != nullptr ? &renderManager->mNodes : nullptr);
    }

    static int getVendorType();

    // Seam for tests: where init() reads the vendor string from (glGetString by default), and
    // forgetting the vendor read so that the next init() examines it again.
    using VendorStringSource = const char* (*)();
    static void setVendorStringSource(VendorStringSource source);
    static void forgetVendor();

    // This render manager's context is gone: the objects made live with it forget their names
    // and are not live, its queued deletes are dropped, its slots emptied. Other render
    // managers' objects are left alone.
    void contextLost();
    // Every slot is emptied without calling its state (the states forget their own GL objects).
    // The vendor stays known.
    void forgetContext();

    // True, after one line under tag ("no GL context is current on this thread: " + outcome),
    // when the calling thread has no current context: the call then changes nothing.
    static bool refusedWithoutContext(const char* tag, const char* outcome);

    // Lean drawing, off by default: while on, the bins, the targets' pre/post-draw and a
    // shape's own draw skip the GL calls that would set what this render manager's shadow says
    // is set, leave arrays enabled and buffers bound from draw to draw, and read GL errors once
    // per span under the span's label. Turning it off, contextLost() and invalidateGlState()
    // forget the shadow; turning it off in the middle of a frame also leaves the arrays and
    // buffers as a draw without it would have.
    void setLeanDrawing(bool on);
    bool leanDrawing() const { return mLeanDrawing; }
    // For an app that made its own GL calls since the library's last draw: the next draw sets
    // every binding again. The slots are kept: a state still in its slot is not applied again.
    void invalidateGlState() { mShadow.forget(); }
    // The shadow while a lean span of this render manager runs, null otherwise.
    GlStateShadow* activeShadow() const { return mActiveShadow; }
    GlStateShadow& glStateShadow() { return mShadow; }
    void beginLeanSpan();
    void endLeanSpan();

private:
    static void detectVendor();
    // Every change of a slot: the states know whose slots hold them.
    void place(int slot, State* state);

    State** mCurrentStates;
    // The nodes that recorded this render manager at setLive.
    Holders mNodes;
    bool mLeanDrawing = false;
    GlStateShadow* mActiveShadow = nullptr;
    GlStateShadow mShadow;
    GlContextGroup mGroup{this,
                          [](void* self) { static_cast<RenderManager*>(self)->forgetContext(); }};
};

// One lean span of a frame (a bin's draw, a target's pre- or post-draw, a shape drawn on its
// own): with the render manager's lean drawing on and no span already running, the shadow is
// active for the span's lifetime and GL errors are read once at its end, under label (not at
// all for a null label, where the caller's own check follows). Otherwise it does nothing.
class LeanSpan {
public:
    LeanSpan(RenderManager* renderManager, const char* label) : mLabel(label) {
        if (renderManager != nullptr && renderManager->leanDrawing() &&
            renderManager->activeShadow() == nullptr) {
            mManager = renderManager;
            mManager->beginLeanSpan();
        }
    }
    ~LeanSpan() {
        if (mManager == nullptr) return;
        mManager->endLeanSpan();
        if (mLabel != nullptr) glErrorCheck(mLabel);
    }
    LeanSpan(const LeanSpan&) = delete;
    LeanSpan& operator=(const LeanSpan&) = delete;

private:
    RenderManager* mManager = nullptr;
    const char* mLabel;
};
