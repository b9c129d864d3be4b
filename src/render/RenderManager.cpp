/*
 * Keeps a GL context's baseline and the table of states applied to it, so that consecutive draws
 * pay only for the slots whose pointer differs. init() sets the baseline, empties the slots and
 * ties the manager to the current context; after that setStates(), clearState() and
 * clearRenderState() call postDraw and preDraw around each change. Slot changes go through
 * place(), which keeps the states' own record of their holder in step. The vendor type is shared
 * by the whole process, while slots and shadow belong to one manager.
 */
#include "render/RenderManager.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "render/State.h"

namespace {

// Write-once for the process: the first render manager's init() examines the vendor, under the
// mutex, so that two views starting at once do not both; later inits read the flag alone.
std::atomic<int> mVendorType{RenderManager::UNKNOWN};
std::atomic<bool> sVendorKnown{false};
std::mutex sVendorMutex;

const char* readGlVendor() {
    return reinterpret_cast<const char*>(glGetString(GL_VENDOR));
}

std::atomic<RenderManager::VendorStringSource> sVendorStringSource{readGlVendor};

}  // namespace

RenderManager::RenderManager(JNIEnv* env, jobject, int, int, unsigned char profiling)
    : mCurrentStates(new State*[STATE_COUNT]()) {
    recordJavaVm(env, profiling != 0);
}

RenderManager::~RenderManager() {
    mGroup.close();
    mNodes.dropAll();
    // Must come before the array is freed: place() reads the old pointer and tells that state it
    // has left. No postDraw runs here.
    for (int i = 0; i < STATE_COUNT; ++i) place(i, nullptr);
    delete[] mCurrentStates;
}

// Neither preDraw nor postDraw is called here; callers that want them call them first. The early
// return keeps leaveSlot and takeSlot paired when the pointer stays the same.
void RenderManager::place(int slot, State* state) {
    State*& current = mCurrentStates[slot];
    if (current == state) return;
    if (current != nullptr) current->leaveSlot();
    if (state != nullptr) state->takeSlot(this);
    current = state;
}

void RenderManager::releaseState(State* state, bool withdraw) {
    RenderManager* manager = state->slotOwner();
    if (manager == nullptr) return;
    if (withdraw && manager->contextIsCurrent()) {
        manager->clearState(state);
        return;
    }
    // The scan goes on after a match, since one state may sit in several slots.
    for (int i = 0; i < STATE_COUNT; ++i) {
        if (manager->mCurrentStates[i] == state) manager->place(i, nullptr);
    }
}

bool RenderManager::contextIsCurrent() const {
    const EGLContext context = mGroup.context();
    // The first test matters on a thread without a context: both sides would then be
    // EGL_NO_CONTEXT and compare equal.
    return context != EGL_NO_CONTEXT && eglGetCurrentContext() == context;
}

void RenderManager::init() {
    glFrontFace(GL_CCW);
    glErrorCheck("RenderManager::init() GL_CCW");
    glCullFace(GL_BACK);
    glErrorCheck("RenderManager::init() GL_BACK");
    glEnable(GL_CULL_FACE);
    glErrorCheck("RenderManager::init() GL_CULL_FACE");
    glEnable(GL_DEPTH_TEST);
    glErrorCheck("RenderManager::init() GL_DEPTH_TEST");
    glDepthFunc(GL_LEQUAL);
    glErrorCheck("RenderManager::init() glDepthFunc");
    glClearDepthf(1.0f);
    glErrorCheck("RenderManager::init() glClearDepth");
    // Desktop GL habit kept for drivers that accept it; ES 2.0 answers GL_INVALID_ENUM, and the
    // read below swallows that so no later check reports it.
    glEnable(0x0DE1 /* GL_TEXTURE_2D */);
    glGetError();
    // The acquire pairs with the release store in detectVendor(), so whoever sees the flag set
    // also sees the type stored before it.
    if (!sVendorKnown.load(std::memory_order_acquire)) detectVendor();
    for (int i = 0; i < STATE_COUNT; ++i) place(i, nullptr);
    mShadow.forget();
    mGroup.attachCurrent();
}

