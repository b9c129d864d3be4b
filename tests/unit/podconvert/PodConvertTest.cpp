// pod-convert's converter on Debian's assimp test models, each converted file read back by the
// library and compared with what assimp itself answers for the same import:
//  - geometry and hierarchy: mesh and vertex counts, positions, normals, texture coordinates and
//    indices; every assimp node is a POD node of the same name below the same parent; material
//    colours and diffuse texture names;
//  - animation: at several frames, every animated node's local transform as the library
//    evaluates it (translation x rotation x scale) equals assimp's channels at the frame's time,
//    and world matrices equal assimp's products down the tree;
//  - cameras and lights: looking, up and shining directions and places in world space equal
//    assimp's, through the library's camera quarter turn and light direction;
//  - skinning: at several frames, every corner of every triangle skinned with the library's
//    bone palettes lands where assimp's bones (node world x offset) put it, within 1e-4 of the
//    model's size; batches hold at most the bones asked for, weights sum to 1, at most 4; the
//    written triangles are assimp's faces, reordered by the bones they use.
// Models that are not installed are skipped with a message.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AssimpImport.h"
#include "PodConverter.h"
#include "pod/PodCamera.h"
#include "pod/PodModel.h"
#include "pod/PodSceneCheck.h"
#include "pod/PodWriter.h"

namespace {

const std::filesystem::path kModels = "/usr/share/assimp/models";

// Keeps everything a test needs after the conversion. The importer owns the scene that source
// points to; it is declared first and so destroyed last, after the converter that was built on
// that scene.
struct Converted {
    Assimp::Importer importer;
    const aiScene* source = nullptr;
    std::unique_ptr<PodConverter> converter;
    PodModel model;
    float size = 1.0f;  // diagonal of the source's vertex bounds
};

// Imports as pod-convert does, converts, writes, reads back. Skips when the file is absent.
bool convert(Converted& c, const std::string& relative, int maxBones = 8) {
    // Returns false when the file is absent or the import fails. A failed import has recorded a
    // failure by then, so the caller's skip does not hide it. Later failures are recorded too, but
    // the function still returns true and the test runs on.
    const std::filesystem::path file = kModels / relative;
    if (!std::filesystem::exists(file)) return false;
    c.source = podConvertImport(c.importer, file.string().c_str());
    EXPECT_NE(c.source, nullptr) << c.importer.GetErrorString();
    if (c.source == nullptr) return false;
    ConvertOptions options;
    options.maxBonesPerBatch = maxBones;
    c.converter = std::make_unique<PodConverter>(*c.source, options);
    // Starts zeroed and is freed on both outcomes, once the writer has turned it into bytes. From
    // there on the tests look at the model read back, not at this scene.
    PodSceneData scene = PodSceneData();
    const bool ok = c.converter->convert(scene);
    EXPECT_TRUE(ok) << c.converter->error();
    PodBytes bytes;
    EXPECT_TRUE(ok && PodWriter().write(scene, bytes));
    podFreeScene(scene);
    EXPECT_EQ(
        c.model.readFromMemory(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size())),
        0)
        << c.model.readFailure();
    // The bounds start inside out, so the first vertex sets both corners. They cover the raw mesh
    // vertices without node transforms, and their diagonal later scales the tolerances.
    aiVector3D lo(1e30f), hi(-1e30f);
    for (unsigned int m = 0; m < c.source->mNumMeshes; ++m) {
        const aiMesh& mesh = *c.source->mMeshes[m];
        for (unsigned int v = 0; v < mesh.mNumVertices; ++v) {
            const aiVector3D& p = mesh.mVertices[v];
            lo = aiVector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = aiVector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    }
    c.size = (hi - lo).Length();
    return true;
}

// Returns the first match in node order, so with duplicate names the later nodes are not found.
// The pointer lies inside model.nodes, which lets callers subtract the array start to get the
// node's index.
const PodNodeData* podNode(const PodModel& model, const std::string& name) {
    for (unsigned int i = 0; i < model.numNodes; ++i) {
        if (model.nodes[i].name != nullptr && name == model.nodes[i].name) return &model.nodes[i];
    }
    return nullptr;
}

// The POD node of a mesh: the node of that name, or its first mesh child "NAME#i".
const PodNodeData* podMeshNode(const PodModel& model, const aiNode& node, unsigned int mesh) {
    // The mesh argument is the position in the node's own mesh list, not the scene's mesh number.
    // A node Body with two meshes is looked up as Body#0 and Body#1.
    const std::string name = node.mName.C_Str();
    if (node.mNumMeshes == 1) {
        const PodNodeData* n = podNode(model, name);
        // Mesh nodes fill the front of the node array, so the index tells whether the node of that
        // name carries the mesh itself. If it lies further back it is a plain node, and the child
        // with the # suffix is looked up instead.
        if (n != nullptr && (n - model.nodes) < long(model.numMeshNodes)) return n;
    }
    return podNode(model, name + "#" + std::to_string(mesh));
}

void expectMatrixNear(const matrix4x4& pod, const aiMatrix4x4& ai, float tolerance,
                      const std::string& what) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The library stores columns one after the other, while assimp's brackets take the row
            // first. Row 1 of column 3, the y translation, is m[13] on one side and ai[1][3] on
            // the other.
            EXPECT_NEAR(pod.m[4 * c + r], ai[r][c], tolerance)
                << what << " row " << r << " col " << c;
        }
    }
}

