// A POD file read into a PodModel and turned into renderer objects: a PodMesh per mesh, a
// PodShape per mesh node, a PodLight per light, a PodCamera per camera, and a PodGroup per node
// index that is the parent of another node. The managed side enumerates them (PodLoader),
// builds the hierarchy from the parent ids, and drives the animation with setFrame.
//
// Loading also repairs what GL would refuse or misdraw, with one log line (tag "POD") naming
// what it belonged to: a blending material's factors and equations that are no GL ES 2
// enumerants become the defaults; a mesh whose vertices name bones past their batch's bone
// count loses its bone batches and is drawn rigid.
//
// The scene owns the model and every wrapper; destroying it destroys them all, so the managed
// side detaches the wrappers from its own nodes and stops using their handles first. Geometry
// filled from a mesh shares the model with the scene and keeps it past the scene's end. A file
// that cannot be read leaves a scene without objects (every count 0).
//
// Index arguments are checked: an index outside its array is logged (tag "POD") and answered
// with null, false or the value named below, never read.
#pragma once

#include <map>
#include <memory>
#include <vector>

class PodCamera;
class PodGroup;
class PodLight;
class PodMesh;
class PodModel;
class PodShape;
struct PodMaterialData;

// The space a scene takes at one frame, in the file's world space: the box of every vertex of
// every mesh node, and a sphere about the box's centre that holds them all.
struct PodSceneBound {
    float min[3];
    float max[3];
    float center[3];
    float radius;
};

// What the meshes hold, over the meshes as stored: vertices, triangles, and the distinct nodes
// their bone batches name.
struct PodSceneTotals {
    unsigned long vertices;
    unsigned long triangles;
    unsigned long bones;
};

class PodScene {
public:
    // data need only live through the call: the model copies what it keeps.
    PodScene(const char* data, int size);
    ~PodScene();
    PodScene(const PodScene&) = delete;
    PodScene& operator=(const PodScene&) = delete;

    bool isLoaded() const { return mLoaded; }
    // Why the file could not be read, one line (the reader's own reason, as podinfo prints it);
    // null when it was read.
    const char* getReadFailure() const;
    PodModel* getModel() const { return mModel.get(); }

    // ---- counts (0 for a scene that did not load)
    int getNumShapes() const { return static_cast<int>(mShapes.size()); }
    int getNumMeshes() const { return static_cast<int>(mMeshes.size()); }
    int getNumFrames() const;
    int getNumTextures() const { return static_cast<int>(mTextureNames.size()); }
    int getNumGroups() const { return static_cast<int>(mGroupArray.size()); }
    int getNumLights() const { return static_cast<int>(mLights.size()); }
    int getNumCameras() const { return static_cast<int>(mCameras.size()); }
    int getNumMaterials() const;

    // ---- objects; null for an index outside the scene
    PodShape* getShape(int i) const;
    PodMesh* getMesh(int i) const;
    PodLight* getLight(int i) const;
    PodCamera* getCamera(int i) const;
    // The group made for a node index; null, silently, when no node has that parent.
    PodGroup* getGroup(int nodeIndex) const;
    // The i-th group in ascending node index.
    PodGroup* getGroupAt(int i) const;
    // The texture's file name; null when the file gives none, or (logged) outside the scene.
    const char* getTextureName(int i) const;
    // The light's type as stored in the file; -1 outside the scene.
    int getLightType(int i) const;

    // ---- materials and colours
    // Ambient r, g, b, diffuse r, g, b, specular r, g, b, shininess, opacity; false (out
    // untouched) outside the scene.
    bool getMaterialData(int i, float out[11]) const;
    // Source RGB, destination RGB, source alpha, destination alpha factors, RGB and alpha
    // operations, when the material blends (its flags are 1); false (out untouched) otherwise.
    bool getBlendData(int i, int out[6]) const;
    void getBackgroundColor(float out[3]) const;
    void getAmbientColor(float out[3]) const;

    // The bound at a frame, the model's current frame untouched (the wrappers are not
    // re-evaluated). A rigid mesh node's vertices go through its world matrix; a skinned one's
    // through every bone matrix of its batches, so that the sphere holds whatever blend of them
    // a vertex gets (exact at frame 0, where every bone matrix is the node's own). False, out
    // untouched, for a scene without a mesh node that has vertices.
    bool getSceneBound(float frame, PodSceneBound& out);
    PodSceneTotals getTotals() const;

    // Sets the model's frame, then re-evaluates every animated shape, group (ascending node
    // index), light and camera; the next computeTransform carries the change into world space.
    void setFrame(float frame);

private:
    void repairModel();
    const PodMaterialData* material(int i, const char* operation) const;

    // Shared with the geometry filled from the meshes, which may outlive the scene.
    std::shared_ptr<PodModel> mModel;
    bool mLoaded = false;
    std::vector<std::unique_ptr<PodMesh>> mMeshes;
    std::vector<std::unique_ptr<PodShape>> mShapes;
    std::vector<PodGroup*> mGroupArray;
    std::vector<std::unique_ptr<PodLight>> mLights;
    std::vector<std::unique_ptr<PodCamera>> mCameras;
    std::map<int, std::unique_ptr<PodGroup>> mGroups;
    std::vector<const char*> mTextureNames;
};
