/*
 * Builds the demo scene in memory, with no file read. buildDefaultScene clears the PodSceneData,
 * sets the frame count and allocates its arrays, and a SceneBuilder then writes nodes, keys and
 * materials into those arrays through one shared reference. Geometry is collected in SceneMesh
 * objects and handed over by toPod. Order matters in two places: the frame count and node array
 * must exist before any key is made, and buildCharacter must pose its bones before it skins the
 * body, because the vertices are placed with the bones' frame 0 matrices.
 */
#include "DefaultScene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "SceneMesh.h"
#include "pod/PodModel.h"
#include "podbuild/PodBuilders.h"

namespace scene {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;

// Node indices. POD order: mesh nodes, then lights, then cameras, then everything else.
enum Node : int {
    kFloor,
    kPedestal,
    kCrate,
    kMoon,
    kCharacter,
    kGlassBlue,
    kGlassAmber,
    kMeshNodeCount,
    // Takes the value 7 of kMeshNodeCount, so the lights follow the mesh nodes without a gap. A
    // new mesh node must go in above kMeshNodeCount, since numMeshNodes is set from it.
    kKeyLight = kMeshNodeCount,
    kFillLight,
    kCamera,
    kStand,
    kTurntable,
    kHips,
    kSpine,
    kHead,
    kArmLeft,
    kArmRight,
    kLegLeft,
    kLegRight,
    kNodeCount
};
enum Mesh : int { kFloorMesh, kPedestalMesh, kCrateMesh, kMoonMesh, kCharacterMesh, kPaneMesh };
// The order must match the textures array in buildDefaultScene, because materials refer to a
// texture by this number.
enum Texture : int { kTilesTex, kCrateTex, kMarbleTex, kPlanetTex, kCharacterTex, kGlassTex };
enum Material : int {
    kFloorMat,
    kMarbleMat,
    kCrateMat,
    kPlanetMat,
    kCharacterMat,
    kBlueMat,
    kAmberMat
};

using podbuild::cstring;
using podbuild::zeroed;

// A rotation as POD stores it: the reader's matrix of quaternion (x, y, z, w) turns column
// vectors by the inverse of the usual rotation of that quaternion, so the stored quaternion is
// the conjugate of the one that turns by +angle about the axis.
struct Quat {
    // Must stay four packed floats in this order: new4 and animateRotation copy the struct as 16
    // raw bytes into the key arrays.
    float x, y, z, w;
};
// The axis may have any length except zero, as the sine is divided by it. A turn of 90 degrees
// about (0, 1, 0) gives (0, -0.707, 0, 0.707).
Quat podRotation(V3 axis, float angle) {
    const float l = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const float s = std::sin(angle / 2) / l;
    return {-axis.x * s, -axis.y * s, -axis.z * s, std::cos(angle / 2)};
}
// The stored quaternion of a rotation matrix given by its columns (a proper rotation).
Quat podRotation(const V3& c0, const V3& c1, const V3& c2) {
    // Usual quaternion of the matrix m[row][col], then conjugated.
    const float m00 = c0.x, m11 = c1.y, m22 = c2.z;
    // The four cases pick a quaternion component that is well away from zero to divide by; s is
    // four times that component. Identity has trace 3, so s = 4 and w = 1. A half turn about x has
    // trace -1 and w = 0, so the second case is taken, with s = 4 and x = 1.
    const float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(c1.z - c2.y) / s, (c2.x - c0.z) / s, (c0.y - c1.x) / s, s / 4};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {s / 4, (c1.x + c0.y) / s, (c2.x + c0.z) / s, (c1.z - c2.y) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(c1.x + c0.y) / s, s / 4, (c2.y + c1.z) / s, (c2.x - c0.z) / s};
    } else {
        const float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(c2.x + c0.z) / s, (c2.y + c1.z) / s, s / 4, (c0.y - c1.x) / s};
    }
    // Negating the vector part gives the conjugate, which is the form the reader expects.
    return {-q.x, -q.y, -q.z, q.w};
}

// v must not have zero length.
V3 normalize(V3 v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}
V3 cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Fills slots of arrays that the caller has already allocated. It looks the arrays up through the
// scene at each call, so the materials array may be allocated after the builder is made, as long
// as that happens before material() is called.
class SceneBuilder {
public:
    explicit SceneBuilder(PodSceneData& s) : s(s) {}

