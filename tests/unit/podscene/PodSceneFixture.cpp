/*
 * Fills a PodSceneData by hand, turns it into POD bytes with writeScene and reads those back as a
 * PodScene, so tests compare against values written here. makeShowcaseScene assembles the large
 * scene from the three mesh builders and the key helpers, while makeBareScene leaves a blank one
 * for its caller to finish. Both clear the struct first, so they must run before any other field
 * is set. loadShowcase takes the whole path in one call. Once a scene is loaded, attachHierarchy
 * links its wrappers into a tree below a root, and modelWorld with matricesNear checks what that
 * tree computes against the model.
 */
#include "PodSceneFixture.h"

#include <cmath>

#include "pod/PodCamera.h"
#include "pod/PodGroup.h"
#include "pod/PodLight.h"
#include "pod/PodShape.h"
#include "pod/PodWriter.h"
#include "scene/Node.h"

namespace podscenetest {

// The key is x, y, z, w with the half angle in both terms, so the axis must have unit length for
// the result to be a unit quaternion. 90 degrees about x gives (0.7071, 0, 0, 0.7071), and an
// angle of 0 gives the identity (0, 0, 0, 1).
std::vector<float> turn(float ax, float ay, float az, float angle) {
    const float s = std::sin(angle / 2);
    return {ax * s, ay * s, az * s, std::cos(angle / 2)};
}

namespace {

constexpr float kDegree = 3.14159265f / 180.0f;

// Joins per-frame keys end to end in argument order, which makes the first argument frame 0.
std::vector<float> concat(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> all;
    for (const std::vector<float>& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

// Four vertices of position, normal, uv and colour (48 bytes), two triangles, 16-bit indices.
void makeQuadMesh(PodMeshData& m) {
    // Runs before the fields are set, so the values assigned below are the ones that stay.
    podInitMesh(m);
    m.numVertices = 4;
    m.numFaces = 2;
    m.numUvSets = 1;
    std::vector<float> vertices;
    for (int v = 0; v < 4; ++v) {
        // Bit 0 of v picks the side in x and bit 1 the side in y: 0 is (-1, -1), 1 is (1, -1), 2
        // is (-1, 1) and 3 is (1, 1). The uv is the same corner mapped to 0..1.
        const float x = (v & 1) ? 1.0f : -1.0f, y = (v & 2) ? 1.0f : -1.0f;
        vertices.insert(vertices.end(),
                        {x, y, 0, 0, 0, 1, (x + 1) / 2, (y + 1) / 2, 1, 0.5f, 0.25f, 1});
    }
    m.interleaved = reinterpret_cast<unsigned char*>(carray(vertices));
    // The channels' offsets follow the order of the floats inserted above: 12 bytes of position,
    // 12 of normal, 8 of uv and 16 of colour make the stride of 48. A change to the vertex must
    // change all of them.
    m.positions = {POD_TYPE_FLOAT, 3, 48, offset(0)};
    m.normals = {POD_TYPE_FLOAT, 3, 48, offset(12)};
    m.uvs = carray<PodChannel>({{POD_TYPE_FLOAT, 2, 48, offset(24)}});
    m.colors = {POD_TYPE_FLOAT, 4, 48, offset(32)};
    // Both triangles, (0, 1, 2) and (2, 1, 3), run counterclockwise seen from +z, the side the
    // normals face.
    m.faces = {POD_TYPE_UNSIGNED_SHORT, 1, 2,
               reinterpret_cast<unsigned char*>(carray<uint16_t>({0, 1, 2, 2, 1, 3}))};
}

namespace {

// Mesh 1: own channels (float positions, fixed-point normals, colours without alpha, uvs of a
// type the geometry cannot read), two strips of 2 and 1 triangles, 32-bit indices.
void makeStripMesh(PodMeshData& m) {
    podbuild::makeStripTopology(m);
    std::vector<float> positions, colors;
    std::vector<int32_t> normals;
    for (int v = 0; v < 5; ++v) {
        // x = v and y = v * v put the five points on a parabola, so no three lie on one line and
        // no triangle is degenerate.
        positions.insert(positions.end(), {float(v), float(v * v), 0.25f});
        normals.insert(normals.end(), {0, 65536, v * 16384});  // (0, 1, v / 4) in 16.16
        colors.insert(colors.end(), {0.25f * v, 0.5f, 1.0f});
    }
    // These channels hold real addresses of separate arrays, where the quad's hold offsets into
    // one block. Each stride is therefore the size of one tightly packed element: 12 bytes for
    // three 4-byte values, and 4 for the two 16-bit uvs below.
    m.positions = {POD_TYPE_FLOAT, 3, 12, reinterpret_cast<unsigned char*>(carray(positions))};
    m.normals = {POD_TYPE_FIXED, 3, 12, reinterpret_cast<unsigned char*>(carray(normals))};
    m.colors = {POD_TYPE_FLOAT, 3, 12, reinterpret_cast<unsigned char*>(carray(colors))};
    m.numUvSets = 1;
    m.uvs = carray<PodChannel>(
        {{POD_TYPE_UNSIGNED_SHORT_NORM, 2, 4,
          reinterpret_cast<unsigned char*>(carray<uint16_t>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))}});
}

// Mesh 2: eight skinned vertices (position, normal, two byte bone indices, two float weights;
// 36 bytes), six triangles in two batches: triangles 0-1 use bones kBone0, kBone1; triangles
// 2-5 use kBone1, kBone2.
void makeSkinMesh(PodMeshData& m) {
    podInitMesh(m);
    m.numVertices = 8;
    m.numFaces = 6;
    constexpr unsigned int kSize = 36;
    // Zeroed memory matters here: bytes 26 and 27 of each vertex are padding between the bone
    // indices and the weights and are not written below.
    unsigned char* bytes = static_cast<unsigned char*>(std::calloc(8, kSize));
    for (unsigned int v = 0; v < 8; ++v) {
        unsigned char* p = bytes + v * kSize;
        // The vertices form a ladder two wide in the plane z = 0, with normals along +z; vertex 5
        // sits at (1, 2, 0).
        const float attributes[6] = {float(v % 2), float(v / 2), 0, 0, 0, 1};
        std::memcpy(p, attributes, sizeof attributes);
        // The indices are slots in the current batch's bone list, not node numbers. Slots 0 and 1
        // mean kBone0 and kBone1 in the first batch, but kBone1 and kBone2 in the second. Vertices
        // 2 and 3 are used by both batches, so their bones depend on which one is drawn.
        const unsigned char bones[2] = {0, 1};
        std::memcpy(p + 24, bones, 2);
        const float weights[2] = {0.75f, 0.25f};
        std::memcpy(p + 28, weights, 8);
    }
    m.interleaved = bytes;
    m.positions = {POD_TYPE_FLOAT, 3, kSize, offset(0)};
    m.normals = {POD_TYPE_FLOAT, 3, kSize, offset(12)};
    m.boneIndices = {POD_TYPE_UNSIGNED_BYTE, 2, kSize, offset(24)};
    m.boneWeights = {POD_TYPE_FLOAT, 2, kSize, offset(28)};
    std::vector<uint16_t> indices;
    for (uint16_t t = 0; t < 6; ++t) {
        // Triangle t uses vertices t to t + 2, so the last one, 5, ends at vertex 7 and uses up
        // the eight vertices exactly.
        indices.insert(indices.end(), {uint16_t(t), uint16_t(t + 1), uint16_t(t + 2)});
    }
    m.faces = {POD_TYPE_UNSIGNED_SHORT, 1, 2, reinterpret_cast<unsigned char*>(carray(indices))};
    m.numBatches = 2;
    m.maxBonesPerBatch = 3;
    // Each batch takes maxBonesPerBatch slots whatever its count, so batch b starts at entry 3 *
    // b. The 0 that ends each row only fills the slot beyond the count of 2.
    m.batchBones = carray<int>({kBone0, kBone1, 0, kBone1, kBone2, 0});
    m.batchBoneCounts = carray<int>({2, 2});
    // Offsets count triangles, not indices: the second batch starts at triangle 2, which is index
    // 6.
    m.batchOffsets = carray<int>({0, 2});
}

// A turn about z by angle, scaled by s, then moved to (0, 0, -5).
std::vector<float> pairKey(float angle, float s) {
    matrix4x4 m = matrix4x4::RotationZ(angle);
    // Scales the three basis vectors and leaves elements 3, 7 and 11 alone. The loop stops before
    // the translation in elements 12 to 14, so the -5 set next is not scaled.
    for (int i = 0; i < 12; ++i) m.m[i] *= (i % 4 == 3) ? 1.0f : s;
    m.m[14] = -5.0f;
    return std::vector<float>(m.m, m.m + 16);
}

}  // namespace

void makeShowcaseScene(PodSceneData& s) {
    // Overwrites s without freeing anything it points to, so pass a struct that owns nothing yet.
    // Fields not set below stay zero or null.
    std::memset(&s, 0, sizeof s);
    s.numFrames = kShowcaseFrames;
    const float background[3] = {0.25f, 0.5f, 0.75f};
    const float ambient[3] = {0.125f, 0.0625f, 1.0f};
    std::memcpy(s.backgroundColor, background, sizeof background);
    std::memcpy(s.ambientColor, ambient, sizeof ambient);

    s.numCameras = 1;
    // The far plane comes before the near plane in this initializer.
    s.cameras = carray<PodCameraData>({{-1, kCameraFov, kCameraFar, kCameraNear, nullptr}});
    s.numLights = 4;
    s.lights = carray<PodLightData>({
        {-1, {1.0f, 0.5f, 0.25f}, 0, 1.0f, 0.125f, 0.0625f, 0.0f, 0.0f},
        {kPair, {0.5f, 0.5f, 1.0f}, 2, 0.5f, 0.25f, 0.125f, 0.75f, 2.0f},
        {-1, {1.0f, 1.0f, 0.75f}, 1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {-1, {0.25f, 0.75f, 0.5f}, 5, 1.0f, 0.5f, 0.25f, 0.5f, 1.0f},
    });

    s.numMeshes = 3;
    s.meshes = static_cast<PodMeshData*>(std::calloc(3, sizeof(PodMeshData)));
    makeQuadMesh(s.meshes[0]);
    makeStripMesh(s.meshes[1]);
    makeSkinMesh(s.meshes[2]);

    s.numNodes = kShowcaseNodes;
    s.numMeshNodes = 4;
    // Node order carries meaning: the four mesh nodes come first, as numMeshNodes counts them,
    // then lights, camera and plain nodes. For the first three kinds, index selects the mesh,
    // light or camera; plain nodes have -1.
    s.nodes = static_cast<PodNodeData*>(std::calloc(kShowcaseNodes, sizeof(PodNodeData)));
    // Fills the common fields and returns the node so that its keys can be added. A channel named
    // in flags needs a key for each of the four frames (12 floats of position, 16 of rotation, 64
    // of matrix); a channel not named has a single key.
    auto node = [&](int i, int index, const char* name, int material, int parent,
                    unsigned int flags = 0) {
        PodNodeData& n = s.nodes[i];
        n.index = index;
        n.name = name != nullptr ? cstring(name) : nullptr;
        n.materialIndex = material;
        n.parentIndex = parent;
        n.animationFlags = flags;
        return &n;
    };
    PodNodeData* n = node(kLeft, 0, "left", 0, kPair);
    n->position = carray<float>({-1.0f, 0.0f, 0.0f});
    n = node(kRight, 0, "right", 1, kPair, POD_ANIM_ROTATION);
    n->position = carray<float>({1.0f, 0.0f, 0.0f});
    n->rotation = carray(concat({turn(0, 1, 0, 0), turn(0, 1, 0, 30 * kDegree),
                                 turn(0, 1, 0, 60 * kDegree), turn(0, 1, 0, 90 * kDegree)}));
    // One scale key takes seven floats: the three factors, then four more that are zero here.
    n->scale = carray<float>({2, 2, 2, 0, 0, 0, 0});
    n = node(kArm, 1, "arm", -1, -1, POD_ANIM_POSITION);
    n->position = carray<float>({0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0});
    node(kSkin, 2, "skin", 7, -1);

    n = node(kLamp, 0, "lamp", -1, -1, POD_ANIM_POSITION);
    n->position = carray<float>({0, 4, 0, 1, 4, 0, 2, 4, 0, 3, 4, 0});
    n = node(kSpot, 1, "spot", -1, -1);
    n->rotation = carray(turn(1, 0, 0, 90 * kDegree));
    n->position = carray<float>({0.0f, 2.0f, 3.0f});
    n = node(kSun, 2, "sun", -1, kPair);
    n->rotation = carray(turn(0, 0, 1, 45 * kDegree));
    node(kOdd, 3, nullptr, -1, -1);

    n = node(kEye, 0, "eye", -1, kPair, POD_ANIM_POSITION);
    n->position = carray<float>({0, 0, 10, 0, 0, 11, 0, 0, 12, 0, 0, 13});
    n->rotation = carray(turn(0, 1, 0, 10 * kDegree));

    n = node(kPair, -1, "pair", -1, -1, POD_ANIM_MATRIX);
    // At frame 2 this key also scales by 1.5, so everything below the pair grows for that one
    // frame.
    n->matrix = carray(concat({pairKey(0, 1), pairKey(10 * kDegree, 1), pairKey(20 * kDegree, 1.5f),
                               pairKey(30 * kDegree, 1)}));
    n = node(kHand, -1, "hand", -1, kArm);
    n->position = carray<float>({0.0f, 0.5f, 0.0f});
    n = node(kBone0, -1, "bone0", -1, -1, POD_ANIM_ROTATION);
    n->rotation = carray(concat({turn(0, 0, 1, 0), turn(0, 0, 1, 15 * kDegree),
                                 turn(0, 0, 1, 30 * kDegree), turn(0, 0, 1, 45 * kDegree)}));
    n = node(kBone1, -1, "bone1", -1, kBone0);
    n->position = carray<float>({0.0f, 1.0f, 0.0f});
    n = node(kBone2, -1, "bone2", -1, kBone1, POD_ANIM_POSITION);
    n->position = carray<float>({0, 1, 0, 0.5f, 1, 0, 1, 1, 0, 1.5f, 1, 0});

    s.numTextures = 2;
    s.textures = carray<PodTextureData>({{cstring("skin.png")}, {nullptr}});

    s.numMaterials = 3;
    s.materials = static_cast<PodMaterialData*>(std::calloc(3, sizeof(PodMaterialData)));
    // Needed on top of calloc, since zeroed memory alone would leave diffuseTexture at 0, the
    // index of a real texture.
    for (unsigned int i = 0; i < 3; ++i) podInitMaterial(s.materials[i]);
    PodMaterialData& plain = s.materials[0];
    plain.name = cstring("plain");
    plain.diffuseTexture = 0;
    // Three colours in a row, ambient, diffuse and specular, each copied as 12 bytes.
    const float colors[9] = {0.25f, 0.25f, 0.25f, 0.75f, 0.5f, 0.25f, 1.0f, 1.0f, 0.5f};
    std::memcpy(plain.ambient, colors, 12);
    std::memcpy(plain.diffuse, colors + 3, 12);
    std::memcpy(plain.specular, colors + 6, 12);
    plain.shininess = 16.0f;
    plain.opacity = 1.0f;
    PodMaterialData& glass = s.materials[1];
    glass.name = cstring("glass");
    glass.diffuseTexture = 1;
    glass.opacity = 0.5f;
    podbuild::setAlphaBlending(glass);
    s.materials[2].name = cstring("bare");
    s.materials[2].blendSrcRgb = 0x302;  // set, but blending is off
}

// The first meshNodes nodes each get the mesh of their own index, so meshNodes must not exceed
// nodes.
void makeBareScene(PodSceneData& s, unsigned int frames, unsigned int meshNodes,
                   unsigned int nodes) {
    std::memset(&s, 0, sizeof s);
    s.numFrames = frames;
    s.numNodes = nodes;
    s.nodes = static_cast<PodNodeData*>(std::calloc(nodes, sizeof(PodNodeData)));
    for (unsigned int i = 0; i < nodes; ++i) {
        s.nodes[i].index = i < meshNodes ? int(i) : -1;
        s.nodes[i].materialIndex = -1;
        // Zero would name node 0 as the parent, so -1 has to be written for a node without one.
        s.nodes[i].parentIndex = -1;
    }
    s.numMeshNodes = meshNodes;
    s.numMeshes = meshNodes;
    // Asks for at least one element because calloc of zero bytes may return null.
    s.meshes =
        static_cast<PodMeshData*>(std::calloc(meshNodes > 0 ? meshNodes : 1, sizeof(PodMeshData)));
    for (unsigned int i = 0; i < meshNodes; ++i) podInitMesh(s.meshes[i]);
}

// Returns an object even when the bytes cannot be read, so callers check isLoaded before using the
// result.
std::unique_ptr<PodScene> loadScene(const Bytes& bytes) {
    std::unique_ptr<char[]> exact = testsupport::exactCopy(bytes);
    // The exact copy is freed before the scene is used: the model keeps copies of its own.
    return std::unique_ptr<PodScene>(new PodScene(exact.get(), static_cast<int>(bytes.size())));
}

std::unique_ptr<PodScene> loadShowcase() {
    OwnedScene scene;
    makeShowcaseScene(scene.s);
    return loadScene(writeScene(scene.s));
}

// Links the scene's own wrappers by pointer, so the scene must stay alive for as long as the tree
// is used.
void attachHierarchy(PodScene& scene, Node& root) {
    auto parentOf = [&](const PodNode& node) -> Node& {
        // Falls back to root both for a negative parent id and for an id that has no group.
        PodGroup* group = node.getParentId() >= 0 ? scene.getGroup(node.getParentId()) : nullptr;
        return group != nullptr ? *group : root;
    };
    for (int i = 0; i < scene.getNumGroups(); ++i) {
        PodGroup* group = scene.getGroupAt(i);
        parentOf(*group).addChild(group);
    }
    for (int i = 0; i < scene.getNumShapes(); ++i) {
        parentOf(*scene.getShape(i)).addChild(scene.getShape(i));
    }
    for (int i = 0; i < scene.getNumLights(); ++i) {
        parentOf(*scene.getLight(i)).addChild(scene.getLight(i));
    }
    for (int i = 0; i < scene.getNumCameras(); ++i) {
        parentOf(*scene.getCamera(i)).addChild(scene.getCamera(i));
    }
}

::testing::AssertionResult matricesNear(const matrix4x4& actual, const matrix4x4& expected,
                                        float tolerance) {
    for (int i = 0; i < 16; ++i) {
        // Written as a negated <= so that a NaN in either matrix fails; a plain > would let it
        // pass. A difference equal to the tolerance is accepted.
        if (!(std::fabs(actual.m[i] - expected.m[i]) <= tolerance)) {
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            failure << "element " << i << ": " << actual.m[i] << " vs " << expected.m[i]
                    << "\n actual:  ";
            for (float v : actual.m) failure << v << " ";
            failure << "\n expected: ";
            for (float v : expected.m) failure << v << " ";
            return failure;
        }
    }
    return ::testing::AssertionSuccess();
}

// Uses the model's current frame, so call setFrame first. The node index is not checked.
matrix4x4 modelWorld(PodScene& scene, int node) {
    matrix4x4 w;
    scene.getModel()->getWorldMatrix(w, scene.getModel()->nodes[node]);
    return w;
}

}  // namespace podscenetest
