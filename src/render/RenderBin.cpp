#include "render/RenderBin.h"

#include "bridge/Log.h"
#include "render/Camera.h"
#include "render/RenderBinParallaxTransparency.h"
#include "render/RenderBinPickOnly.h"
#include "render/RenderBinShaderState.h"
#include "render/RenderManager.h"
#include "render/Shape3D.h"

void RenderBin::clear() {
    clearEntries();
    mListings.clear();
}

void RenderBin::addShape3D(Shape3D* shape) {
    addEntry(shape);
    if (shape != nullptr) mListings.add(shape, shape->bins());
}

// The natives pass a null handle through: it was never listed.
void RenderBin::removeShape3D(Shape3D* shape) {
    if (shape == nullptr) return;
    removeEntry(shape);
    mListings.remove(shape->bins());
}

void RenderBin::shapeLost(void* bin, void* shape) {
    static_cast<RenderBin*>(bin)->removeEntry(static_cast<Shape3D*>(shape));
}

void RenderBin::drawPass(int pass, Camera* camera) {
    // Once per call, not per shape: without a context every GL call of the frame would be lost,
    // and a shader built now would fail for good.
    if (RenderManager::refusedWithoutContext("RenderBin", "nothing drawn")) return;
    RenderManager* renderManager = camera->getRenderManager();
    if (renderManager != nullptr) renderManager->enterGlThreadCall("RenderBin");
    LeanSpan lean(renderManager, mDrawLabel);
    draw(pass, camera);
}

void RenderBin::noteMissingPickRegions(Camera* camera) {
    if (camera == nullptr || !camera->firstDrawWithoutPickRegions()) return;
    logw_impl("RenderBin", "camera has no pick regions: nothing is drawn; call setPickRegionSize");
}

RenderBin* RenderBin::create(int kind, int pass) {
    switch (kind) {
        case PARALLAX_TRANSPARENCY: return new RenderBinParallaxTransparency(pass);
        case SHADER_STATE: return new RenderBinShaderState(pass);
        case PICK_ONLY: return new RenderBinPickOnly(pass);
        default: return nullptr;
    }
}
