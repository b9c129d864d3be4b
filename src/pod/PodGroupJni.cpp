// PodGroup natives: the handle is the group's (Node) handle from PodLoader.getGroupImpl or
// getGroupAtImpl.
#include <jni.h>

#include "bridge/Handle.h"
#include "pod/PodGroup.h"

#define POD_GROUP_JNI(name) Java_com_veltrano_lumenx_utils_podloader_PodGroup_##name

extern "C" {

JNIEXPORT jlong JNICALL POD_GROUP_JNI(getPodNodePtr)(JNIEnv*, jobject, jlong handle) {
    PodGroup* group = fromHandle<PodGroup>(handle);
    return group != nullptr ? toHandle(static_cast<PodNode*>(group)) : 0;
}

}  // extern "C"
