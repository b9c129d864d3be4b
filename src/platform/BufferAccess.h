// The one door to the memory behind a java.nio.Buffer: the native address of a direct buffer,
// or the managed array behind a heap buffer and the byte offset into it, in both cases at the
// buffer's current position. On a device the calls go to the runtime's own accessor class; on a
// host they are made of standard JNI calls (direct-buffer functions and the public Buffer
// methods), so the callers are the same code on both.
//
// A heap buffer's array can move: read it only between GetPrimitiveArrayCritical and its
// release. All calls belong to the GL thread; the first one looks the classes up and keeps them.
#pragma once

#include <jni.h>

namespace platform {

// Address of the element at the buffer's position, for a direct buffer; 0 for a buffer backed
// by a managed array, and for null.
jlong getBasePointer(JNIEnv* env, jobject buffer);
// The array behind a heap buffer, as a new local reference; null for a direct buffer, for a
// read-only heap buffer (its array is not reachable) and for null.
jobject getBaseArray(JNIEnv* env, jobject buffer);
// Byte offset within getBaseArray's array of the element at the buffer's position; 0 when
// there is no such array.
jint getBaseArrayOffset(JNIEnv* env, jobject buffer);

}  // namespace platform