    // i is the slot in the node array, while index is the mesh, light or camera number, or -1 for
    // a plain group or bone. Position and rotation stay null from the zeroed array until a setter
    // gives them keys.
    PodNodeData& node(int i, int index, const char* name, int material, int parent) {
        PodNodeData& n = s.nodes[i];
        n.index = index;
        n.name = cstring(name);
        n.materialIndex = material;
        n.parentIndex = parent;
        return n;
    }
    // Stores a single key and leaves animationFlags alone. The previous pointer is not freed, so
    // use it on a node that has no position yet; the same holds for setRotation.
    static void setPosition(PodNodeData& n, V3 p) { n.position = new3(p); }
    static void setRotation(PodNodeData& n, Quat q) { n.rotation = new4(q); }

    // One key per frame from f(frame).
    void animatePosition(PodNodeData& n, const std::function<V3(float)>& f) {
        // Drops a key set earlier; freeing null does nothing.
        std::free(n.position);
        // Holds x, y, z for every frame: 72 floats at 24 frames. Frame k starts at 3 * k, so
        // numFrames must be final by now.
        n.position = zeroed<float>(3 * s.numFrames);
        for (unsigned int k = 0; k < s.numFrames; ++k) {
            const V3 p = f(float(k));
            std::memcpy(n.position + 3 * k, &p, 12);
        }
        // Marks the array as one key per frame; nodes with a single key go without this flag.
        n.animationFlags |= POD_ANIM_POSITION;
    }
    void animateRotation(PodNodeData& n, const std::function<Quat(float)>& f) {
        std::free(n.rotation);
        n.rotation = zeroed<float>(4 * s.numFrames);
        for (unsigned int k = 0; k < s.numFrames; ++k) {
            const Quat q = f(float(k));
            std::memcpy(n.rotation + 4 * k, &q, 16);
        }
        n.animationFlags |= POD_ANIM_ROTATION;
    }

    // World matrix of a node at frame 0 (position and rotation keys only), as the model's
    // evaluation forms it: rotation first, then translation, then the parent's world.
    matrix4x4 worldAtFrame0(int i) const {
        // Key arrays begin with frame 0, so the first three or four floats serve single and
        // animated keys alike.
        const PodNodeData& n = s.nodes[i];
        matrix4x4 r = matrix4x4::Identity(), t = matrix4x4::Identity();
        if (n.rotation != nullptr) {
            MatrixRotationQuaternionF(
                r, Quaternion{n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]});
        }
        if (n.position != nullptr)
            MatrixTranslationF(t, n.position[0], n.position[1], n.position[2]);
        const matrix4x4 local = t * r;
        // Climbs to the root, so the head gives hips * spine * head. Every ancestor must have gone
        // through node() first: an unfilled slot has parentIndex 0, which means a child of node 0
        // and not a root.
        return n.parentIndex >= 0 ? worldAtFrame0(n.parentIndex) * local : local;
    }

    PodMaterialData& material(int i, const char* name, int texture, V3 diffuse) {
        PodMaterialData& m = s.materials[i];
        // Defaults go in first so that the values below replace them.
        podInitMaterial(m);
        m.name = cstring(name);
        m.diffuseTexture = texture;
        m.opacity = 1.0f;
        const float ambient[3] = {0.2f, 0.2f, 0.2f}, specular[3] = {0.6f, 0.6f, 0.6f};
        std::memcpy(m.ambient, ambient, 12);
        std::memcpy(m.diffuse, &diffuse, 12);
        std::memcpy(m.specular, specular, 12);
        m.shininess = 24.0f;
        return m;
    }

private:
    // The block belongs to the node afterwards; animatePosition may release it with std::free.
    static float* new3(V3 p) {
        float* f = zeroed<float>(3);
        std::memcpy(f, &p, 12);
        return f;
    }
    static float* new4(Quat q) {
        float* f = zeroed<float>(4);
        std::memcpy(f, &q, 16);
        return f;
    }

    // The scene must outlive the builder.
    PodSceneData& s;
};

