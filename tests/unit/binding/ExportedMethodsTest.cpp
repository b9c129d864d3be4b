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
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2MaterialState_initNative",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2MaterialState_setAmbientColorImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2MaterialState_setDiffuseColorImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2MaterialState_setSpecularColorImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2MaterialState_setShininessImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2MaterialState_setAlphaImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_initNative",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_destroyImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_setTypeImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_getTypeImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_setDirectionImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_getDirectionImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_setColorImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_getColorImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_setAmbientColorImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_getAmbientColorImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_setAttenuationImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_getAttenuationImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_setFalloffImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_getFalloffImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_setSpecCoefImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_getSpecCoefImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_setWorldTransformImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2LightState_initNative",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2LightState_addOrRemoveLight",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderManager_initNative",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderManager_initImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2State_setLiveImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2State_destroyImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderState_initNative",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderState_setDepthTestImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderState_setCullFaceImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderState_setColorMaskImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderState_setRenderOffsetImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2BlendState_initNative",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2BlendState_setBlendFuncImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2BlendState_setBlendOpImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Texture2DState_initNative",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Texture2DState_setTextureImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Texture2DState_setWrapImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Texture2DState_setMagFilterImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Texture2DState_setMinFilterImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Texture2DState_setTileFactorImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Texture2DState_shadowOffsetImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Texture2DState_sheenOffsetImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Texture2DState_setUvTransformImpl",
    "Java_com_veltrano_lumenx_renderer_nativees2_Es2Texture2DState_getUvTransformImpl",
    "Java_com_veltrano_lumenx_android_renderer_Es2BitmapTextureImage_initNative",
    "Java_com_veltrano_lumenx_android_renderer_Es2BitmapTextureImage_setLiveImpl",
    "Java_com_veltrano_lumenx_android_renderer_Es2BitmapTextureImage_destroyImpl",
    "Java_com_veltrano_lumenx_android_renderer_Es2BitmapTextureImage_bindImageImpl",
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
