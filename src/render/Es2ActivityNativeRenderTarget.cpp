/*
 * Brackets a frame on the window surface: preDraw starts it only with a GL context, postDraw hands
 * over to leaveLeanFrame.
 */
#include "render/Es2ActivityNativeRenderTarget.h"

#include "render/RenderManager.h"

void Es2ActivityNativeRenderTarget::preDraw() {
    constexpr const char* kTag = "Es2ActivityNativeRenderTarget";
    if (RenderManager::refusedWithoutContext(kTag, "frame not started")) return;
    withdrawRenderStateAndClear(kTag);
}

void Es2ActivityNativeRenderTarget::postDraw() {
    leaveLeanFrame("Es2ActivityNativeRenderTarget::postDraw()");
}
