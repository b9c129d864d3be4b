/*
 * Turns the bytes of a POD file into a model and the renderer objects that wrap it, then answers
 * queries about them and drives their animation. The constructor reads the model, repairs it,
 * builds the wrappers and links each shape to the group made for its own node. Everything rests on
 * one shared model: setFrame moves its current frame before refreshing the animated wrappers,
 * while getSceneBound borrows that frame and puts it back. After a failed read the model object
 * still exists but mLoaded stays false, and the object lists stay empty.
 */
#include "pod/PodScene.h"

#include <cmath>
#include <cstring>
#include <set>

#include "bridge/Log.h"
#include "pod/PodCamera.h"
#include "pod/PodGroup.h"
#include "pod/PodLight.h"
#include "pod/PodMesh.h"
#include "pod/PodModel.h"
#include "pod/PodSceneCheck.h"
#include "pod/PodShape.h"

namespace {

constexpr const char* kTag = "POD";

// Shared bounds check behind getShape, getMesh, getLight and getCamera. The scene keeps ownership
// of the object returned, and what only serves to name the kind in the log line.
template <class T>
T* at(const std::vector<std::unique_ptr<T>>& objects, int i, const char* what) {
    if (i < 0 || static_cast<size_t>(i) >= objects.size()) {
        loge_impl(kTag, "No %s %d: the scene has %zu", what, i, objects.size());
        return nullptr;
    }
    return objects[i].get();
}

// The vertices of one mesh through a few matrices: first to grow the box, then, with the box's
// centre known, to find the farthest.
class BoundWalk {
public:
    // A mesh without an interleaved buffer gets a count of 0, so forEach never touches the null
    // pointer and empty() reports true.
    BoundWalk(PodMesh& mesh, const std::vector<matrix4x4>& matrices)
        : mData(static_cast<const unsigned char*>(mesh.getInterleavedBuffer())),
          mStride(mesh.getVertexStride()),
          mCount(mData != nullptr ? mesh.getNumVertices() : 0),
          mMatrices(matrices) {}

    template <class Visit>
    void forEach(Visit visit) const {
        for (int i = 0; i < mCount; ++i) {
            // The position is taken from the first 12 bytes of each vertex. With a stride of 32,
            // vertex 2 is read from bytes 64 to 75.
            float p[3];
            // The interleaved bytes need not be float-aligned.
            std::memcpy(p, mData + static_cast<size_t>(i) * mStride, sizeof(p));
            for (const matrix4x4& m : mMatrices) {
                // The matrix is column-major with the translation in elements 12 to 14. The point
                // is taken with w = 1 and there is no perspective divide, so the bottom row is
                // ignored.
                const float* e = m.m;
                visit(e[0] * p[0] + e[4] * p[1] + e[8] * p[2] + e[12],
                      e[1] * p[0] + e[5] * p[1] + e[9] * p[2] + e[13],
                      e[2] * p[0] + e[6] * p[1] + e[10] * p[2] + e[14]);
            }
        }
    }
    bool empty() const { return mCount == 0 || mMatrices.empty(); }

private:
    const unsigned char* mData;
    int mStride;
    int mCount;
    // Held by reference, so the vector must stay in place for as long as the walk is used.
    const std::vector<matrix4x4>& mMatrices;
};

}  // namespace

