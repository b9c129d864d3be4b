// Writes the seed corpus of PodReaderFuzzer with PodWriter: small scenes that between them use
// every block the reader reads, each one a file the reader accepts (checked here, so that a
// seed the reader refuses is an error, not a silently useless seed). Also writes a libFuzzer
// dictionary of the block tags.
//
//   make_corpus SEED_DIR DICTIONARY_FILE
//
// Real values are multiples of 1/64 so that the fixed-point copies hold them exactly.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "pod/PodModel.h"
#include "pod/PodSceneData.h"
#include "pod/PodTags.h"
#include "pod/PodWriter.h"
#include "podbuild/PodBuilders.h"

namespace {

using podbuild::bytesOf;
using podbuild::carray;
using podbuild::cstring;
using podbuild::offset;

// ---------------------------------------------------------------- scene parts

// A node channel: keys (static value or one per frame), and an optional index array.
struct KeyPlan {
    std::vector<float> keys;
    std::vector<int> index;
    bool animated = false;
};

struct NodePlan {
    int index = -1;
    const char* name = nullptr;
    int material = -1;
    int parent = -1;
    KeyPlan position, rotation, scale, matrix;
};

// Collects a scene's parts; nodes are added in the scene's node order (mesh nodes, then one
// per light, then one per camera, then the rest).
struct ScenePlan {
    unsigned int numFrames = 0;
    bool fixedPoint = false;
    std::vector<PodMeshData> meshes;
    std::vector<NodePlan> nodes;
    unsigned int numMeshNodes = 0;
    std::vector<PodLightData> lights;
    std::vector<PodCameraData> cameras;
    std::vector<const char*> textures;
    std::vector<PodMaterialData> materials;
};

void fillKeys(const KeyPlan& plan, unsigned int flag, float*& keys, int*& index,
              unsigned int& flags) {
    if (plan.keys.empty()) return;
    keys = carray(plan.keys);
    if (!plan.index.empty()) index = carray(plan.index);
    if (plan.animated) flags |= flag;
}

// The scene as PodWriter takes it; free with podFreeScene.
PodSceneData build(const ScenePlan& plan) {
    PodSceneData s;
    std::memset(&s, 0, sizeof s);
    s.flags = plan.fixedPoint ? kPodSceneFixedPoint : 0;
    s.numFrames = plan.numFrames;
    podbuild::setSceneColors(s);

    s.numMeshes = unsigned(plan.meshes.size());
    if (s.numMeshes > 0) s.meshes = carray(plan.meshes);
    s.numLights = unsigned(plan.lights.size());
    if (s.numLights > 0) s.lights = carray(plan.lights);
    s.numCameras = unsigned(plan.cameras.size());
    if (s.numCameras > 0) s.cameras = carray(plan.cameras);
    s.numMaterials = unsigned(plan.materials.size());
    if (s.numMaterials > 0) s.materials = carray(plan.materials);
    s.numTextures = unsigned(plan.textures.size());
    if (s.numTextures > 0) {
        s.textures = carray(std::vector<PodTextureData>(s.numTextures));
        for (unsigned int i = 0; i < s.numTextures; ++i) {
            s.textures[i].fileName = cstring(plan.textures[i]);
        }
    }

    s.numNodes = unsigned(plan.nodes.size());
    s.numMeshNodes = plan.numMeshNodes;
    if (s.numNodes > 0) s.nodes = carray(std::vector<PodNodeData>(s.numNodes));
    for (unsigned int i = 0; i < s.numNodes; ++i) {
        const NodePlan& n = plan.nodes[i];
        PodNodeData& d = s.nodes[i];
        d.index = n.index;
        if (n.name != nullptr) d.name = cstring(n.name);
        d.materialIndex = n.material;
        d.parentIndex = n.parent;
        fillKeys(n.position, POD_ANIM_POSITION, d.position, d.positionIndex, d.animationFlags);
        fillKeys(n.rotation, POD_ANIM_ROTATION, d.rotation, d.rotationIndex, d.animationFlags);
        fillKeys(n.scale, POD_ANIM_SCALE, d.scale, d.scaleIndex, d.animationFlags);
        fillKeys(n.matrix, POD_ANIM_MATRIX, d.matrix, d.matrixIndex, d.animationFlags);
    }
    return s;
}

// Interleaved, triangle list, 16-bit indices, two bone batches over bones firstBone..+2.
PodMeshData skinnedMesh(int firstBone) {
    PodMeshData m;
    podbuild::makeSkinnedMesh(m, firstBone, firstBone + 1, firstBone + 2);
    return m;
}

// Own data per channel, two strips, 32-bit indices, two texture-coordinate sets, colours.
PodMeshData stripMesh() {
    PodMeshData m;
    podbuild::makeStripMesh(m);
    return m;
}

// The strip mesh with a bone batch: batches draw ranges of the triangle list, so the index
// data holds the whole list (9 indices), more than the strips use (7).
PodMeshData skinnedStripMesh(int firstBone) {
    PodMeshData m = stripMesh();
    std::free(m.faces.data);
    m.faces.data = bytesOf<uint32_t>({0, 1, 2, 3, 2, 3, 4, 0, 1});
    m.boneIndices = {POD_TYPE_UNSIGNED_BYTE, 1, 1, bytesOf<uint8_t>({0, 1, 0, 1, 0})};
    m.numBatches = 1;
    m.maxBonesPerBatch = 2;
    m.batchBones = carray<int>({firstBone, firstBone + 1});
    m.batchBoneCounts = carray<int>({2});
    m.batchOffsets = carray<int>({0});
    return m;
}

// Own data, drawn without index data; positions as shorts, normals as normalised bytes.
PodMeshData unindexedMesh() {
    PodMeshData m;
    podInitMesh(m);
    m.numVertices = 3;
    m.numFaces = 1;
    m.positions = {POD_TYPE_SHORT, 3, 6, bytesOf<int16_t>({0, 0, 0, 64, 0, 0, 0, 64, 0})};
    m.normals = {POD_TYPE_BYTE_NORM, 3, 4,
                 bytesOf<uint8_t>({0, 0, 127, 0, 0, 0, 127, 0, 0, 0, 127, 0})};
    return m;
}

// Interleaved with 32-bit indices and a stride larger than its channels (padding).
PodMeshData paddedInterleavedMesh() {
    PodMeshData m;
    podInitMesh(m);
    m.numVertices = 4;
    m.numFaces = 2;
    constexpr unsigned int kBytes = 20;
    std::vector<unsigned char> bytes(4 * kBytes);
    for (unsigned int v = 0; v < 4; ++v) {
        const float p[3] = {float(v & 1), float(v >> 1), 0.0f};
        std::memcpy(bytes.data() + v * kBytes, p, sizeof p);
        const uint32_t color = 0xFF000000u | (v * 0x40u);
        std::memcpy(bytes.data() + v * kBytes + 12, &color, 4);
    }
    m.interleaved = carray(bytes);
    m.positions = {POD_TYPE_FLOAT, 3, kBytes, offset(0)};
    m.colors = {POD_TYPE_UNSIGNED_BYTE_NORM, 4, kBytes, offset(12)};
    m.faces = {POD_TYPE_INT, 1, 4, bytesOf<uint32_t>({0, 1, 2, 2, 1, 3})};
    return m;
}

PodMaterialData material(const char* name) {
    PodMaterialData m;
    podInitMaterial(m);
    m.name = cstring(name);
    m.opacity = 1.0f;
    m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 0.75f;
    return m;
}

PodMaterialData blendedMaterial() {
    PodMaterialData m;
    podbuild::makeSkinMaterial(m);
    m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 0.75f;
    return m;
}

KeyPlan staticKey(std::initializer_list<float> k) {
    KeyPlan s;
    s.keys = k;
    return s;
}
KeyPlan animatedKeys(std::initializer_list<float> k, std::initializer_list<int> index = {}) {
    KeyPlan s;
    s.keys = k;
    s.index = index;
    s.animated = true;
    return s;
}

NodePlan node(int index, const char* name, int material, int parent) {
    NodePlan n;
    n.index = index;
    n.name = name;
    n.material = material;
    n.parent = parent;
    return n;
}

// Three bones in a chain from bone (index first), with rotation keys without an index array,
// a static position, and position keys with an index array; frames = 3.
void addBones(ScenePlan& s, int first) {
    NodePlan b0 = node(-1, "bone0", -1, -1);
    b0.rotation = animatedKeys({0, 0, 0, 1, 0.25f, 0, 0, 0.96875f, 0.375f, 0, 0, 0.9375f});
    NodePlan b1 = node(-1, "bone1", -1, first);
    b1.position = staticKey({0.0f, 1.0f, 0.0f});
    NodePlan b2 = node(-1, "bone2", -1, first + 1);
    b2.position = animatedKeys({0, 0, 0, 1, 0, 0}, {0, 3, 3});
    s.nodes.push_back(b0);
    s.nodes.push_back(b1);
    s.nodes.push_back(b2);
}

// ---------------------------------------------------------------- the seeds

ScenePlan skinned(bool fixedPoint) {
    ScenePlan s;
    s.fixedPoint = fixedPoint;
    s.numFrames = 3;
    s.meshes.push_back(skinnedMesh(1));
    s.numMeshNodes = 1;
    s.nodes.push_back(node(0, "body", 0, -1));
    addBones(s, 1);
    s.materials.push_back(material("plain"));
    return s;
}

ScenePlan strips() {
    ScenePlan s;
    s.meshes.push_back(stripMesh());
    s.meshes.push_back(unindexedMesh());
    s.numMeshNodes = 2;
    NodePlan plate = node(0, "plate", 0, -1);
    plate.position = staticKey({1.0f, 2.0f, 3.0f});
    s.nodes.push_back(plate);
    s.nodes.push_back(node(1, "tri", -1, 0));
    s.materials.push_back(material("plate"));
    s.textures.push_back("plate.pvr");
    return s;
}

ScenePlan skinnedStrips() {
    ScenePlan s;
    s.numFrames = 3;
    s.meshes.push_back(skinnedStripMesh(1));
    s.numMeshNodes = 1;
    s.nodes.push_back(node(0, "strip body", -1, -1));
    addBones(s, 1);
    return s;
}

// Every node channel, with and without index arrays, over a parent chain.
ScenePlan animation(bool fixedPoint) {
    ScenePlan s;
    s.fixedPoint = fixedPoint;
    s.numFrames = 4;
    NodePlan rig = node(-1, "rig", -1, -1);
    rig.position = animatedKeys({0, 0, 0, 1, 0.5f, 0, 2, 1, 0, 3, 1.5f, 0});
    rig.rotation =
        animatedKeys({0, 0, 0.5f, 0.875f, 0, 0, 0.375f, 0.9375f, 0, 0, 0.25f, 0.96875f, 0, 0, 0, 1},
                     {12, 8, 4, 0});
    rig.scale = staticKey({2, 2, 2, 0, 0, 0, 0});
    NodePlan scaled = node(-1, "scaled", -1, 0);
    scaled.scale = animatedKeys({1, 1, 1, 0, 0, 0, 0, 2, 2, 2, 0, 0, 0, 0}, {0, 7, 7, 0});
    NodePlan dummy = node(-1, "dummy", -1, 1);
    dummy.matrix.keys = podbuild::matrixKeys();
    dummy.matrix.index = {0, 16, 32, 16};
    dummy.matrix.animated = true;
    NodePlan spinner = node(-1, "spinner", -1, 2);
    spinner.rotation = animatedKeys({0, 0, 0, 1, 0, 0.5f, 0, 0.875f, 0, 0.75f, 0, 0.6875f, 0, -1, 0,
                                     0});  // the last key on the other hemisphere
    NodePlan matrixStatic = node(-1, "fixed matrix", -1, -1);
    std::vector<float> identity(16, 0.0f);
    identity[0] = identity[5] = identity[10] = identity[15] = 1.0f;
    identity[12] = 4.0f;
    matrixStatic.matrix.keys = identity;
    s.nodes = {rig, scaled, dummy, spinner, matrixStatic};
    return s;
}

// Unanimated nodes in the older static form, one animated node beside them, and a node
// without any keys (the reader's defaults).
ScenePlan staticTags(bool fixedPoint) {
    ScenePlan s;
    s.fixedPoint = fixedPoint;
    s.numFrames = 2;
    NodePlan a = node(-1, "static", -1, -1);
    a.position = staticKey({1.0f, 2.0f, 3.0f});
    a.rotation = staticKey({0.0f, 0.5f, 0.0f, 0.875f});
    a.scale = staticKey({2.0f, 2.0f, 2.0f, 0, 0, 0, 0});
    NodePlan b = node(-1, "moving", -1, 0);
    b.position = animatedKeys({0, 0, 0, 0, 0, 4});
    b.rotation = staticKey({0.0f, 0.0f, 0.0f, 1.0f});
    NodePlan c = node(-1, "bare", -1, 1);
    NodePlan d = node(-1, "positioned", -1, -1);
    d.position = staticKey({0.5f, 0.25f, 0.125f});
    s.nodes = {a, b, c, d};
    return s;
}

ScenePlan materials() {
    ScenePlan s;
    s.meshes.push_back(paddedInterleavedMesh());
    s.numMeshNodes = 2;
    s.nodes.push_back(node(0, "quad", 0, -1));
    s.nodes.push_back(node(0, "quad again", 5, 0));  // material index handed on as stored
    s.materials.push_back(blendedMaterial());
    s.materials.push_back(material("plain"));
    PodMaterialData unnamed;
    podInitMaterial(unnamed);
    s.materials.push_back(unnamed);
    s.textures = {"skin.png", "plate.pvr"};
    return s;
}

// Point, directional and spot lights and two cameras, on animated nodes.
ScenePlan camerasAndLights(bool fixedPoint) {
    ScenePlan s;
    s.fixedPoint = fixedPoint;
    s.numFrames = 2;
    s.lights.push_back({-1, {1.0f, 0.5f, 0.25f}, 0, 1.0f, 0.125f, 0.015625f, 0.0f, 0.0f});
    s.lights.push_back({5, {1.0f, 1.0f, 1.0f}, 1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    s.lights.push_back({-1, {0.5f, 0.5f, 1.0f}, 2, 1.0f, 0.125f, 0.015625f, 0.75f, 2.0f});
    s.cameras.push_back({5, 0.75f, 500.0f, 0.5f, carray<float>({0.75f, 0.8125f})});
    s.cameras.push_back({-1, 1.0f, 100.0f, 1.0f, nullptr});
    NodePlan lamp = node(0, "lamp", -1, -1);
    lamp.rotation = staticKey({0.5f, 0.0f, 0.0f, 0.875f});
    NodePlan sun = node(1, "sun", -1, -1);
    sun.rotation = animatedKeys({0, 0, 0, 1, 0.5f, 0, 0, 0.875f});
    NodePlan spot = node(2, "spot", -1, 5);
    spot.position = staticKey({0.0f, 4.0f, 0.0f});
    NodePlan eye = node(0, "eye", -1, -1);
    eye.position = animatedKeys({0, 0, 10, 0, 1, 10});
    NodePlan eye2 = node(1, "eye2", -1, 0);
    NodePlan target = node(-1, "target", -1, -1);
    s.nodes = {lamp, sun, spot, eye, eye2, target};
    return s;
}

ScenePlan everything(bool fixedPoint) {
    ScenePlan s = camerasAndLights(fixedPoint);
    s.numFrames = 3;
    std::free(s.cameras[0].fovKeys);  // one key per frame: one more frame here
    s.cameras[0].fovKeys = carray<float>({0.75f, 0.8125f, 0.875f});
    s.nodes[1].rotation = animatedKeys({0, 0, 0, 1, 0.5f, 0, 0, 0.875f, 0, 0, 0, 1});
    s.nodes[3].position = animatedKeys({0, 0, 10, 0, 1, 10, 0, 2, 10});
    // Mesh nodes first: the light and camera nodes move up by two.
    for (NodePlan& n : s.nodes) {
        if (n.parent >= 0) n.parent += 2;
    }
    s.lights[1].targetIndex = 7;
    s.cameras[0].targetIndex = 7;
    s.meshes.push_back(skinnedMesh(8));
    s.meshes.push_back(stripMesh());
    s.numMeshNodes = 2;
    s.nodes.insert(s.nodes.begin(), {node(0, "body", 0, 7), node(1, "plate", 1, 7)});
    addBones(s, 8);
    s.materials.push_back(blendedMaterial());
    s.materials.push_back(material("plate"));
    s.textures = {"skin.png", "plate.pvr"};
    return s;
}

ScenePlan empty() {
    return ScenePlan();
}

struct Seed {
    const char* name;
    ScenePlan (*make)(bool fixedPoint);
    bool fixedPoint;
    bool staticNodeTags;
    bool optionBlocks;
};

const Seed kSeeds[] = {
    {"skinned_interleaved_batches", skinned, false, false, false},
    {"skinned_fixed_point", skinned, true, false, false},
    {"strips_own_channels_32bit", [](bool) { return strips(); }, false, false, false},
    {"strips_with_bone_batch", [](bool) { return skinnedStrips(); }, false, false, false},
    {"animation_index_arrays", animation, false, false, false},
    {"animation_fixed_point", animation, true, false, false},
    {"static_node_tags", staticTags, false, true, false},
    {"static_node_tags_fixed_point", staticTags, true, true, false},
    {"materials_blend_textures", [](bool) { return materials(); }, false, false, false},
    {"cameras_lights", camerasAndLights, false, false, true},
    {"cameras_lights_fixed_point", camerasAndLights, true, true, false},
    {"everything", everything, false, false, true},
    {"everything_fixed_point_static_tags", everything, true, true, false},
    {"empty_scene", [](bool) { return empty(); }, false, false, false},
};

bool writeFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "make_corpus: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Read back as the scene it was written from: the same counts and flags.
bool readsBack(const PodBytes& bytes, const PodSceneData& scene) {
    std::vector<char> exact(bytes.data(), bytes.data() + bytes.size());
    PodModel model;
    if (model.readFromMemory(exact.data(), unsigned(exact.size())) != 0) return false;
    return model.numNodes == scene.numNodes && model.numMeshNodes == scene.numMeshNodes &&
           model.numMeshes == scene.numMeshes && model.numLights == scene.numLights &&
           model.numCameras == scene.numCameras && model.numMaterials == scene.numMaterials &&
           model.numTextures == scene.numTextures && model.numFrames == scene.numFrames &&
           // The reader converts a fixed-point scene and clears its flag.
           model.flags == (scene.flags & ~kPodSceneFixedPoint);
}

// Every tag as its four little-endian bytes, and every section's end marker.
bool writeDictionary(const std::string& path) {
    const struct {
        uint32_t first, last;
        bool sections;
    } ranges[] = {
        {kPodVersion, kPodHistory, false},
        {kPodBackgroundColor, kPodSceneFlags, false},
        {kPodMatName, kPodMatFlags, false},
        {kPodTexFileName, kPodTexFileName, false},
        {kPodNodeIndex, kPodNodeMatrixIndex, false},
        {kPodMeshNumVertices, kPodMeshUnpackMatrix, false},
        {kPodLightTarget, kPodLightFalloffExponent, false},
        {kPodCamTarget, kPodCamFovKeys, false},
        {kPodDataType, kPodDataBytes, false},
        {kPodScene, kPodScene, true},
        {kPodCamera, kPodMaterial, true},
        {kPodMeshFaces, kPodMeshFaces, true},
        {kPodMeshPositions, kPodMeshBoneWeights, true},
    };
    std::string text;
    char line[64];
    for (const auto& r : ranges) {
        for (uint32_t tag = r.first; tag <= r.last; ++tag) {
            const uint32_t v = r.sections ? (tag | kPodEndBit) : tag;
            std::snprintf(line, sizeof line, "\"\\x%02X\\x%02X\\x%02X\\x%02X\"\n", v & 0xFF,
                          (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
            text += line;
        }
    }
    text += "\"AB.POD.2.0\\x00\"\n";
    return writeFile(path, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEED_DIR DICTIONARY_FILE\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    int failures = 0;
    for (const Seed& seed : kSeeds) {
        PodSceneData scene = build(seed.make(seed.fixedPoint));
        PodWriteOptions options;
        options.staticNodeTags = seed.staticNodeTags;
        static const char kOptions[] = "export: triangles, interleaved";
        static const char kHistory[] = "written by make_corpus";
        if (seed.optionBlocks) {
            options.exportOptions = kOptions;
            options.exportOptionsSize = sizeof kOptions;
            options.history = kHistory;
            options.historySize = sizeof kHistory;
        }
        PodBytes bytes;
        const bool written = PodWriter(options).write(scene, bytes);
        if (!written || !readsBack(bytes, scene)) {
            std::fprintf(stderr, "make_corpus: %s: %s\n", seed.name,
                         written ? "the reader refuses the written file" : "writer failed");
            ++failures;
        } else if (!writeFile(dir + "/" + seed.name + ".pod", bytes.data(), bytes.size())) {
            ++failures;
        } else {
            std::printf("%-40s %6zu bytes\n", seed.name, bytes.size());
        }
        podFreeScene(scene);
    }
    if (!writeDictionary(argv[2])) ++failures;
    return failures == 0 ? 0 : 1;
}
