// A mesh node of a PodModel as a drawable shape. Its PodNode part carries the node's animated
// transform as a pre-modifier; for a skinned mesh the shape also owns the bone palettes skinned
// drawing reads (Shape3D::getBoneTransform / getBoneTransformIT), recomputed from the model
// whenever the shape's transform is.
//
// Palettes: one per bone batch, each max(8, the mesh's maximum bones per batch) entries, so a
// file whose batches hold more than 8 bones is drawn with all of them instead of overrunning.
// Entry k of batch b is the skinning matrix of the batch's bone k (16 floats, column-major)
// and, in the second palette, the inverse transpose of its upper-left 3x3 (9 floats) for
// normals. Entries past a batch's bone count stay zero.
#pragma once

#include <memory>

#include "pod/PodNode.h"
#include "render/Shape3D.h"

struct PodMeshData;

class PodShape : public Shape3D, public PodNode {
public:
    // index must be a mesh node of the model.
    PodShape(PodModel* model, int index);
    ~PodShape() override;

    const char* getName() const override { return getNodeName(); }

    // PodNode. Animated also when the node is still but a bone of its batches (or an ancestor
    // of one) moves, since the palettes must then follow.
    bool hasAnimation() override;
    // Evaluates at the current frame, hands the result to the modifier and marks the shape
    // dirty, so that the next computation also refreshes the palettes.
    void updateTransform() override;

    // Recomputes both palettes at the model's current frame.
    void updateTransformBones();

    // The node's mesh and material indices as stored.
    int getMeshId() const;
    int getMaterialId() const;
    // The diffuse texture index of the node's material as stored; -1, with the log line
    // "returning -1 for texture id" (tag "PODSHAPE"), when the node has no material of the
    // scene (-1, or an index past the materials).
    int getTextureId() const;

    const PodMeshData* getMesh() const { return mMesh; }
    int getPaletteSize() const { return mPaletteSize; }
    bool hasBonePalettes() const { return mPalettes != nullptr; }
    // Whether the node's mesh has bone batches (after the load's repairs, which draw a mesh
    // with bones past its batches rigid).
    bool isSkinned() const;

protected:
    // Node: the ordinary computation; a recomputed shape with palettes recomputes them once
    // its subtree is done.
    bool updateWorldTransform() override;
    void childrenComputed() override { updateTransformBones(); }

private:
    static constexpr int kMatrixFloats = 16;
    static constexpr int kNormalMatrixFloats = 9;

    const PodMeshData* mMesh;
    bool mBonesMove = false;
    int mPaletteSize = 0;
    // One block each for all batches; the per-batch pointers point into them.
    std::unique_ptr<float[]> mPaletteStore;
    std::unique_ptr<float[]> mNormalPaletteStore;
    std::unique_ptr<float*[]> mPalettes;
    std::unique_ptr<float*[]> mNormalPalettes;
};