bool PodScene::getSceneBound(float frame, PodSceneBound& out) {
    if (!mLoaded || mModel->frameState() == nullptr) return false;
    PodModel& model = *mModel;
    // World and bone matrices are evaluated at the model's current frame, so the requested frame
    // is set for the matrix pass and the old one kept to be restored.
    const float remembered = model.frameState()->frame;
    model.setFrame(frame);
    std::vector<BoundWalk> walks;
    // Sized once for all shapes and never grown, because each walk keeps a reference to its
    // element.
    std::vector<std::vector<matrix4x4>> matrices(mShapes.size());
    for (size_t s = 0; s < mShapes.size(); ++s) {
        PodShape& shape = *mShapes[s];
        const int meshId = shape.getMeshId();
        if (meshId < 0 || static_cast<size_t>(meshId) >= mMeshes.size()) continue;
        const PodNodeData& node = model.nodes[shape.getPodId()];
        const PodMeshData& mesh = model.meshes[meshId];
        if (shape.hasBonePalettes()) {
            for (int b = 0; b < mesh.numBatches; ++b) {
                for (int k = 0; k < mesh.batchBoneCounts[b]; ++k) {
                    // batchBones is a flat table with maxBonesPerBatch slots per batch, used or
                    // not. With a maximum of 8, entry 3 of batch 2 is at 2 * 8 + 3 = 19.
                    const int bone = mesh.batchBones[b * mesh.maxBonesPerBatch + k];
                    if (bone < 0 || static_cast<unsigned int>(bone) >= model.numNodes) continue;
                    matrices[s].push_back(model.getBoneWorldMatrix(node, model.nodes[bone]));
                }
            }
        } else {
            matrix4x4 world;
            model.getWorldMatrix(world, node);
            matrices[s].push_back(world);
        }
        walks.emplace_back(*mMeshes[meshId], matrices[s]);
        // Walks with nothing to visit are dropped here, so an empty list below means that no shape
        // has vertices to bound.
        if (walks.back().empty()) walks.pop_back();
    }
    // The matrices are copies by now, so the frame can go back before the vertices are walked.
    // Doing it ahead of the early return restores it on both paths.
    model.setFrame(remembered);
    if (walks.empty()) return false;

    // An inside-out box: the first finite vertex replaces both ends on each axis.
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const BoundWalk& walk : walks) {
        walk.forEach([&](float x, float y, float z) {
            const float p[3] = {x, y, z};
            for (int i = 0; i < 3; ++i) {
                // fmin and fmax return the other operand when one is NaN, so a NaN coordinate does
                // not spread into the box.
                lo[i] = std::fmin(lo[i], p[i]);
                hi[i] = std::fmax(hi[i], p[i]);
            }
        });
    }
    double c[3];
    // Summed in double, since two large floats could overflow to infinity before the halving.
    for (int i = 0; i < 3; ++i) c[i] = 0.5 * (static_cast<double>(lo[i]) + hi[i]);
    // Squared distances are compared, which leaves a single square root for the end.
    double farthest = 0.0;
    for (const BoundWalk& walk : walks) {
        walk.forEach([&](float x, float y, float z) {
            const double dx = x - c[0], dy = y - c[1], dz = z - c[2];
            farthest = std::fmax(farthest, dx * dx + dy * dy + dz * dz);
        });
    }
    for (int i = 0; i < 3; ++i) {
        out.min[i] = lo[i];
        out.max[i] = hi[i];
        out.center[i] = static_cast<float>(c[i]);
    }
    // Rounded up, so that the farthest vertex is inside in float too.
    out.radius = std::nextafter(static_cast<float>(std::sqrt(farthest)), INFINITY);
    return true;
}

// A set makes bones distinct across batches and meshes: batches naming nodes 4, 5 and 5, 6 add up
// to three bones, not four.
PodSceneTotals PodScene::getTotals() const {
    PodSceneTotals totals{0, 0, 0};
    if (!mLoaded) return totals;
    const PodModel& model = *mModel;
    std::set<int> bones;
    for (unsigned int m = 0; m < model.numMeshes; ++m) {
        const PodMeshData& mesh = model.meshes[m];
        totals.vertices += mesh.numVertices;
        totals.triangles += mesh.numFaces;
        for (int b = 0; b < mesh.numBatches; ++b) {
            for (int k = 0; k < mesh.batchBoneCounts[b]; ++k) {
                bones.insert(mesh.batchBones[b * mesh.maxBonesPerBatch + k]);
            }
        }
    }
    totals.bones = bones.size();
    return totals;
}

const char* PodScene::getReadFailure() const {
    if (mLoaded) return nullptr;
    const char* reason = mModel->readFailure();
    // The reader names every failure it finds; only bytes it was never given have no reason.
    return reason[0] != '\0' ? reason : "no file contents";
}

