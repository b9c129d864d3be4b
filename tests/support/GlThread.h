// A GL thread of its own: a thread with a headless context current on it (GlContext), which
// runs the tasks it is given, one at a time, in order. What an app's second view (a second
// GLSurfaceView with its own GL thread) looks like to the library.
//
// run() hands a task over and waits for it; start() hands it over and returns, wait() then
// waits for everything started. replaceContext() destroys the thread's context and makes a new
// one current (a view whose surface was recreated); a task of the thread's own calls
// replaceContextFromTask() instead. The destructor destroys the context on the
// thread and ends it, as a view's GL thread ends when it is detached.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "support/GlContext.h"

namespace testsupport {

class GlThread {
public:
    explicit GlThread(int width = 64, int height = 64);
    ~GlThread();
    GlThread(const GlThread&) = delete;
    GlThread& operator=(const GlThread&) = delete;

    void run(std::function<void()> task);
    void start(std::function<void()> task);
    void wait();
    void replaceContext();
    // The same from inside one of the thread's own tasks.
    void replaceContextFromTask();

    // Whether the thread's context was made (valid() of its GlContext).
    bool valid();
    std::thread::id id() const { return mThread.get_id(); }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

private:
    void loop();

    int mWidth;
    int mHeight;
    std::unique_ptr<GlContext> mContext;  // made, replaced and destroyed on the thread only
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::function<void()>> mTasks;
    int mUnfinished = 0;
    bool mStopping = false;
    std::thread mThread;
};

}  // namespace testsupport
