// Turns a scene assimp has read into a POD scene for PodWriter: meshes (interleaved float
// vertices: position, normal, texture coordinates, tangents and bitangents, colours, bone
// weights and indices), materials, the node hierarchy with local position, rotation and scale,
// cameras and lights, the first animation resampled into per-frame keys, and skinning split
// into bone batches.
//
// How assimp's scene maps onto POD's:
// - Each node becomes a POD node with the same name and local transform. A node with one mesh
//   is itself the mesh node; a node with several meshes, a light or a camera becomes a plain
//   node with one child per mesh ("NAME#i", identity transform), and children "NAME.light" /
//   "NAME.camera" that turn POD's light (shining along its node's -y) and camera (looking along
//   its node's -y, up along -z) into assimp's direction, look-at and up vectors.
// - POD's node order (mesh nodes, light nodes, camera nodes, the rest) is kept by sorting.
// - Rotation keys are stored conjugated: POD's quaternion-to-matrix rule gives the transpose
//   of the usual one.
// - A POD skinned mesh takes frame 0 as its bind pose (the palettes are bone(now) x bone(0)^-1
//   x mesh(0)). An animated scene with skinned meshes therefore gets a frame 0 of its own that
//   holds the bind pose given by assimp's offset matrices, and its animation starts at frame 1.
// - Each vertex keeps its 4 strongest influences, renormalised to sum 1; the triangles of a
//   skinned mesh are ordered by the bones they use and grouped into batches of at most
//   maxBonesPerBatch bones, and a vertex used by several batches is repeated in each (its bone
//   indices are palette slots of its batch).
// - A glTF camera's angle is turned into the one POD spreads across the picture's longer side,
//   and the copy of its node's translation that assimp gives it as its own position is dropped;
//   orthographic cameras are left out. A two-sided material's faces are written twice, the
//   second time wound the other way with turned normals (the renderer culls back faces).
// - The node tree is walked with a stack of its own (a file's tree may be very deep).
// What POD cannot carry is added to the notes, one line each (point and line meshes, morph
// targets, animations after the first, PBR-only texture kinds, embedded textures unless asked
// for, extra colour sets, area lights, orthographic cameras, ...).
//
// Every array of the scene is allocated with malloc/calloc, as PodSceneData requires; free it
// with podFreeScene.
#pragma once

#include <assimp/scene.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "pod/PodSceneData.h"

struct ConvertOptions {
    float fps = 0.0f;  // 0: the source's frame rate when it has one, else 30
    int maxBonesPerBatch = 8;
    // Name embedded images ("*N") among the scene's textures, for TextureConverter to write out;
    // without it they are left out with a note, as POD names only files.
    bool embeddedTextures = false;
};

// The angle POD's camera spreads across the longer side of the picture that shows, at the
// source's aspect ratio, what the source camera shows: glTF gives its vertical angle (which
// assimp 5.2 hands on multiplied by the aspect ratio), the other importers the horizontal one.
float podFieldOfView(const aiCamera& camera, bool gltf);

class PodConverter {
public:
    PodConverter(const aiScene& scene, const ConvertOptions& options);

    // Fills scene (zeroed by the caller). False with error() set when it cannot be done.
    bool convert(PodSceneData& scene);

    const std::vector<std::string>& notes() const { return mNotes; }
    // How the source names each of the scene's textures (the scene has podTextureName's form).
    const std::vector<std::string>& textureSources() const { return mTextureSources; }
    const std::string& error() const { return mError; }

    // The frame rate used and where the animation starts (1 with a bind-pose frame, else 0);
    // frame f >= animationStart() shows the animation at (f - animationStart()) / fps seconds.
    float fps() const { return mFps; }
    int animationStart() const { return mBindFrame ? 1 : 0; }
    // Ticks of the first animation at frame f (clamped to its duration).
    double ticksAtFrame(int frame) const;
    // For POD mesh m, the assimp face each written triangle comes from (skinned meshes have
    // their triangles ordered by the bones they use; the others keep assimp's order). A mesh
    // of a two-sided material has twice its faces: F + f is the back of assimp's face f.
    const std::vector<unsigned int>& sourceFaces(unsigned int podMesh) const {
        return mSourceFaces[podMesh];
    }

private:
    struct Entry;
    void collectNodes();
    int collectNode(const aiNode* node, int parent);
    const aiNode* findNode(const aiString& name) const;
    void chooseFrames();
    void computeBindPose();
    aiMatrix4x4 localAt(const Entry& entry, int frame) const;
    aiMatrix4x4 animatedLocal(const aiNode* node, double ticks) const;
    bool fillNodes(PodSceneData& scene);
    bool fillMesh(const aiMesh& mesh, PodMeshData& out);
    void fillMaterial(const aiMaterial& material, PodMaterialData& out,
                      std::vector<std::string>& textures);
    void note(const std::string& line);

    const aiScene& mScene;
    ConvertOptions mOptions;
    bool mGltf = false;  // read by assimp's glTF importer, whose cameras need amending
    std::unordered_map<std::string, const aiNode*> mNodeByName;
    std::vector<std::string> mNotes;
    std::string mError;

    struct Entry {
        std::string name;
        int parent;          // entry index, -1 for a root
        int kind;            // 0 mesh, 1 light, 2 camera, 3 other
        int object;          // assimp mesh, light or camera index
        const aiNode* node;  // its transform; null for the fixed children
        aiMatrix4x4 fixed;
    };
    std::vector<Entry> mEntries;
    std::vector<int> mPodIndex;   // entry -> POD node index
    std::vector<int> mPodMesh;    // assimp mesh -> POD mesh, -1 for one left out
    std::vector<bool> mTwoSided;  // per assimp material
    std::vector<std::string> mTextureSources;
    std::vector<std::vector<unsigned int>> mSourceFaces;  // per POD mesh
    const aiAnimation* mAnimation = nullptr;
    float mFps = 0.0f;
    int mFrames = 0;
    bool mBindFrame = false;
    // Bind-pose local transforms per assimp node (bones from their offset matrices).
    std::vector<std::pair<const aiNode*, aiMatrix4x4>> mBindLocal;
};
