// Strings from a model file handed to the managed side. Names in POD files are plain bytes in
// whatever encoding the exporting tool used, while NewStringUTF requires modified UTF-8 and is
// undefined for anything else, so bytes that do not form it are replaced by '?'.
#pragma once

#include <jni.h>

// A new string, or null for a null name.
jstring newStringFromModel(JNIEnv* env, const char* name);