// Treats p as a point with w = 1, so the translation in m[12] to m[14] is added. The bottom row is
// ignored, which is right for matrices built from translation, rotation and scale.
vector3 transformPoint(const matrix4x4& m, const float* p) {
    return vector3{m.m[0] * p[0] + m.m[4] * p[1] + m.m[8] * p[2] + m.m[12],
                   m.m[1] * p[0] + m.m[5] * p[1] + m.m[9] * p[2] + m.m[13],
                   m.m[2] * p[0] + m.m[6] * p[1] + m.m[10] * p[2] + m.m[14]};
}

// Works for interleaved meshes with float channels. With a stride of 32 and a channel offset of
// 12, vertex 2 is read at byte 2 * 32 + 12 = 76.
const float* vertexFloat(const PodMeshData& mesh, unsigned int vertex, const PodChannel& ch) {
    return reinterpret_cast<const float*>(
        mesh.interleaved + size_t(vertex) * mesh.positions.stride + podChannelOffset(ch));
}

// i counts single indices, not triangles, so corner k of triangle f is 3 * f + k. With 16-bit
// indices, index 5 starts at byte 10.
uint32_t indexAt(const PodMeshData& mesh, size_t i) {
    const unsigned int size = mesh.faces.type == POD_TYPE_UNSIGNED_SHORT ? 2 : 4;
    return podLoadIndex(mesh.faces.data + size * i, size);
}

