#include "render/RenderBin.h"

#include <mutex>

#include "bridge/Log.h"
#include "render/Camera.h"
#include "render/RenderBinParallaxTransparency.h"
#include "render/RenderBinPickOnly.h"
#include "render/RenderBinShaderState.h"
#include "render/RenderManager.h"

namespace {

// Bins are made and destroyed on every view's thread, and a shape destroyed anywhere walks the
// list: its links change under this mutex, taken at construction and destruction only.
std::mutex sBinListMutex;

}  // namespace

RenderBin* RenderBin::sFirstBin = nullptr;

RenderBin::RenderBin(int pass) : mPass(pass) {
    std::lock_guard<std::mutex> lock(sBinListMutex);
    mNextBin = sFirstBin;
    if (sFirstBin != nullptr) sFirstBin->mPreviousBin = this;
    sFirstBin = this;
}

void RenderBin::drawPass(int pass, Camera* camera) {
    // Once per call, not per shape: without a context every GL call of the frame would be lost,
    // and a shader built now would fail for good.
    if (RenderManager::refusedWithoutContext("RenderBin", "nothing drawn")) return;
    if (RenderManager* renderManager = camera->getRenderManager()) {
        renderManager->enterGlThreadCall("RenderBin");
    }
    draw(pass, camera);
}

RenderBin::~RenderBin() {
    std::lock_guard<std::mutex> lock(sBinListMutex);
    if (mPreviousBin != nullptr) mPreviousBin->mNextBin = mNextBin;
    if (mNextBin != nullptr) mNextBin->mPreviousBin = mPreviousBin;
    if (sFirstBin == this) sFirstBin = mNextBin;
}

void RenderBin::removeFromAllBins(Shape3D* shape) {
    std::lock_guard<std::mutex> lock(sBinListMutex);
    for (RenderBin* bin = sFirstBin; bin != nullptr; bin = bin->mNextBin) {
        // removeShape3D takes one entry at a time, and a shape may be held more than once.
        for (int count = bin->getTotalShapeCount(); count > 0; --count) {
            const int before = bin->getTotalShapeCount();
            bin->removeShape3D(shape);
            if (bin->getTotalShapeCount() == before) break;
        }
    }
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
