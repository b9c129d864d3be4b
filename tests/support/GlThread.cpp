/*
 * Callers queue tasks under mMutex and loop() runs them on the worker, with mChanged signalling
 * both new work and finished work. mUnfinished counts queued tasks plus the running one, so wait()
 * returns once neither is left. Context changes go through tasks to stay on the worker.
 */
#include "support/GlThread.h"

#include <utility>

namespace testsupport {

GlThread::GlThread(int width, int height)
    : mWidth(width), mHeight(height), mThread([this] { loop(); }) {
    run([this] { mContext = std::make_unique<GlContext>(mWidth, mHeight); });
}

GlThread::~GlThread() {
    run([this] { mContext.reset(); });
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    mThread.join();
}

void GlThread::run(std::function<void()> task) {
    start(std::move(task));
    wait();
}

void GlThread::start(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTasks.push_back(std::move(task));
        ++mUnfinished;
    }
    mChanged.notify_all();
}

void GlThread::wait() {
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return mUnfinished == 0; });
}

void GlThread::replaceContext() {
    run([this] { replaceContextFromTask(); });
}

void GlThread::replaceContextFromTask() {
    // Without this reset the old context would still exist while the new one is made.
    mContext.reset();
    mContext = std::make_unique<GlContext>(mWidth, mHeight);
}

bool GlThread::valid() {
    bool valid = false;
    run([this, &valid] { valid = mContext != nullptr && mContext->valid(); });
    return valid;
}

void GlThread::loop() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mChanged.wait(lock, [this] { return mStopping || !mTasks.empty(); });
        if (mTasks.empty()) return;  // stopping, nothing left
        std::function<void()> task = std::move(mTasks.front());
        mTasks.pop_front();
        // Unlocked so that start() works meanwhile, even from the task itself; run() or wait()
        // there would never return, since mUnfinished still counts this task.
        lock.unlock();
        task();
        lock.lock();
        --mUnfinished;
        mChanged.notify_all();
    }
}

}  // namespace testsupport