// A test name from a model's path: its file stem, with what a name cannot hold as '_'.
std::string modelName(const ::testing::TestParamInfo<const char*>& info) {
    // GoogleTest needs distinct names within a suite, so two models with the same stem cannot
    // stand in one list that uses this function.
    std::string n = std::filesystem::path(info.param).stem().string();
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

// Orthographic cameras (angle 0 in assimp) are left out: the renderer has no such projection.
unsigned int perspectiveCameras(const aiScene& s) {
    unsigned int n = 0;
    for (unsigned int i = 0; i < s.mNumCameras; ++i) n += s.mCameras[i]->mHorizontalFOV > 0;
    return n;
}

bool isGltf(const std::string& file) {
    return file.find(".gltf") != std::string::npos || file.find(".glb") != std::string::npos;
}

// ---------------------------------------------------------------- geometry and hierarchy

class GeometryTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GeometryTest, MeshesHierarchyAndMaterialsEqualAssimps) {
    Converted c;
    if (!convert(c, GetParam())) GTEST_SKIP() << "not installed: " << GetParam();
    const aiScene& s = *c.source;
    const PodModel& pod = c.model;
    ASSERT_EQ(pod.numMeshes, s.mNumMeshes);
    for (unsigned int m = 0; m < s.mNumMeshes; ++m) {
        const aiMesh& src = *s.mMeshes[m];
        const PodMeshData& out = pod.meshes[m];
        if (src.mNumBones > 0) continue;  // skinned meshes repeat vertices per batch
        ASSERT_EQ(out.numVertices, src.mNumVertices) << m;
        ASSERT_EQ(out.numFaces, src.mNumFaces) << m;
        for (unsigned int v = 0; v < src.mNumVertices; ++v) {
            const float* p = vertexFloat(out, v, out.positions);
            EXPECT_EQ(p[0], src.mVertices[v].x);
            EXPECT_EQ(p[1], src.mVertices[v].y);
            EXPECT_EQ(p[2], src.mVertices[v].z);
            if (src.HasNormals()) {
                EXPECT_EQ(vertexFloat(out, v, out.normals)[1], src.mNormals[v].y);
            }
            if (src.HasTextureCoords(0)) {
                const float* uv = vertexFloat(out, v, out.uvs[0]);
                EXPECT_EQ(uv[0], src.mTextureCoords[0][v].x);
                EXPECT_FLOAT_EQ(uv[1], 1.0f - src.mTextureCoords[0][v].y);  // v runs down in POD
            }
        }
        EXPECT_EQ(out.faces.type, src.mNumVertices > 65536 ? unsigned(POD_TYPE_INT)
                                                           : unsigned(POD_TYPE_UNSIGNED_SHORT));
        for (unsigned int f = 0; f < src.mNumFaces; ++f) {
            for (unsigned int k = 0; k < 3; ++k) {
                EXPECT_EQ(indexAt(out, 3 * f + k), src.mFaces[f].mIndices[k]) << "face " << f;
            }
        }
    }
    // Every assimp node, below the POD node of its assimp parent; mesh nodes name their mesh.
    std::vector<const aiNode*> stack = {s.mRootNode};
    while (!stack.empty()) {
        const aiNode* n = stack.back();
        stack.pop_back();
        const PodNodeData* node = podNode(pod, n->mName.C_Str());
        ASSERT_NE(node, nullptr) << n->mName.C_Str();
        if (n->mParent == nullptr) {
            EXPECT_EQ(node->parentIndex, -1);
        } else {
            ASSERT_GE(node->parentIndex, 0) << n->mName.C_Str();
            EXPECT_STREQ(pod.nodes[node->parentIndex].name, n->mParent->mName.C_Str());
        }
        for (unsigned int i = 0; i < n->mNumMeshes; ++i) {
            const PodNodeData* meshNode = podMeshNode(pod, *n, i);
            ASSERT_NE(meshNode, nullptr) << n->mName.C_Str() << " mesh " << i;
            EXPECT_EQ(meshNode->index, int(n->mMeshes[i]));
            EXPECT_EQ(meshNode->materialIndex, int(s.mMeshes[n->mMeshes[i]]->mMaterialIndex));
        }
        for (unsigned int i = 0; i < n->mNumChildren; ++i) stack.push_back(n->mChildren[i]);
    }
    ASSERT_EQ(pod.numMaterials, s.mNumMaterials);
    for (unsigned int m = 0; m < s.mNumMaterials; ++m) {
        aiColor3D diffuse;
        if (s.mMaterials[m]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS) {
            EXPECT_EQ(pod.materials[m].diffuse[0], diffuse.r);
            EXPECT_EQ(pod.materials[m].diffuse[2], diffuse.b);
        }
        aiString path;
        if (s.mMaterials[m]->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS &&
            path.C_Str()[0] != '*') {
            const int t = pod.materials[m].diffuseTexture;
            ASSERT_GE(t, 0);
            EXPECT_STREQ(pod.textures[t].fileName, path.C_Str());
        }
    }
    EXPECT_EQ(pod.numCameras, perspectiveCameras(s));
}

INSTANTIATE_TEST_SUITE_P(Models, GeometryTest,
                         ::testing::Values("glTF2/BoxTextured-glTF/BoxTextured.gltf",
                                           "glTF2/cameras/Cameras.gltf", "Collada/duck.dae",
                                           "3DS/RotatingCube.3DS", "IQM/mrfixit.iqm",
                                           "glTF2/simple_skin/simple_skin.gltf",
                                           "FBX/animation_with_skeleton.fbx"),
                         modelName);

// ---------------------------------------------------------------- animation

aiVector3D lerpKeys(const aiVectorKey* keys, unsigned int n, double t) {
    // Needs at least one key and ascending times. Before the first key and after the last the end
    // value holds; between keys at 0 and 10, t = 2.5 gives f = 0.25. The loop stops at the first
    // key later than t, so the divisor is above zero even where two keys share a time.
    if (n == 1 || t <= keys[0].mTime) return keys[0].mValue;
    for (unsigned int i = 0; i + 1 < n; ++i) {
        if (t < keys[i + 1].mTime) {
            const float f = float((t - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime));
            return keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * f;
        }
    }
    return keys[n - 1].mValue;
}

