// Every native method the managed side binds by name must be exported from the built library
// under its mangled name. The table grows with each class that gains its natives.
#include <dlfcn.h>
#include <gtest/gtest.h>


namespace {

const char* const kExported[] = {
    "Java_com_veltrano_lumenx_World3D_getApiVersion",
    "Java_com_veltrano_lumenx_vecmath_Matrix3f_multiplyM3M3",
    "Java_com_veltrano_lumenx_vecmath_Matrix3f_multiplyM3V3",
    "Java_com_veltrano_lumenx_vecmath_Matrix3f_invertM3",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_addChildImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_addModifierImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_computeTransformImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_destroyImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_getLocalTransformImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_getWorldRotationImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_getWorldScaleImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_getWorldTransformImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_getWorldTranslationImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_initNative",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_notifyTransformChanged",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_removeChildImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_removeModifierImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_setIdImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_setLocalTransformImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_setParentImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Node_setVisibilityImpl",
    "Java_com_veltrano_lumenx_Modifier_initNative",
    "Java_com_veltrano_lumenx_Modifier_setTransformImpl",
    "Java_com_veltrano_lumenx_Modifier_destroyImpl",
    "Java_com_veltrano_lumenx_utils_ForwardFacingModifier_initNative",
    "Java_com_veltrano_lumenx_utils_ForwardFacingModifier_destroyImpl",
};

TEST(ExportedMethods, EveryBoundNameIsExportedFromTheLibrary) {
    void* library = dlopen(NR_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : kExported) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    dlclose(library);
}

}  // namespace
