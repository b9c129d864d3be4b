/*
 * Starts a frame through RenderTarget's shared clearing, passing its own log tag.
 */
#include "render/Es2ActivityNativeRenderTarget.h"

void Es2ActivityNativeRenderTarget::preDraw() {
    withdrawRenderStateAndClear("Es2ActivityNativeRenderTarget");
}