// Finds the pair of keys as lerpKeys does, but blends along the arc between the two rotations. The
// result is normalised so that the matrix made from it carries no scale.
aiQuaternion slerpKeys(const aiQuatKey* keys, unsigned int n, double t) {
    if (n == 1 || t <= keys[0].mTime) return keys[0].mValue;
    for (unsigned int i = 0; i + 1 < n; ++i) {
        if (t < keys[i + 1].mTime) {
            aiQuaternion q;
            aiQuaternion::Interpolate(
                q, keys[i].mValue, keys[i + 1].mValue,
                float((t - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime)));
            return q.Normalize();
        }
    }
    return keys[n - 1].mValue;
}

// assimp's local transform of a node at ticks t: its channel when it has one, else its own.
aiMatrix4x4 assimpLocal(const aiScene& s, const aiNode& node, double t) {
    // The first animation is the one that counts here; further ones in the source are ignored.
    const aiAnimation* a = s.mNumAnimations ? s.mAnimations[0] : nullptr;
    for (unsigned int c = 0; a && c < a->mNumChannels; ++c) {
        const aiNodeAnim& ch = *a->mChannels[c];
        if (ch.mNodeName != node.mName) continue;
        aiVector3D s0, p0;
        aiQuaternion r0;
        // Splits the node's own transform to fill the gaps: a channel with rotation keys alone
        // keeps the node's scale and position instead of falling back to identity.
        node.mTransformation.Decompose(s0, r0, p0);
        return aiMatrix4x4(
            ch.mNumScalingKeys ? lerpKeys(ch.mScalingKeys, ch.mNumScalingKeys, t) : s0,
            ch.mNumRotationKeys ? slerpKeys(ch.mRotationKeys, ch.mNumRotationKeys, t) : r0,
            ch.mNumPositionKeys ? lerpKeys(ch.mPositionKeys, ch.mNumPositionKeys, t) : p0);
    }
    return node.mTransformation;
}

// Recurses up to the root with the parent on the left, so a hand below an arm below the root gives
// root * arm * hand. Each call walks the whole way up again, with nothing cached.
aiMatrix4x4 assimpWorld(const aiScene& s, const aiNode& node, double t) {
    const aiMatrix4x4 local = assimpLocal(s, node, t);
    return node.mParent ? assimpWorld(s, *node.mParent, t) * local : local;
}

