// A value looked up once for the process and read freely afterwards, such as JNI class and
// method IDs: the first callers, on any thread, look it up under a mutex, one at a time, until a
// lookup succeeds; from then on a read is one atomic load. A failed lookup (a class missing, an
// exception pending) is tried again by the next call, as a plain cache would.
#pragma once

#include <atomic>
#include <mutex>

namespace platform {

template <class T>
class WriteOnce {
public:
    // lookup(T&) fills the value and answers whether it succeeded; a failed one must leave
    // nothing of its own behind (it is given an empty value each time).
    template <class Lookup>
    const T* get(Lookup lookup) {
        const T* ready = mReady.load(std::memory_order_acquire);
        if (ready != nullptr) return ready;
        std::lock_guard<std::mutex> lock(mMutex);
        ready = mReady.load(std::memory_order_relaxed);
        if (ready != nullptr) return ready;
        mValue = T();
        if (!lookup(mValue)) return nullptr;
        mReady.store(&mValue, std::memory_order_release);
        return &mValue;
    }

private:
    T mValue{};
    std::mutex mMutex;
    std::atomic<const T*> mReady{nullptr};
};

}  // namespace platform