PodScene::PodScene(const char* data, int size) : mModel(new PodModel()) {
    if (data == nullptr || size < 0 ||
        mModel->readFromMemory(data, static_cast<unsigned int>(size)) != 0) {
        loge_impl(kTag, "Cannot open pod file.");
        return;
    }
    mLoaded = true;
    // Runs before any wrapper is built, so that they are all constructed over the repaired values.
    repairModel();
    PodModel& model = *mModel;
    PodModel* m = mModel.get();
    for (unsigned int i = 0; i < model.numMeshes; ++i) {
        // Meshes receive the shared pointer itself, unlike the other wrappers, which get a raw
        // one.
        mMeshes.emplace_back(new PodMesh(&model.meshes[i], mModel));
    }
    // Nodes are ordered by kind: mesh nodes, lights, cameras, then the rest. With 5 mesh nodes, 2
    // lights and 1 camera, nodes 0 to 4 become shapes, 5 and 6 lights, 7 a camera, and from 8 on a
    // node gets an object only if it is a parent.
    const unsigned int lightsEnd = model.numMeshNodes + model.numLights;
    const unsigned int camerasEnd = lightsEnd + model.numCameras;
    for (unsigned int i = 0; i < model.numNodes; ++i) {
        const int index = static_cast<int>(i);
        if (i < model.numMeshNodes) {
            mShapes.emplace_back(new PodShape(m, index));
        } else if (i < lightsEnd) {
            mLights.emplace_back(new PodLight(m, index));
        } else if (i < camerasEnd) {
            mCameras.emplace_back(new PodCamera(m, index));
        }
        const int parent = model.nodes[i].parentIndex;
        // One group per parent however many children it has. A shape, light or camera node that is
        // a parent gets a group besides its own wrapper.
        if (parent != -1 && mGroups.find(parent) == mGroups.end()) {
            mGroups.emplace(parent, std::unique_ptr<PodGroup>(new PodGroup(m, parent)));
        }
    }
    // A separate pass, because a node's group may be created by a child that comes later in the
    // node order.
    for (const std::unique_ptr<PodShape>& shape : mShapes) {
        auto group = mGroups.find(shape->getPodId());
        if (group == mGroups.end()) continue;
        // The group made for the same node carries the node's transform; the shape hangs below
        // it, so it must not apply that transform a second time.
        shape->setParentId(group->second->getPodId());
        shape->removeModifier(shape->getModifier());
    }
    for (unsigned int i = 0; i < model.numTextures; ++i) {
        mTextureNames.push_back(model.textures[i].fileName);
    }
    // The map iterates in ascending key order, which gives getGroupAt its order by node index.
    for (const auto& entry : mGroups) mGroupArray.push_back(entry.second.get());
}

// Values the reader accepts because they are safe to read, but that GL would refuse at every
// draw: each is replaced here, once, with one line naming what it belonged to.
void PodScene::repairModel() {
    PodModel& model = *mModel;
    for (unsigned int i = 0; i < model.numMaterials; ++i) {
        PodMaterialData& material = model.materials[i];
        // The flags test comes first, so a material that does not blend keeps its stored factors
        // even if they are invalid. getBlendData applies the same test.
        if (material.flags != 1 || !podRepairBlend(material)) continue;
        loge_impl(kTag,
                  "Material %u \"%s\": invalid blend factors or equations replaced by the "
                  "defaults",
                  i, material.name != nullptr ? material.name : "");
    }
    // A phone GPU indexes undefined uniforms with such an index; the mesh is drawn rigid.
    for (unsigned int i = 0; i < model.numMeshes; ++i) {
        PodMeshData& mesh = model.meshes[i];
        PodBadBoneIndex bad;
        if (!podFindBadBoneIndex(mesh, bad)) continue;
        loge_impl(kTag,
                  "Mesh %u: vertex %u of bone batch %d names bone %u of %d; the mesh is drawn "
                  "without its bones",
                  i, bad.vertex, bad.batch, bad.bone, bad.batchBones);
        // Only the count is cleared; the batch arrays stay as they are. getTotals then finds no
        // batches here and leaves this mesh's bones out.
        mesh.numBatches = 0;
    }
}

// Wrappers go before the model they point into, and the non-owning group array before the map that
// owns the groups. The final reset drops only the scene's share of the model.
PodScene::~PodScene() {
    mMeshes.clear();
    mShapes.clear();
    mGroupArray.clear();
    mGroups.clear();
    mLights.clear();
    mCameras.clear();
    mTextureNames.clear();
    mModel.reset();
}