constexpr UvRect kWhole = {0, 0, 1, 1};
// Quarters of character.png.
constexpr UvRect kShirt = {0.02f, 0.02f, 0.48f, 0.48f}, kFace = {0.52f, 0.02f, 0.98f, 0.48f},
                 kSkin = {0.02f, 0.52f, 0.48f, 0.98f}, kTrousers = {0.52f, 0.52f, 0.98f, 0.98f};

// Whole cycle counts make frame 24 equal frame 0, so the loop closes without a jump. With one
// cycle the peaks are at frames 6 and 18, with two the first is at frame 3.
float phase(float frame, float cycles) {
    return std::sin(2 * kPi * cycles * frame / kDefaultSceneFrames);
}

// Weight of a limb's own bone at local height y: all of it from `range` past the joint on,
// half of it at the joint, where the rest goes to the parent bone so the skin bends there.
std::function<float(float)> jointBlend(float jointY, float range) {
    // Captures by value because the returned function outlives this call. With jointY 0 and range
    // 0.15, height 0.075 gives t = 0.5 and a weight of 0.75. The distance is unsigned, so the
    // weight rises on both sides of the joint.
    return [=](float y) {
        const float t = std::fmin(1.0f, std::fabs(y - jointY) / range);
        return 0.5f + 0.5f * t * t * (3 - 2 * t);
    };
}
// Full weight at every height, for parts that follow one bone; the callers then pass that bone as
// parent too.
float rigid(float) {
    return 1.0f;
}

