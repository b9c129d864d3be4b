// Native handles: a jlong holding the object's address, 0 for none. Handles are not validated
// beyond 0: the managed peers refuse a destroyed peer, whose handle is 0, and the natives whose
// handle arguments must name an object refuse 0 too (refusedNullHandle), for callers that pass
// handles themselves.
#pragma once

#include <jni.h>

#include <cstdint>

#include "bridge/Log.h"

template <class T>
inline T* fromHandle(jlong handle) {
    return reinterpret_cast<T*>(static_cast<intptr_t>(handle));
}

template <class T>
inline jlong toHandle(T* object) {
    return static_cast<jlong>(reinterpret_cast<intptr_t>(object));
}

// For a handle argument that must name an object: true, after one log line under the tag
// ("METHOD: ARGUMENT handle 0 refused"), when it is 0; the method then does nothing instead of
// following a null pointer. Arguments where 0 means none do not come here.
inline bool refusedNullHandle(jlong handle, const char* tag, const char* method,
                              const char* argument) {
    if (handle != 0) return false;
    loge_impl(tag, "%s: %s handle 0 refused", method, argument);
    return true;
}

// destroyImpl of every class: deletes through the virtual destructor; 0 does nothing.
template <class T>
inline void destroyHandle(jlong handle) {
    delete fromHandle<T>(handle);
}
