// The POD scenes of the scene-wrapper tests, written with PodWriter and loaded into a PodScene,
// and the hierarchy the managed side builds from the parent ids.
//
// The showcase scene (node indices below): two mesh nodes and the camera under a dummy with
// animated matrix keys, a mesh node that parents another node, a skinned mesh with two bone
// batches, lights of every file type, textures with and without a name, and materials with
// and without blending. Rotations are turns about one axis so that expected values can be
// written down; scales are uniform, where decomposed transforms compose exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "math/Matrix4x4.h"
#include "pod/PodModel.h"
#include "pod/PodScene.h"
#include "pod/PodSceneData.h"
#include "support/HandMadeScene.h"

class Node;

namespace podscenetest {

using testsupport::Bytes;
using testsupport::carray;
using testsupport::cstring;
using testsupport::OwnedScene;
using testsupport::writeScene;

enum ShowcaseNode : int {
    kLeft = 0,    // mesh 0, material 0, below kPair, static position
    kRight = 1,   // mesh 0, material 1 (blends), below kPair, animated rotation, scale 2
    kArm = 2,     // mesh 1 (own channels, strips), no material, animated position; parent of kHand
    kSkin = 3,    // mesh 2 (two bone batches), material 7 (past the materials), static itself
    kLamp = 4,    // light 0: point, animated position
    kSpot = 5,    // light 1: spot, turned about x
    kSun = 6,     // light 2: directional, below kPair
    kOdd = 7,     // light 3: a type no file should have (5)
    kEye = 8,     // camera 0, below kPair, animated position
    kPair = 9,    // dummy with animated matrix keys (turn about z, uniform scale at frame 2)
    kHand = 10,   // dummy below kArm
    kBone0 = 11,  // animated rotation about z
    kBone1 = 12,  // static position, below kBone0
    kBone2 = 13,  // animated position, below kBone1
    kShowcaseNodes = 14
};
constexpr unsigned int kShowcaseFrames = 4;
constexpr float kCameraFov = 1.0f;
constexpr float kCameraNear = 0.5f;
constexpr float kCameraFar = 500.0f;

// The offset of an interleaved channel, carried in its data pointer.
using podbuild::offset;

// Quaternion keys of a turn about a unit axis (the convention PodModel's rotation matrices use).
std::vector<float> turn(float ax, float ay, float az, float angle);

void makeShowcaseScene(PodSceneData& s);
// The showcase's mesh 0: a 2 x 2 quad in z = 0 facing +z, vertex colour (1, 0.5, 0.25, 1).
void makeQuadMesh(PodMeshData& m);
// A scene with `meshNodes` mesh nodes of empty meshes followed by plain nodes; fill in the rest.
void makeBareScene(PodSceneData& s, unsigned int frames, unsigned int meshNodes,
                   unsigned int nodes);

// A PodScene read from a heap copy of exactly the bytes (so the address sanitizer sees reads
// past their end).
std::unique_ptr<PodScene> loadScene(const Bytes& bytes);
std::unique_ptr<PodScene> loadShowcase();

// Hangs every wrapper below the group of its parent id, or below root: what the managed side
// does with the ids it reads.
void attachHierarchy(PodScene& scene, Node& root);

::testing::AssertionResult matricesNear(const matrix4x4& actual, const matrix4x4& expected,
                                        float tolerance);
matrix4x4 modelWorld(PodScene& scene, int node);

}  // namespace podscenetest
