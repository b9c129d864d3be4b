// libFuzzer target: the path from a file's bytes to what is drawn and animated, which the
// reader fuzzer does not walk. Bytes -> PodModel -> PodScene -> every wrapper:
// - every PodMesh as the source of InterleavedGeometryBuffers (not live: no GL), its bound, the
//   pick list (a ray through every triangle's first vertex) and every strip index;
// - the hierarchy the managed side builds from the parent ids, computed at every frame (at most
//   kMaxFrames of them, then one past the last), with every shape's world transform, bone
//   palettes, camera and light read;
// - materials, blend data, textures, counts and out-of-range lookups.
// What a run shows besides "no crash, no sanitizer report, no leak": an accepted scene hands on
// only blend enumerants GL ES 2 takes and bone indices below each batch's bone count.
// Built by scripts/fuzz.sh only (clang, -fsanitize=fuzzer,address,undefined).
#include <android/log.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mesh/InterleavedGeometryBuffers.h"
#include "pod/PodCamera.h"
#include "pod/PodGroup.h"
#include "pod/PodLight.h"
#include "pod/PodMesh.h"
#include "pod/PodModel.h"
#include "pod/PodScene.h"
#include "pod/PodSceneCheck.h"
#include "pod/PodShape.h"
#include "scene/Node.h"

