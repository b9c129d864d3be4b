// Native handles: a jlong holding the object's address, 0 for none. Handles are not validated;
// the managed side owns every lifetime and never passes a destroyed handle.
#pragma once

#include <jni.h>

#include <cstdint>

template <class T>
inline T* fromHandle(jlong handle) {
    return reinterpret_cast<T*>(static_cast<intptr_t>(handle));
}

template <class T>
inline jlong toHandle(T* object) {
    return static_cast<jlong>(reinterpret_cast<intptr_t>(object));
}

// destroyImpl of every class: deletes through the virtual destructor; 0 does nothing.
template <class T>
inline void destroyHandle(jlong handle) {
    delete fromHandle<T>(handle);
}
