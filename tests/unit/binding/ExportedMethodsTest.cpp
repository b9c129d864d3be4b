// Every native method the managed side declares must be exported from the built library under
// its mangled name. The names are not written here: the build takes them from the native
// declarations in java/ (javac -h), so a native added there cannot be forgotten here.
//
// The declared natives are the managed interface of 213 methods plus the few this library adds
// beyond it (kAddedNatives); the count of the interface stays pinned, so a native that is
// dropped, renamed or added without being named below fails the count.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#ifndef NR_NO_NATIVE_NAMES

namespace {

const char* const kDeclaredNatives[] = {
#include "NativeMethodNames.inc"
};

// Natives beyond the managed interface: the KTX upload of the compressed image, the
// context-loss calls (for all contexts and for one render manager's), and the helpers of the
// managed API (read failure, bounds, picking, bones).
const char* const kAddedNatives[] = {
    "Java_com_veltrano_lumenx_android_renderer_Es2CompressedTextureImage_bindKtxImpl",
    "Java_com_veltrano_lumenx_World3D_contextLost",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderManager_contextLostImpl",
    "Java_com_veltrano_lumenx_utils_podloader_PodLoader_getReadFailureImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Camera_rayThroughPixelImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Shape3D_pickNearestImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Shape3D_getWorldBoundImpl",
    "Java_com_veltrano_lumenx_utils_podloader_PodLoader_getSceneBoundImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Shape3D_hasBonesImpl",
    "Java_com_veltrano_lumenx_utils_podloader_PodShape_isSkinnedImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderManager_setLeanDrawingImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderManager_invalidateGlStateImpl",
};

constexpr size_t kInterfaceNatives = 213;

bool isDeclared(const char* name) {
    return std::any_of(std::begin(kDeclaredNatives), std::end(kDeclaredNatives),
                       [name](const char* d) { return std::strcmp(d, name) == 0; });
}

TEST(ExportedMethods, EveryDeclaredNativeIsExportedFromTheLibrary) {
    void* library = dlopen(NR_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : kDeclaredNatives) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    dlclose(library);
}

TEST(ExportedMethods, TheDeclaredNativesAreTheInterfaceAndTheAddedOnes) {
    for (const char* name : kAddedNatives) EXPECT_TRUE(isDeclared(name)) << name;
    EXPECT_EQ(std::size(kDeclaredNatives) - std::size(kAddedNatives), kInterfaceNatives);
}

}  // namespace

#endif  // NR_NO_NATIVE_NAMES