// Poses the bones first, then appends each body part and binds it, and last writes the two bone
// batches. The character's mesh node has no transform of its own, so the vertices are placed
// straight into the world pose of frame 0.
void buildCharacter(SceneBuilder& b, PodMeshData& mesh) {
    // Bones, posed at frame 0 by their keys.
    PodNodeData& hips = b.node(kHips, -1, "hips", -1, -1);
    // The absolute value turns one sine cycle into two rises per loop, with the height between
    // 0.97 and 0.995.
    b.animatePosition(hips, [](float f) {
        return V3{-1.55f, 0.97f + 0.025f * std::fabs(phase(f, 1)), 0.35f};
    });
    PodNodeData& spine = b.node(kSpine, -1, "spine", -1, kHips);
    SceneBuilder::setPosition(spine, {0, 0.06f, 0});
    b.animateRotation(spine, [](float f) {
        return podRotation({0, 0, 1}, 4 * kDeg * phase(f, 1));
    });
    PodNodeData& head = b.node(kHead, -1, "head", -1, kSpine);
    SceneBuilder::setPosition(head, {0, 0.66f, 0});
    b.animateRotation(head, [](float f) {
        return podRotation({0, 1, 0}, 28 * kDeg * phase(f, 1));
    });
    PodNodeData& armL = b.node(kArmLeft, -1, "arm_left", -1, kSpine);
    SceneBuilder::setPosition(armL, {0.33f, 0.53f, 0});
    // The arm hangs along -y, so 135 degrees about z raises it up and outward on the +x side. It
    // waves between 110 and 160 degrees, twice per loop.
    b.animateRotation(armL, [](float f) {
        return podRotation({0, 0, 1}, (135 + 25 * phase(f, 2)) * kDeg);
    });
    PodNodeData& armR = b.node(kArmRight, -1, "arm_right", -1, kSpine);
    SceneBuilder::setPosition(armR, {-0.33f, 0.53f, 0});
    // Stays between -4 and -20 degrees, so the arm swings outward and does not cross the body.
    b.animateRotation(armR, [](float f) {
        return podRotation({0, 0, 1}, -(12 + 8 * phase(f, 1)) * kDeg);
    });
    PodNodeData& legL = b.node(kLegLeft, -1, "leg_left", -1, kHips);
    SceneBuilder::setPosition(legL, {0.12f, -0.12f, 0});
    b.animateRotation(legL, [](float f) {
        return podRotation({1, 0, 0}, 24 * kDeg * phase(f, 1));
    });
    PodNodeData& legR = b.node(kLegRight, -1, "leg_right", -1, kHips);
    SceneBuilder::setPosition(legR, {-0.12f, -0.12f, 0});
    // Opposite sign to the left leg: at frame 6 the legs stand at +24 and -24 degrees, and both
    // pass zero at frames 0 and 12.
    b.animateRotation(legR, [](float f) {
        return podRotation({1, 0, 0}, -24 * kDeg * phase(f, 1));
    });

    // Batch 0: body, head and legs; batch 1: the arms. Vertex bone indices are palette slots of
    // their batch.
    const int batch0[] = {kHips, kSpine, kHead, kLegLeft, kLegRight};
    const int batch1[] = {kSpine, kArmLeft, kArmRight};
    // These slots must follow the order of batch0 and batch1. The spine is in both, as slot 1 of
    // the first and slot 0 of the second.
    enum { P0Hips, P0Spine, P0Head, P0LegL, P0LegR };
    enum { P1Spine, P1ArmL, P1ArmR };

    SceneMesh m;
    // Remembers where the next part begins, so that skinAndPlace leaves the parts before it alone.
    // It has to be taken again ahead of each part.
    size_t first = m.vertexCount();
    m.addBox(0.22f, -0.14f, 0.07f, 0.13f, 1, kTrousers, kTrousers, kTrousers);
    m.skinAndPlace(first, P0Hips, P0Hips, rigid, b.worldAtFrame0(kHips));
    first = m.vertexCount();
    m.addBox(0.25f, 0.0f, 0.6f, 0.14f, 4, kShirt, kShirt, kShirt);
    m.skinAndPlace(first, P0Spine, P0Hips, jointBlend(0.0f, 0.15f), b.worldAtFrame0(kSpine));
    first = m.vertexCount();
    m.addBox(0.07f, -0.08f, 0.02f, 0.07f, 1, kSkin, kSkin, kSkin);
    // Neck and head share one range and one bone, hence no new first between the two boxes.
    m.addBox(0.17f, 0.0f, 0.36f, 0.16f, 1, kSkin, kFace, kSkin);
    m.skinAndPlace(first, P0Head, P0Head, rigid, b.worldAtFrame0(kHead));
    for (int side = 0; side < 2; ++side) {
        first = m.vertexCount();
        m.addBox(0.1f, -0.84f, 0.04f, 0.1f, 5, kTrousers, kTrousers, kTrousers);
        m.skinAndPlace(first, side == 0 ? P0LegL : P0LegR, P0Hips, jointBlend(0.04f, 0.2f),
                       b.worldAtFrame0(side == 0 ? kLegLeft : kLegRight));
    }
    // Batch 1 starts at this triangle, so the count must be taken after the last leg and before
    // the first arm.
    const int batch1First = static_cast<int>(m.triangleCount());
    for (int side = 0; side < 2; ++side) {
        first = m.vertexCount();
        m.addBox(0.075f, -0.6f, 0.05f, 0.075f, 5, kShirt, kShirt, kShirt);
        m.addBox(0.065f, -0.74f, -0.6f, 0.065f, 1, kSkin, kSkin, kSkin);
        m.skinAndPlace(first, side == 0 ? P1ArmL : P1ArmR, P1Spine, jointBlend(0.05f, 0.18f),
                       b.worldAtFrame0(side == 0 ? kArmLeft : kArmRight));
    }
    m.toPod(mesh, true);

    const int maxBones = 5;
    mesh.numBatches = 2;
    mesh.maxBonesPerBatch = maxBones;
    // Two rows of five slots. With the current node numbers it holds 12, 13, 14, 17, 18, then 13,
    // 15, 16, 0, 0; the count of 3 keeps the two trailing zeros from being read as node 0.
    mesh.batchBones = zeroed<int>(2 * maxBones);
    std::memcpy(mesh.batchBones, batch0, sizeof batch0);
    std::memcpy(mesh.batchBones + maxBones, batch1, sizeof batch1);
    mesh.batchBoneCounts = zeroed<int>(2);
    mesh.batchBoneCounts[0] = 5;
    mesh.batchBoneCounts[1] = 3;
    mesh.batchOffsets = zeroed<int>(2);
    mesh.batchOffsets[0] = 0;
    mesh.batchOffsets[1] = batch1First;
}

}  // namespace