void RenderManager::contextLost() {
    mGroup.contextLost();
}

void RenderManager::forgetContext() {
    for (int i = 0; i < STATE_COUNT; ++i) place(i, nullptr);
    mShadow.forget();
}

bool RenderManager::refusedWithoutContext(const char* tag, const char* outcome) {
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) return false;
    loge_impl(tag, "no GL context is current on this thread: %s", outcome);
    return true;
}

void RenderManager::detectVendor() {
    std::lock_guard<std::mutex> lock(sVendorMutex);
    // A thread that waited for the mutex finds the work already done.
    if (sVendorKnown.load(std::memory_order_relaxed)) return;
    const char* vendor = sVendorStringSource.load()();
    int type = UNKNOWN;
    if (vendor == nullptr) {
        loge_impl("RenderManager", "Vendor string is null");
    } else if (strstr(vendor, "NVIDIA") != nullptr) {
        type = NVIDIA;
    } else if (strstr(vendor, "Imagination") != nullptr) {
        type = IMAGINATION;
    } else if (strstr(vendor, "Qualcomm") != nullptr) {
        type = QUALCOMM;
    } else {
        loge_impl("RenderManager", "Vendor type unknown %s", vendor);
    }
    mVendorType.store(type, std::memory_order_relaxed);
    // A null string is examined again at the next init, as before.
    sVendorKnown.store(vendor != nullptr, std::memory_order_release);
}

void RenderManager::setStates(State** states, Shape3D*) {
    // Consecutive shapes of a sorted bin nearly always share every state.
    if (std::memcmp(states, mCurrentStates, STATE_COUNT * sizeof(State*)) == 0) return;
    for (int i = 0; i < STATE_COUNT; ++i) {
        State* next = states[i];
        State* current = mCurrentStates[i];
        if (next == current) continue;
        // The old state goes first because its postDraw returns to the baseline from which the
        // next preDraw departs; the other way round, it would undo settings just made.
        if (current != nullptr) current->postDraw();
        if (next != nullptr) next->preDraw();
        place(i, next);
    }
}

void RenderManager::clearState(State* state) {
    if (state == nullptr) return;  // empty slots hold nothing to withdraw
    for (int i = 0; i < STATE_COUNT; ++i) {
        if (mCurrentStates[i] == state) {
            state->postDraw();
            place(i, nullptr);
        }
    }
}

// Touches the one slot, even if the same state also sits in another, where clearState() would
// withdraw it from both.
void RenderManager::clearRenderState() {
    if (mCurrentStates[STATE_RENDER] != nullptr) mCurrentStates[STATE_RENDER]->postDraw();
    place(STATE_RENDER, nullptr);
}

int RenderManager::getVendorType() {
    return mVendorType.load(std::memory_order_relaxed);
}

void RenderManager::setVendorStringSource(VendorStringSource source) {
    sVendorStringSource.store(source != nullptr ? source : readGlVendor);
}

// Until an init() examines the string again, getVendorType() answers UNKNOWN.
void RenderManager::forgetVendor() {
    std::lock_guard<std::mutex> lock(sVendorMutex);
    sVendorKnown.store(false, std::memory_order_release);
    mVendorType.store(UNKNOWN, std::memory_order_relaxed);
}

void RenderManager::setLeanDrawing(bool on) {
    if (on == mLeanDrawing) return;
    // Arrays are enabled between lean draws only; outside a frame none is.
    if (!on && mShadow.enabledArrays() != 0) mShadow.leaveClean();
    // Also needed when turning on: draws made while off did not keep the shadow up to date.
    mShadow.forget();
    mLeanDrawing = on;
}

void RenderManager::beginLeanSpan() {
    mShadow.forgetNames();
    mActiveShadow = &mShadow;
    // Set in two places: the manager's pointer lets LeanSpan detect a span already running, and
    // this one lets states find the shadow without knowing their manager.
    GlStateShadow::setActive(&mShadow);
}

void RenderManager::endLeanSpan() {
    mActiveShadow = nullptr;
    GlStateShadow::setActive(nullptr);
}