namespace {

#define FUZZ_REQUIRE(condition, what)                                                       \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "PodSceneFuzzer: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

// Frames evaluated at most; files may claim billions.
constexpr unsigned int kMaxFrames = 64;

volatile uint32_t sSink;

uint32_t fold(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    uint32_t h = 0;
    for (size_t i = 0; i < n; ++i) h = h * 31u + b[i];
    return h;
}

void checkMaterials(const PodScene& scene) {
    float material[11];
    float colour[3];
    int blend[6];
    for (int i = -1; i <= scene.getNumMaterials(); ++i) {
        if (scene.getMaterialData(i, material)) sSink = sSink + fold(material, sizeof material);
        if (!scene.getBlendData(i, blend)) continue;
        PodMaterialData copy;
        podInitMaterial(copy);
        copy.blendSrcRgb = unsigned(blend[0]);
        copy.blendDstRgb = unsigned(blend[1]);
        copy.blendSrcAlpha = unsigned(blend[2]);
        copy.blendDstAlpha = unsigned(blend[3]);
        copy.blendOpRgb = unsigned(blend[4]);
        copy.blendOpAlpha = unsigned(blend[5]);
        FUZZ_REQUIRE(!podRepairBlend(copy), "blend data GL ES 2 would refuse");
    }
    scene.getBackgroundColor(colour);
    scene.getAmbientColor(colour);
    sSink = sSink + fold(colour, sizeof colour);
    for (int i = -1; i <= scene.getNumTextures(); ++i) {
        const char* name = scene.getTextureName(i);
        if (name != nullptr) sSink = sSink + uint32_t(std::strlen(name));
    }
    for (int i = -1; i <= scene.getNumLights(); ++i) sSink = sSink + scene.getLightType(i);
}

// What the renderer reads of a mesh: the loader's answers through the geometry, as drawing
// without GL leaves them (the bound, the pick list, every index of every strip).
void walkMesh(PodMesh& mesh) {
    PodBadBoneIndex bad;
    FUZZ_REQUIRE(!podFindBadBoneIndex(*mesh.getMeshData(), bad),
                 "a mesh kept bone batches whose vertices name bones past their count");
    InterleavedGeometryBuffers geometry;
    geometry.setInterleavedBuffer(&mesh);
    const Sphere& bound = *static_cast<Sphere*>(geometry.getBound());
    sSink = sSink + fold(&bound.radius, sizeof bound.radius);
    for (int s = 0; s < geometry.getNumStrips(); ++s) {
        for (int i = 0; i < geometry.getIndexCount(s); ++i) {
            float* position = nullptr;
            float* uv = nullptr;
            if (geometry.getPositionUv(s, i, &position, &uv)) {
                sSink = sSink + fold(position, 12) + fold(uv, 8);
            }
        }
    }
    // Builds the pick list; a ray along -z through the bound's centre.
    float uvt[3];
    float point[3];
    const vector3 origin{bound.center.x, bound.center.y, bound.center.z + 1.0f};
    sSink = sSink + geometry.intersect(origin, vector3{0, 0, -1}, uvt, point);
    const float* triangles = geometry.getTriangles();
    if (triangles != nullptr) {
        sSink = sSink + fold(triangles, sizeof(float) * 15 * size_t(geometry.getNumTriangles()));
    }
}

// The managed side's hierarchy: every wrapper below the group of its parent id, or the root.
void attach(PodScene& scene, Node& root) {
    auto parentOf = [&](const PodNode& node) -> Node& {
        PodGroup* group = node.getParentId() >= 0 ? scene.getGroup(node.getParentId()) : nullptr;
        return group != nullptr ? *group : root;
    };
    for (int i = 0; i < scene.getNumGroups(); ++i)
        parentOf(*scene.getGroupAt(i)).addChild(scene.getGroupAt(i));
    for (int i = 0; i < scene.getNumShapes(); ++i)
        parentOf(*scene.getShape(i)).addChild(scene.getShape(i));
    for (int i = 0; i < scene.getNumLights(); ++i)
        parentOf(*scene.getLight(i)).addChild(scene.getLight(i));
    for (int i = 0; i < scene.getNumCameras(); ++i)
        parentOf(*scene.getCamera(i)).addChild(scene.getCamera(i));
}

void readFrame(PodScene& scene) {
    for (int i = 0; i < scene.getNumShapes(); ++i) {
        PodShape& shape = *scene.getShape(i);
        sSink = sSink + fold(shape.getWorldTransform()->m, 64);
        if (!shape.hasBonePalettes()) continue;
        const int batches = shape.getMesh()->numBatches;
        const size_t entries = size_t(shape.getPaletteSize());
        for (int b = 0; b < batches; ++b) {
            sSink = sSink + fold(shape.getBoneTransform(b), entries * 16 * sizeof(float)) +
                    fold(shape.getBoneTransformIT(b), entries * 9 * sizeof(float));
        }
    }
    for (int i = 0; i < scene.getNumCameras(); ++i) {
        sSink = sSink + fold(scene.getCamera(i)->getViewMatrix()->m, 64);
    }
    for (int i = 0; i < scene.getNumLights(); ++i) {
        const vector3 d = scene.getLight(i)->getWorldDirection();
        sSink = sSink + fold(&d, sizeof d);
        float light[6];
        scene.getLight(i)->getLightData(light);
        sSink = sSink + fold(light, sizeof light);
    }
}

void animate(PodScene& scene) {
    Node root;
    attach(scene, root);
    const unsigned int frames = unsigned(scene.getNumFrames());
    const unsigned int last = frames < kMaxFrames ? frames : kMaxFrames;
    for (unsigned int f = 0; f <= last; ++f) {
        // Halfway between keys too, and one past the last frame.
        scene.setFrame(float(f) + (f % 2 == 1 ? 0.5f : 0.0f));
        root.computeTransform(false);
        readFrame(scene);
    }
    root.removeAllChildren();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Damaged files log a line each; written out, they would be most of what a run does.
    __android_log_set_logger([](const struct __android_logger_data*, const char*) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(INT_MAX)) return 0;
    PodScene scene(reinterpret_cast<const char*>(data), int(size));
    if (!scene.isLoaded()) {
        FUZZ_REQUIRE(scene.getNumShapes() == 0 && scene.getNumMeshes() == 0 &&
                         scene.getNumFrames() == 0 && scene.getNumMaterials() == 0,
                     "a scene that did not load has objects");
        return 0;
    }
    checkMaterials(scene);
    for (int i = 0; i < scene.getNumMeshes(); ++i) walkMesh(*scene.getMesh(i));
    FUZZ_REQUIRE(scene.getMesh(scene.getNumMeshes()) == nullptr, "a mesh past the count");
    animate(scene);
    return 0;
}
