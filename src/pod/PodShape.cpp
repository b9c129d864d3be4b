#include "pod/PodShape.h"

#include <cmath>
#include <new>

#include "bridge/Log.h"
#include "math/Matrix3x3.h"
#include "pod/PodModel.h"

namespace {

// Shaders hold palettes of this many bones; files that use fewer per batch still get a full one.
constexpr int kMinPaletteBones = 8;

// Whether a node or any of its ancestors has animation keys: a bone moves with its parents.
bool movesWithAncestors(const PodModel& model, int node) {
    // The reader guarantees the parent links end; the count is a second guard.
    for (unsigned int steps = 0; node >= 0 && steps <= model.numNodes; ++steps) {
        if (model.nodes[node].animationFlags != 0) return true;
        node = model.nodes[node].parentIndex;
    }
    return false;
}

}  // namespace

PodShape::PodShape(PodModel* model, int index)
    : PodNode(model, index), mMesh(&model->meshes[model->nodes[index].index]) {
    const PodMeshData& mesh = *mMesh;
    if (mesh.numBatches > 0) {
        for (int b = 0; b < mesh.numBatches && !mBonesMove; ++b) {
            for (int k = 0; k < mesh.batchBoneCounts[b] && !mBonesMove; ++k) {
                mBonesMove =
                    movesWithAncestors(*model, mesh.batchBones[b * mesh.maxBonesPerBatch + k]);
            }
        }
        const int size =
            mesh.maxBonesPerBatch > kMinPaletteBones ? mesh.maxBonesPerBatch : kMinPaletteBones;
        const size_t batches = static_cast<size_t>(mesh.numBatches);
        const size_t entries = batches * static_cast<size_t>(size);
        mPaletteStore.reset(new (std::nothrow) float[entries * kMatrixFloats]());
        mNormalPaletteStore.reset(new (std::nothrow) float[entries * kNormalMatrixFloats]());
        mPalettes.reset(new (std::nothrow) float*[batches]);
        mNormalPalettes.reset(new (std::nothrow) float*[batches]);
        if (mPaletteStore && mNormalPaletteStore && mPalettes && mNormalPalettes) {
            mPaletteSize = size;
            for (size_t b = 0; b < batches; ++b) {
                mPalettes[b] = mPaletteStore.get() + b * size * kMatrixFloats;
                mNormalPalettes[b] = mNormalPaletteStore.get() + b * size * kNormalMatrixFloats;
            }
            setBoneTransforms(mPalettes.get(), mNormalPalettes.get());
        } else {
            // Without palettes the shape is drawn unskinned, by the ordinary path.
            loge_impl("POD", "No memory for the bone palettes of %d batches", mesh.numBatches);
            mPaletteStore.reset();
            mNormalPaletteStore.reset();
            mPalettes.reset();
            mNormalPalettes.reset();
        }
    }
    addModifier(mModifier.get());
    applyCurrentTransform();
    setWorldTransformDirty();
}

PodShape::~PodShape() {
    setBoneTransforms(nullptr, nullptr);
}

bool PodShape::updateWorldTransform() {
    Shape3D::updateWorldTransform();
    return mPalettes != nullptr;
}

bool PodShape::hasAnimation() {
    if (mModel->numFrames == 0) return false;
    if (mNode->animationFlags != 0) return true;
    return mMesh->faces.data != nullptr && mMesh->boneIndices.n != 0 && mMesh->boneWeights.n != 0 &&
           mBonesMove;
}

void PodShape::updateTransform() {
    applyCurrentTransform();
    setWorldTransformDirty();
}

bool PodShape::isSkinned() const {
    return mMesh->numBatches > 0;
}

void PodShape::updateTransformBones() {
    if (mPalettes == nullptr) return;
    const PodMeshData& mesh = *mMesh;
    for (int b = 0; b < mesh.numBatches; ++b) {
        float* matrices = mPalettes[b];
        float* normalMatrices = mNormalPalettes[b];
        const int* bones = mesh.batchBones + b * mesh.maxBonesPerBatch;
        for (int k = 0; k < mesh.batchBoneCounts[b]; ++k) {
            const matrix4x4 m = mModel->getBoneWorldMatrix(*mNode, mModel->nodes[bones[k]]);
            float* out = matrices + k * kMatrixFloats;
            for (int i = 0; i < kMatrixFloats; ++i) out[i] = m.m[i];

            float* normal = normalMatrices + k * kNormalMatrixFloats;
            const matrix3x3 upper(m);
            const float det = determinantM3(upper.m);
            if (det == 0.0f || !std::isfinite(det)) {
                // A bone scaled to nothing has no inverse; its vertices collapse, and a zero
                // normal matrix keeps NaNs out of the normals they share with other bones.
                for (int i = 0; i < kNormalMatrixFloats; ++i) normal[i] = 0.0f;
                continue;
            }
            float inverse[9];
            inverseM3(inverse, upper.m);
            for (int c = 0; c < 3; ++c) {
                for (int r = 0; r < 3; ++r) normal[3 * c + r] = inverse[3 * r + c];
            }
        }
    }
}

int PodShape::getMeshId() const {
    return mNode->index;
}

int PodShape::getMaterialId() const {
    return mNode->materialIndex;
}

int PodShape::getTextureId() const {
    const int material = mNode->materialIndex;
    if (material < 0 || static_cast<unsigned int>(material) >= mModel->numMaterials) {
        loge_impl("PODSHAPE", "returning -1 for texture id");
        return -1;
    }
    return mModel->materials[material].diffuseTexture;
}
