#include "render/RenderBinShaderState.h"

#include <algorithm>
#include <cstdint>

#include "render/RenderBinEntries.h"
#include "render/Shape3D.h"

int sShaderPass = 0;

namespace {

// The shader state's identity as the sort key; no state sorts first. The full address is
// compared: cut to 32 bits on a 64-bit process, two states could share a key and interleave.
uintptr_t shaderKey(const RBSSShapeHolder& holder) {
    return reinterpret_cast<uintptr_t>(holder.shape->getState(STATE_SHADER, sShaderPass));
}

}  // namespace

bool ShaderSort(const RBSSShapeHolder& a, const RBSSShapeHolder& b) {
    return shaderKey(a) < shaderKey(b);
}

void RenderBinShaderState::removeShape3D(Shape3D* shape) {
    removeFirstEntry(mShapes, shape);
}

void RenderBinShaderState::sort(Camera* camera) {
    sShaderPass = mPass;
    for (RBSSShapeHolder& holder : mShapes) {
        const bool inFrustum = holder.shape->inFrustum(camera) != 0;
        holder.visible = inFrustum && holder.shape->isVisible();
    }
    std::stable_sort(mShapes.begin(), mShapes.end(), ShaderSort);
}

void RenderBinShaderState::draw(int pass, Camera* camera) {
    mRenderedShapeCount = 0;
    sort(camera);
    for (RBSSShapeHolder& holder : mShapes) {
        if (!holder.visible) continue;
        if (holder.shape->draw(pass, camera)) ++mRenderedShapeCount;
    }
}
