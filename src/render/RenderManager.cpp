#include "render/RenderManager.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <mutex>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "render/State.h"

namespace {

int mVendorType = RenderManager::UNKNOWN;
const char* mVendorString = nullptr;

const char* readGlVendor() {
    return reinterpret_cast<const char*>(glGetString(GL_VENDOR));
}

RenderManager::VendorStringSource sVendorStringSource = readGlVendor;

// Every render manager, so that a dying state finds the slots that hold it.
RenderManager* sFirstManager = nullptr;
std::mutex sManagersLock;

}  // namespace

RenderManager::RenderManager(JNIEnv* env, jobject, int, int, unsigned char profiling)
    : mCurrentStates(new State*[STATE_COUNT]()) {
    recordJavaVm(env, profiling != 0);
    std::lock_guard<std::mutex> lock(sManagersLock);
    mNextManager = sFirstManager;
    if (sFirstManager != nullptr) sFirstManager->mPreviousManager = this;
    sFirstManager = this;
}

RenderManager::~RenderManager() {
    {
        std::lock_guard<std::mutex> lock(sManagersLock);
        if (mPreviousManager != nullptr) mPreviousManager->mNextManager = mNextManager;
        if (mNextManager != nullptr) mNextManager->mPreviousManager = mPreviousManager;
        if (sFirstManager == this) sFirstManager = mNextManager;
    }
    delete[] mCurrentStates;
}

void RenderManager::releaseState(State* state, bool withdraw) {
    std::lock_guard<std::mutex> lock(sManagersLock);
    for (RenderManager* manager = sFirstManager; manager != nullptr;
         manager = manager->mNextManager) {
        if (withdraw) {
            manager->clearState(state);
            continue;
        }
        for (int i = 0; i < STATE_COUNT; ++i) {
            if (manager->mCurrentStates[i] == state) manager->mCurrentStates[i] = nullptr;
        }
    }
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
    if (mVendorString == nullptr) detectVendor();
    for (int i = 0; i < STATE_COUNT; ++i) mCurrentStates[i] = nullptr;
}

void RenderManager::forgetContext() {
    for (int i = 0; i < STATE_COUNT; ++i) mCurrentStates[i] = nullptr;
}

void RenderManager::detectVendor() {
    mVendorString = sVendorStringSource();
    if (mVendorString == nullptr) {
        loge_impl("RenderManager", "Vendor string is null");
        mVendorType = UNKNOWN;
    } else if (strstr(mVendorString, "NVIDIA") != nullptr) {
        mVendorType = NVIDIA;
    } else if (strstr(mVendorString, "Imagination") != nullptr) {
        mVendorType = IMAGINATION;
    } else if (strstr(mVendorString, "Qualcomm") != nullptr) {
        mVendorType = QUALCOMM;
    } else {
        loge_impl("RenderManager", "Vendor type unknown %s", mVendorString);
        mVendorType = UNKNOWN;
    }
}

void RenderManager::setStates(State** states, Shape3D*) {
    // Consecutive shapes of a sorted bin nearly always share every state.
    if (std::memcmp(states, mCurrentStates, STATE_COUNT * sizeof(State*)) == 0) return;
    for (int i = 0; i < STATE_COUNT; ++i) {
        State* next = states[i];
        State*& current = mCurrentStates[i];
        if (next == current) continue;
        if (current != nullptr) current->postDraw();
        if (next != nullptr) next->preDraw();
        current = next;
    }
}

void RenderManager::clearState(State* state) {
    if (state == nullptr) return;  // empty slots hold nothing to withdraw
    for (int i = 0; i < STATE_COUNT; ++i) {
        if (mCurrentStates[i] == state) {
            state->postDraw();
            mCurrentStates[i] = nullptr;
        }
    }
}

void RenderManager::clearRenderState() {
    if (mCurrentStates[STATE_RENDER] != nullptr) mCurrentStates[STATE_RENDER]->postDraw();
    mCurrentStates[STATE_RENDER] = nullptr;
}

int RenderManager::getVendorType() {
    return mVendorType;
}

void RenderManager::setVendorStringSource(VendorStringSource source) {
    sVendorStringSource = source != nullptr ? source : readGlVendor;
}

void RenderManager::forgetVendor() {
    mVendorString = nullptr;
    mVendorType = UNKNOWN;
}