// Picks the first two, the middle and the last two frames, then drops those outside start to last
// and the repeats. With start 0 and ten frames this gives 0, 1, 4, 8, 9; with two frames it gives
// 0, 1. Without frames the list is empty.
std::vector<int> framesToCheck(const PodModel& model, int start) {
    const int last = int(model.numFrames) - 1;
    std::vector<int> frames = {start, start + 1, (start + last) / 2, last - 1, last};
    std::vector<int> out;
    for (int f : frames) {
        if (f >= start && f <= last && std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    }
    return out;
}

class AnimationTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AnimationTest, LocalAndWorldTransformsAtEachFrameEqualAssimpsChannels) {
    Converted c;
    if (!convert(c, GetParam())) GTEST_SKIP() << "not installed: " << GetParam();
    const aiScene& s = *c.source;
    ASSERT_GT(s.mNumAnimations, 0u);
    ASSERT_GT(c.model.numFrames, 1u);
    const aiAnimation& a = *s.mAnimations[0];
    // Grows with the model, because translations do, but does not fall below 1e-4: the rotation
    // entries stay around one in size however small the model is.
    const float tolerance = 1e-4f * std::max(c.size, 1.0f);
    for (int frame : framesToCheck(c.model, c.converter->animationStart())) {
        // assimp's keys are timed in ticks and the library's in frames, so the converter's own
        // mapping is used to ask both sides about the same moment.
        const double ticks = c.converter->ticksAtFrame(frame);
        c.model.setFrame(float(frame));
        for (unsigned int ch = 0; ch < a.mNumChannels; ++ch) {
            const aiNode* node = s.mRootNode->FindNode(a.mChannels[ch]->mNodeName);
            ASSERT_NE(node, nullptr);
            const PodNodeData* pod = podNode(c.model, node->mName.C_Str());
            ASSERT_NE(pod, nullptr);
            matrix4x4 t, r, sc;
            c.model.getTranslationMatrix(t, *pod);
            c.model.getRotationMatrix(r, *pod);
            c.model.getScalingMatrix(sc, *pod);
            const std::string what =
                std::string(node->mName.C_Str()) + " frame " + std::to_string(frame);
            // Scale acts first, then rotation, then translation, the same order in which assimp
            // composes its matrix. Testing the local transform apart from the world one shows
            // whether a fault lies in the keys or in the parent chain.
            expectMatrixNear(t * r * sc, assimpLocal(s, *node, ticks), tolerance, what + " local");
            matrix4x4 world;
            c.model.getWorldMatrix(world, *pod);
            expectMatrixNear(world, assimpWorld(s, *node, ticks), tolerance, what + " world");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, AnimationTest,
                         ::testing::Values("3DS/RotatingCube.3DS",
                                           "glTF2/simple_skin/simple_skin.gltf",
                                           "FBX/animation_with_skeleton.fbx"),
                         modelName);

// ---------------------------------------------------------------- cameras and lights

aiVector3D unit(const aiVector3D& v) {
    // A zero vector comes back unchanged instead of being divided by zero.
    const float l = v.Length();
    return l > 0 ? v / l : v;
}

// Taking the 3x3 part drops the translation, which must not move a direction. Normalising
// afterwards removes the length that a scaled node would add.
aiVector3D direction(const aiMatrix4x4& m, const aiVector3D& v) {
    return unit(aiMatrix3x3(m) * v);
}

// The library-side counterpart of direction: the same column layout as in transformPoint, but
// without m[12] to m[14].
aiVector3D podDirection(const matrix4x4& m, float x, float y, float z) {
    return unit(aiVector3D(m.m[0] * x + m.m[4] * y + m.m[8] * z,
                           m.m[1] * x + m.m[5] * y + m.m[9] * z,
                           m.m[2] * x + m.m[6] * y + m.m[10] * z));
}

void expectNear(const aiVector3D& a, const aiVector3D& b, float tolerance,
                const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class ViewTest : public ::testing::TestWithParam<const char*> {};

// A POD camera looks down the eye's -z after the library's quarter turn of its node's world
// matrix; a POD light shines along PodModel::getLightDirection. Both must come out as assimp's
// look-at, up and direction vectors in world space, from the same place.
TEST_P(ViewTest, CamerasAndLightsLookWhereAssimpsDo) {
    Converted c;
    if (!convert(c, GetParam())) GTEST_SKIP() << "not installed: " << GetParam();
    const aiScene& s = *c.source;
    const int frame = c.converter->animationStart();
    const double ticks = c.converter->ticksAtFrame(frame);
    c.model.setFrame(float(frame));
    const float tolerance = 1e-4f * std::max(c.size, 1.0f);
    ASSERT_EQ(c.model.numCameras, perspectiveCameras(s));
    const matrix4x4 quarterTurn = PodCamera::quarterTurn().toMatrix4x4();
    for (unsigned int i = 0; i < s.mNumCameras; ++i) {
        const aiCamera& cam = *s.mCameras[i];
        if (cam.mHorizontalFOV <= 0) continue;
        const aiMatrix4x4 world = assimpWorld(s, *s.mRootNode->FindNode(cam.mName), ticks);
        const PodNodeData* node = podNode(c.model, std::string(cam.mName.C_Str()) + ".camera");
        ASSERT_NE(node, nullptr) << cam.mName.C_Str();
        matrix4x4 podWorld;
        c.model.getWorldMatrix(podWorld, *node);
        const matrix4x4 eye = podWorld * quarterTurn;
        const std::string what = std::string("camera ") + cam.mName.C_Str();
        const aiVector3D look = direction(world, cam.mLookAt);
        aiVector3D up = direction(world, cam.mUp);
        up = unit(up - look * (up * look));
        expectNear(podDirection(eye, 0, 0, -1), look, 1e-4f, what + " looks");
        expectNear(podDirection(eye, 0, 1, 0), up, 1e-4f, what + " up");
        // assimp's glTF cameras repeat their node's translation as their own position: the eye
        // is at the node. Their angles are checked against the file's own numbers elsewhere.
        const aiVector3D at =
            isGltf(GetParam()) ? world * aiVector3D(0, 0, 0) : world * cam.mPosition;
        expectNear(aiVector3D(eye.m[12], eye.m[13], eye.m[14]), at, tolerance, what + " position");
        if (!isGltf(GetParam())) {
            EXPECT_FLOAT_EQ(c.model.cameras[node->index].fov, cam.mHorizontalFOV) << what;
        }
    }
    for (unsigned int i = 0; i < s.mNumLights; ++i) {
        const aiLight& light = *s.mLights[i];
        if (light.mType == aiLightSource_AMBIENT || light.mType == aiLightSource_AREA) continue;
        const aiMatrix4x4 world = assimpWorld(s, *s.mRootNode->FindNode(light.mName), ticks);
        const PodNodeData* node = podNode(c.model, std::string(light.mName.C_Str()) + ".light");
        ASSERT_NE(node, nullptr) << light.mName.C_Str();
        const unsigned int index = unsigned(node - c.model.nodes) - c.model.numMeshNodes;
        const std::string what = std::string("light ") + light.mName.C_Str();
        if (light.mType != aiLightSource_POINT) {
            const vector4 d = c.model.getLightDirection(index);
            expectNear(unit(aiVector3D(d.x, d.y, d.z)), direction(world, light.mDirection), 1e-4f,
                       what + " direction");
        }
        matrix4x4 podWorld;
        c.model.getWorldMatrix(podWorld, *node);
        expectNear(aiVector3D(podWorld.m[12], podWorld.m[13], podWorld.m[14]),
                   world * light.mPosition, tolerance, what + " position");
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ViewTest,
                         ::testing::Values("glTF2/cameras/Cameras.gltf", "Collada/duck.dae",
                                           "FBX/animation_with_skeleton.fbx"),
                         modelName);

// ---------------------------------------------------------------- skinning

struct SkinCase {
    const char* file;
    int maxBones;
};

class SkinningTest : public ::testing::TestWithParam<SkinCase> {};

TEST_P(SkinningTest, PalettesPlaceEveryCornerWhereAssimpsBonesDo) {
    Converted c;
    if (!convert(c, GetParam().file, GetParam().maxBones))
        GTEST_SKIP() << "not installed: " << GetParam().file;
    const aiScene& s = *c.source;
    const float tolerance = 1e-4f * c.size;
    // Mesh nodes of skinned meshes, with their assimp node.
    std::vector<std::pair<const aiNode*, unsigned int>> skinned;
    std::vector<const aiNode*> stack = {s.mRootNode};
    while (!stack.empty()) {
        const aiNode* n = stack.back();
        stack.pop_back();
        for (unsigned int i = 0; i < n->mNumMeshes; ++i) {
            // Keeps the position in the node's mesh list and not the mesh number, because
            // podMeshNode builds the name from that position.
            if (s.mMeshes[n->mMeshes[i]]->mNumBones > 0) skinned.emplace_back(n, i);
        }
        for (unsigned int i = 0; i < n->mNumChildren; ++i) stack.push_back(n->mChildren[i]);
    }
    // Without this a model that lost its skin on import would pass, since the loops below would
    // have nothing to check.
    ASSERT_FALSE(skinned.empty());
    int batchesSeen = 0;
    for (int frame : framesToCheck(c.model, c.converter->animationStart())) {
        const double ticks = c.converter->ticksAtFrame(frame);
        c.model.setFrame(float(frame));
        for (const auto& [node, slot] : skinned) {
            const aiMesh& src = *s.mMeshes[node->mMeshes[slot]];
            const PodNodeData* meshNode = podMeshNode(c.model, *node, slot);
            ASSERT_NE(meshNode, nullptr);
            const PodMeshData& mesh = c.model.meshes[meshNode->index];
            ASSERT_GT(mesh.numBatches, 0);
            // Written triangles come from assimp's faces, each face once.
            const std::vector<unsigned int>& faces = c.converter->sourceFaces(meshNode->index);
            ASSERT_EQ(faces.size(), size_t(src.mNumFaces));
            // Sorted, the list must read 0, 1, 2 and so on, which proves that no face is missing
            // or doubled. The sort works on a copy because the order in faces is needed later to
            // find the source of each written triangle.
            std::vector<unsigned int> sorted = faces;
            std::sort(sorted.begin(), sorted.end());
            for (unsigned int f = 0; f < src.mNumFaces; ++f) ASSERT_EQ(sorted[f], f);
            // assimp: each vertex by its bones' node world x offset, weights renormalised.
            std::vector<aiVector3D> expected(src.mNumVertices, aiVector3D(0, 0, 0));
            std::vector<float> sum(src.mNumVertices, 0.0f);
            for (unsigned int b = 0; b < src.mNumBones; ++b) {
                const aiBone& bone = *src.mBones[b];
                // The offset matrix takes a vertex from mesh space into the bone's space, and the
                // bone's world matrix places it from there. The result is already in world space,
                // so the mesh node's own transform is not applied again.
                const aiMatrix4x4 m =
                    assimpWorld(s, *s.mRootNode->FindNode(bone.mName), ticks) * bone.mOffsetMatrix;
                for (unsigned int w = 0; w < bone.mNumWeights; ++w) {
                    const aiVertexWeight& vw = bone.mWeights[w];
                    expected[vw.mVertexId] += (m * src.mVertices[vw.mVertexId]) * vw.mWeight;
                    sum[vw.mVertexId] += vw.mWeight;
                }
            }
            for (unsigned int v = 0; v < src.mNumVertices; ++v) {
                // Weights of 0.5 and 0.25 add up to 0.75, and dividing by that gives the same
                // point as weights scaled to sum to 1. Vertices without weights are left alone,
                // which avoids a division by zero.
                if (sum[v] > 0) expected[v] /= sum[v];
            }
            // The library: the batch of each triangle, its palette, each corner's influences.
            const unsigned int n = unsigned(mesh.boneIndices.n);
            for (int b = 0; b < mesh.numBatches; ++b) {
                ++batchesSeen;
                ASSERT_LE(mesh.batchBoneCounts[b], GetParam().maxBones);
                std::vector<matrix4x4> palette;
                for (int k = 0; k < mesh.batchBoneCounts[b]; ++k) {
                    // The table has a row of maxBonesPerBatch entries for each batch, of which the
                    // first batchBoneCounts[b] are used. With rows of 8, bone 2 of batch 1 is
                    // entry 10. The value is a node index.
                    const int bone = mesh.batchBones[b * mesh.maxBonesPerBatch + k];
                    // The order of the palette is the order of the batch's bones, because the
                    // vertices store positions in this palette and not node numbers.
                    palette.push_back(c.model.getBoneWorldMatrix(*meshNode, c.model.nodes[bone]));
                }
                // Offsets count triangles, not indices, and the last batch runs to the end of the
                // mesh. With offsets 0 and 40 and 100 faces, batch 0 draws 0 to 39 and batch 1
                // draws 40 to 99.
                const unsigned int first = unsigned(mesh.batchOffsets[b]);
                const unsigned int end =
                    b + 1 < mesh.numBatches ? unsigned(mesh.batchOffsets[b + 1]) : mesh.numFaces;
                for (unsigned int f = first; f < end; ++f) {
                    for (unsigned int k = 0; k < 3; ++k) {
                        const uint32_t v = indexAt(mesh, 3 * f + k);
                        const float* p = vertexFloat(mesh, v, mesh.positions);
                        const float* weights = vertexFloat(mesh, v, mesh.boneWeights);
                        // Bone indices are single bytes, n for each vertex, while the weights
                        // beside them are floats; that is why vertexFloat cannot be used for them.
                        const unsigned char* slots = mesh.interleaved +
                                                     size_t(v) * mesh.positions.stride +
                                                     podChannelOffset(mesh.boneIndices);
                        ASSERT_LE(n, 4u);
                        float total = 0;
                        vector3 at{0, 0, 0};
                        for (unsigned int i = 0; i < n; ++i) {
                            // An influence without weight is unused, so its index is skipped
                            // before it is checked against the palette.
                            if (weights[i] == 0) continue;
                            ASSERT_LT(slots[i], palette.size());
                            const vector3 q = transformPoint(palette[slots[i]], p);
                            at.x += q.x * weights[i], at.y += q.y * weights[i],
                                at.z += q.z * weights[i];
                            total += weights[i];
                        }
                        // The expected positions were divided by their weight sum, so the written
                        // weights must already sum to 1 for the two sides to be comparable.
                        EXPECT_NEAR(total, 1.0f, 1e-5f);
                        // Written triangle f came from source face faces[f], and its corners must
                        // have kept their order. Going through the source face gives the assimp
                        // vertex even though the written mesh has reordered triangles and repeated
                        // vertices.
                        const aiVector3D& want = expected[src.mFaces[faces[f]].mIndices[k]];
                        EXPECT_NEAR(at.x, want.x, tolerance) << "frame " << frame << " face " << f;
                        EXPECT_NEAR(at.y, want.y, tolerance) << "frame " << frame << " face " << f;
                        EXPECT_NEAR(at.z, want.z, tolerance) << "frame " << frame << " face " << f;
                    }
                }
            }
        }
    }
    EXPECT_GT(batchesSeen, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, SkinningTest,
                         ::testing::Values(SkinCase{"glTF2/simple_skin/simple_skin.gltf", 8},
                                           SkinCase{"FBX/animation_with_skeleton.fbx", 8},
                                           SkinCase{"FBX/animation_with_skeleton.fbx", 5}),
                         [](const auto& info) {
                             std::string n = std::filesystem::path(info.param.file).stem().string();
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             // The bone limit is part of the name because the same file runs
                             // twice: without it the cases with 8 and 5 bones would get the same
                             // name, which GoogleTest does not accept.
                             return n + "_" + std::to_string(info.param.maxBones) + "_bones";
                         });

// Point and line meshes (assimp's SortByPType gives them meshes of their own) are listed and
// left out; the triangle meshes keep their order and their nodes point at them.
TEST(PodConvertMeshes, PointAndLineMeshesAreListedAndLeftOut) {
    Converted c;
    if (!convert(c, "glTF2/IncorrectVertexArrays/Cube.gltf")) GTEST_SKIP() << "not installed";
    const aiScene& s = *c.source;
    std::vector<unsigned int> triangles;
    for (unsigned int m = 0; m < s.mNumMeshes; ++m) {
        const aiMesh& mesh = *s.mMeshes[m];
        // mPrimitiveTypes is a set of bits, so the triangle bit is tested by itself instead of
        // comparing the whole value.
        if (mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) {
            triangles.push_back(m);
            continue;
        }
        // The whole note must match, so a change to the converter's wording has to be made here as
        // well.
        const std::string line = std::string("mesh ") + mesh.mName.C_Str() +
                                 ": points and lines have no POD form (triangle lists), left out";
        const auto& notes = c.converter->notes();
        EXPECT_NE(std::find(notes.begin(), notes.end(), line), notes.end()) << line;
    }
    // Makes sure the model really holds meshes to leave out; otherwise the search for notes above
    // would have checked nothing.
    ASSERT_LT(triangles.size(), s.mNumMeshes);  // the file has line meshes
    ASSERT_EQ(c.model.numMeshes, triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        EXPECT_EQ(c.model.meshes[i].numFaces, s.mMeshes[triangles[i]]->mNumFaces);
    }
    // Node indices must refer to the shortened mesh list, not to the source's numbering. The cast
    // turns a -1 into a huge number, so a mesh node without a mesh fails as well.
    for (unsigned int n = 0; n < c.model.numMeshNodes; ++n) {
        EXPECT_LT(unsigned(c.model.nodes[n].index), c.model.numMeshes);
    }
}

// A bone that names no node cannot be posed: its influences are listed and left out, and the
// rest of the mesh keeps its skin.
TEST(PodConvertMeshes, BoneWithoutANodeIsListedAndLeftOut) {
    Converted c;
    if (!convert(c, "X/anim_test.x")) GTEST_SKIP() << "not installed";
    const auto& notes = c.converter->notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        "mesh pCylinder1: bone joint3 names no node, its influences are left out"),
              notes.end());
    ASSERT_GT(c.model.numMeshes, 0u);
    // Batches on the first mesh show that it is still skinned by the bones that do name a node.
    EXPECT_GT(c.model.meshes[0].numBatches, 0);
}

// Batches too small for a triangle's corners, even after each corner keeps only its strongest
// bone, cannot be made: the conversion says so instead of writing a scene the reader refuses.
TEST(PodConvertBatches, TooFewBonesPerBatchForATriangleIsRefusedWithTheTriangle) {
    // Does not go through convert, because that helper records a failure when the conversion is
    // refused, and a refusal is what this test wants.
    const std::filesystem::path file = kModels / "glTF2/simple_skin/simple_skin.gltf";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "not installed: " << file;
    Assimp::Importer importer;
    const aiScene* source = podConvertImport(importer, file.string().c_str());
    ASSERT_NE(source, nullptr);
    ConvertOptions options;
    // With room for one bone, a triangle whose corners follow different bones cannot fit in a
    // batch, even when each corner is cut down to a single influence.
    options.maxBonesPerBatch = 1;
    PodConverter converter(*source, options);
    PodSceneData scene = PodSceneData();
    EXPECT_FALSE(converter.convert(scene));
    // Freed after a refused conversion too, since the converter may have filled part of the scene
    // before it stopped.
    podFreeScene(scene);
    // Searches for a part of the message, so the details around it, such as which triangle failed,
    // can differ without breaking the test.
    EXPECT_NE(converter.error().find("bones even with one influence per corner"), std::string::npos)
        << converter.error();
}

}  // namespace