int PodScene::getNumFrames() const {
    // A failed read can leave partly filled numbers in the model, hence the test of mLoaded.
    return mLoaded ? static_cast<int>(mModel->numFrames) : 0;
}

int PodScene::getNumMaterials() const {
    return mLoaded ? static_cast<int>(mModel->numMaterials) : 0;
}

PodShape* PodScene::getShape(int i) const {
    return at(mShapes, i, "shape");
}

PodMesh* PodScene::getMesh(int i) const {
    return at(mMeshes, i, "mesh");
}

PodLight* PodScene::getLight(int i) const {
    return at(mLights, i, "light");
}

PodCamera* PodScene::getCamera(int i) const {
    return at(mCameras, i, "camera");
}

// Looked up by node index, not position: with groups for nodes 3 and 7, getGroup(7) and
// getGroupAt(1) return the same group.
PodGroup* PodScene::getGroup(int nodeIndex) const {
    auto found = mGroups.find(nodeIndex);
    return found != mGroups.end() ? found->second.get() : nullptr;
}

PodGroup* PodScene::getGroupAt(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= mGroupArray.size()) {
        loge_impl(kTag, "No group %d: the scene has %zu", i, mGroupArray.size());
        return nullptr;
    }
    return mGroupArray[i];
}

const char* PodScene::getTextureName(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= mTextureNames.size()) {
        loge_impl(kTag, "No texture %d: the scene has %zu", i, mTextureNames.size());
        return nullptr;
    }
    return mTextureNames[i];
}

int PodScene::getLightType(int i) const {
    const PodLight* light = getLight(i);
    return light != nullptr ? static_cast<int>(light->getPodLightType()) : -1;
}

// Common gate for the material getters; operation puts the caller's name in the log line.
const PodMaterialData* PodScene::material(int i, const char* operation) const {
    if (!mLoaded || i < 0 || static_cast<unsigned int>(i) >= mModel->numMaterials) {
        loge_impl(kTag, "%s: no material %d: the scene has %d", operation, i, getNumMaterials());
        return nullptr;
    }
    return &mModel->materials[i];
}

bool PodScene::getMaterialData(int i, float out[11]) const {
    const PodMaterialData* m = material(i, "getMaterialData");
    if (m == nullptr) return false;
    for (int c = 0; c < 3; ++c) {
        out[c] = m->ambient[c];
        out[3 + c] = m->diffuse[c];
        out[6 + c] = m->specular[c];
    }
    out[9] = m->shininess;
    out[10] = m->opacity;
    return true;
}

bool PodScene::getBlendData(int i, int out[6]) const {
    const PodMaterialData* m = material(i, "getBlendData");
    if (m == nullptr || m->flags != 1) return false;
    out[0] = static_cast<int>(m->blendSrcRgb);
    out[1] = static_cast<int>(m->blendDstRgb);
    out[2] = static_cast<int>(m->blendSrcAlpha);
    out[3] = static_cast<int>(m->blendDstAlpha);
    out[4] = static_cast<int>(m->blendOpRgb);
    out[5] = static_cast<int>(m->blendOpAlpha);
    return true;
}

void PodScene::getBackgroundColor(float out[3]) const {
    for (int c = 0; c < 3; ++c) out[c] = mModel->backgroundColor[c];
}

void PodScene::getAmbientColor(float out[3]) const {
    for (int c = 0; c < 3; ++c) out[c] = mModel->ambientColor[c];
}

void PodScene::setFrame(float frame) {
    if (!mLoaded) return;
    // The model must move first, as the wrappers re-evaluate themselves from it. Those without
    // animation are skipped and keep their transform.
    mModel->setFrame(frame);
    for (const std::unique_ptr<PodShape>& shape : mShapes) {
        if (shape->hasAnimation()) shape->updateTransform();
    }
    for (PodGroup* group : mGroupArray) {
        if (group->hasAnimation()) group->updateTransform();
    }
    for (const std::unique_ptr<PodLight>& light : mLights) {
        if (light->hasAnimation()) light->updateTransform();
    }
    for (const std::unique_ptr<PodCamera>& camera : mCameras) {
        if (camera->hasAnimation()) camera->updateTransform();
    }
}
