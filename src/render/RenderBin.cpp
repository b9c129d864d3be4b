#include "render/RenderBin.h"

#include "render/RenderBinParallaxTransparency.h"
#include "render/RenderBinPickOnly.h"
#include "render/RenderBinShaderState.h"

RenderBin* RenderBin::create(int kind, int pass) {
    switch (kind) {
        case PARALLAX_TRANSPARENCY: return new RenderBinParallaxTransparency(pass);
        case SHADER_STATE: return new RenderBinShaderState(pass);
        case PICK_ONLY: return new RenderBinPickOnly(pass);
        default: return nullptr;
    }
}
