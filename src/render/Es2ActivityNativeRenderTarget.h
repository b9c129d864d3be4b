// The on-screen target: the window surface current in the GL context. It binds nothing and
// leaves the viewport to the camera's passes; a frame starts by withdrawing the render state
// and clearing colour and depth.
#pragma once

#include "render/RenderTarget.h"

class Es2ActivityNativeRenderTarget : public RenderTarget {
public:
    Es2ActivityNativeRenderTarget() = default;

    void preDraw() override;
    void postDraw() override;
};