void buildDefaultScene(PodSceneData& s) {
    // Overwrites any pointers without freeing them, which is why the scene has to be empty.
    std::memset(&s, 0, sizeof s);
    // Set before any animated node, because the key arrays are sized from it.
    s.numFrames = kDefaultSceneFrames;
    const float background[3] = {0.16f, 0.20f, 0.28f}, ambient[3] = {0.16f, 0.16f, 0.20f};
    std::memcpy(s.backgroundColor, background, sizeof background);
    std::memcpy(s.ambientColor, ambient, sizeof ambient);

    s.numNodes = kNodeCount;
    s.numMeshNodes = kMeshNodeCount;
    s.nodes = zeroed<PodNodeData>(kNodeCount);
    s.numMeshes = 6;
    s.meshes = zeroed<PodMeshData>(6);
    SceneBuilder b(s);

    // ---- meshes
    SceneMesh floor;
    // The corners run counterclockwise seen from above, so the face points up. 13 units over 6.5
    // repeats is 2 units per repeat, and the image holds 2 x 2 tiles, so each tile is 1 unit wide.
    floor.addQuad({-6.5f, 0, 7}, {6.5f, 0, 7}, {6.5f, 0, -6.5f}, {-6.5f, 0, -6.5f},
                  {0, 0, 6.5f, 6.75f});
    floor.toPod(s.meshes[kFloorMesh], false);
    SceneMesh pedestal;
    pedestal.addCylinder(0.55f, 0.0f, 0.5f, 32, {0, 0, 2, 0.4f}, {0.1f, 0.1f, 0.9f, 0.9f});
    pedestal.toPod(s.meshes[kPedestalMesh], false);
    SceneMesh crate;
    crate.addBox(0.35f, -0.35f, 0.35f, 0.35f, 1, kWhole, kWhole, kWhole);
    crate.toPod(s.meshes[kCrateMesh], false);
    SceneMesh moon;
    moon.addSphere(0.2f, 24, 14);
    moon.toPod(s.meshes[kMoonMesh], false);
    SceneMesh pane;
    pane.addQuad({-0.85f, -0.95f, 0}, {0.85f, -0.95f, 0}, {0.85f, 0.95f, 0}, {-0.85f, 0.95f, 0},
                 kWhole);
    pane.toPod(s.meshes[kPaneMesh], false);

    // ---- mesh nodes
    b.node(kFloor, kFloorMesh, "floor", kFloorMat, -1);
    // Only the parent's number is stored, so the stand may be filled in later. Hanging from the
    // stand and not the turntable keeps the pedestal from spinning.
    b.node(kPedestal, kPedestalMesh, "pedestal", kMarbleMat, kStand);
    PodNodeData& crateNode = b.node(kCrate, kCrateMesh, "crate", kCrateMat, kTurntable);
    // The centre moves between 0.38 and 0.52 above the turntable, so the 0.35 half-height crate
    // stays at least 0.03 clear of it.
    b.animatePosition(crateNode, [](float f) { return V3{0, 0.45f + 0.07f * phase(f, 2), 0}; });
    PodNodeData& moonNode = b.node(kMoon, kMoonMesh, "moon", kPlanetMat, kCrate);
    SceneBuilder::setPosition(moonNode, {0.85f, 0.3f, 0});
    b.node(kCharacter, kCharacterMesh, "character", kCharacterMat, -1);
    // Both panes share one mesh and differ in material and placement.
    PodNodeData& blue = b.node(kGlassBlue, kPaneMesh, "glass_blue", kBlueMat, -1);
    SceneBuilder::setPosition(blue, {-0.1f, 0.98f, -1.9f});
    SceneBuilder::setRotation(blue, podRotation({0, 1, 0}, 18 * kDeg));
    PodNodeData& amber = b.node(kGlassAmber, kPaneMesh, "glass_amber", kAmberMat, -1);
    SceneBuilder::setPosition(amber, {1.0f, 0.9f, -2.8f});
    SceneBuilder::setRotation(amber, podRotation({0, 1, 0}, -14 * kDeg));

    // ---- the stand and its animated turntable
    PodNodeData& stand = b.node(kStand, -1, "stand", -1, -1);
    SceneBuilder::setPosition(stand, {2.0f, 0, -0.3f});
    PodNodeData& turntable = b.node(kTurntable, -1, "turntable", -1, kStand);
    SceneBuilder::setPosition(turntable, {0, 0.5f, 0});
    // 15 degrees per frame. The last key, frame 23, stands at 345 degrees, so the wrap to frame 0
    // is one more equal step.
    b.animateRotation(turntable, [](float f) {
        return podRotation({0, 1, 0}, 2 * kPi * f / kDefaultSceneFrames);
    });

    buildCharacter(b, s.meshes[kCharacterMesh]);

    // ---- lights: a warm key point light and a cool directional fill
    s.numLights = 2;
    s.lights = zeroed<PodLightData>(2);
    // The number after the colour is the kind: 0 for the point light, 1 for the directional one.
    s.lights[0] = {-1, {1.0f, 0.95f, 0.86f}, 0, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    s.lights[1] = {-1, {0.35f, 0.42f, 0.62f}, 1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    PodNodeData& key = b.node(kKeyLight, 0, "key_light", -1, -1);
    SceneBuilder::setPosition(key, {3.5f, 6.5f, 5.5f});
    // A directional light shines along its node's -y axis: turn -y onto the direction.
    PodNodeData& fill = b.node(kFillLight, 1, "fill_light", -1, -1);
    const V3 shine = normalize({1.0f, -0.55f, -0.35f});
    const V3 yAxis = {-shine.x, -shine.y, -shine.z};
    // Any vector not parallel to yAxis would do here, since roll about the shining direction does
    // not change a directional light.
    const V3 xAxis = normalize(cross(yAxis, {0, 0, 1}));
    // The third column is the cross product of the first two, which makes the matrix the proper
    // rotation podRotation needs.
    SceneBuilder::setRotation(fill, podRotation(xAxis, yAxis, cross(xAxis, yAxis)));

    // ---- camera: a model camera looks along its node's -y axis with the node's -z axis up
    // (the quarter turn the scene wrapper puts after the node), so the node's axes are right,
    // back and down.
    s.numCameras = 1;
    s.cameras = zeroed<PodCameraData>(1);
    s.cameras[0] = {-1, 0.95f, 100.0f, 0.1f, nullptr};
    PodNodeData& camera = b.node(kCamera, 0, "camera", -1, -1);
    const V3 eye = {0.2f, 2.3f, 6.4f}, target = {0.2f, 0.95f, -0.4f};
    const V3 forward = normalize({target.x - eye.x, target.y - eye.y, target.z - eye.z});
    const V3 right = normalize(cross(forward, {0, 1, 0}));
    // Already unit length, as right and forward are perpendicular unit vectors.
    const V3 up = cross(right, forward);
    SceneBuilder::setPosition(camera, eye);
    // right x -forward = -up, so these columns form a proper rotation too.
    SceneBuilder::setRotation(
        camera, podRotation(right, {-forward.x, -forward.y, -forward.z}, {-up.x, -up.y, -up.z}));

    // ---- textures and materials
    const char* textures[] = {"floor_tiles.png", "crate.png",     "marble.png",
                              "planet.png",      "character.png", "glass.png"};
    s.numTextures = 6;
    s.textures = zeroed<PodTextureData>(6);
    // Slot i is what the Texture enum calls i.
    for (int i = 0; i < 6; ++i) s.textures[i].fileName = cstring(textures[i]);

    s.numMaterials = 7;
    s.materials = zeroed<PodMaterialData>(7);
    b.material(kFloorMat, "tiles", kTilesTex, {1, 1, 1});
    b.material(kMarbleMat, "marble", kMarbleTex, {1, 1, 1});
    b.material(kCrateMat, "wood", kCrateTex, {1, 1, 1});
    b.material(kPlanetMat, "planet", kPlanetTex, {1, 1, 1});
    b.material(kCharacterMat, "character", kCharacterTex, {1, 1, 1});
    // The glass image is grey, so the diffuse colour is what tells the blue pane from the amber
    // one.
    for (int i : {kBlueMat, kAmberMat}) {
        PodMaterialData& glass =
            b.material(i, i == kBlueMat ? "glass_blue" : "glass_amber", kGlassTex,
                       i == kBlueMat ? V3{0.45f, 0.75f, 1.0f} : V3{1.0f, 0.68f, 0.25f});
        glass.opacity = 0.6f;
        glass.flags = 1;  // blending: source alpha over what is behind
        glass.blendSrcRgb = glass.blendSrcAlpha = 0x0302;  // GL_SRC_ALPHA
        glass.blendDstRgb = glass.blendDstAlpha = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
        glass.blendOpRgb = glass.blendOpAlpha = 0x8006;    // GL_FUNC_ADD
    }
}

}  // namespace scene
