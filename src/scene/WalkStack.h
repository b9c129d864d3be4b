// The stack of a walk through a tree that a caller built, which may be deeper than the machine
// stack allows. It grows without exceptions (push answers false when memory runs out) and keeps
// its memory, so that a walk no deeper than an earlier one allocates nothing; a walk started
// while another is in progress on the same stack works above it (remember size(), stop there).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <type_traits>

template <class T>
class WalkStack {
    static_assert(std::is_trivially_copyable<T>::value, "entries are moved with realloc");

public:
    WalkStack() = default;
    ~WalkStack() { std::free(mItems); }
    WalkStack(const WalkStack&) = delete;
    WalkStack& operator=(const WalkStack&) = delete;

    bool push(const T& item) {
        if (mSize == mCapacity && !grow()) return false;
        mItems[mSize++] = item;
        return true;
    }
    void pop() { --mSize; }
    // Entries move when the stack grows: hold an index, not a reference, across a push.
    T& top() { return mItems[mSize - 1]; }
    T& operator[](size_t at) { return mItems[at]; }
    const T& operator[](size_t at) const { return mItems[at]; }
    size_t size() const { return mSize; }
    // Keeps the memory.
    void clear() { mSize = 0; }

private:
    bool grow() {
        const size_t capacity = mCapacity == 0 ? 256 : mCapacity * 2;
        void* grown = std::realloc(mItems, capacity * sizeof(T));
        if (grown == nullptr) return false;
        mItems = static_cast<T*>(grown);
        mCapacity = capacity;
        return true;
    }

    T* mItems = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
};
