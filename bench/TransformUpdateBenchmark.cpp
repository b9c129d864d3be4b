// World-transform update of a node tree, against a flat array of TRS transforms composed
// parent-before-child, in the same process and the same iterations (library first, then the
// reference, each timed on its own).
//
// The tree: a complete 8-ary tree of N nodes (node i's parent is (i - 1) / 8), every local
// transform a rotation about its own axis and a translation, one node in four also uniformly
// scaled. Nodes are allocated either level by level (breadth-first) or in the depth-first order
// in which Node::computeTransform visits them; the reference's array follows the same order.
// - Full: computeTransform(true) on the root, against recomputing every flat entry.
// - Changed1pct: a fixed 1% of the nodes get a new local transform, then computeTransform(false)
//   on the root; the reference marks the same entries and runs one dirty-flag pass.
// Counters (support/FrameRatios.h): lib_ns and ref_ns per frame, ratio = median of the per-frame
// ratios library / reference, allocs_per_frame of the library. BytesPerObject reports the heap
// cost of a Node in a tree and of a Shape3D with one pass of states (object, owned arrays and
// allocator overhead).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "math/Transform3D.h"
#include "math/TransformFlags.h"
#include "render/Shape3D.h"
#include "render/State.h"
#include "scene/Node.h"
#include "support/CountingAllocator.h"
#include "support/FrameRatios.h"

namespace {

constexpr int kFanOut = 8;
constexpr int kChangedPerMille = 10;

int parentOf(int i) {
    return i == 0 ? -1 : (i - 1) / kFanOut;
}

struct Mat4 {
    float m[16];
};

// The reference's local transform: rotation (column-major), translation, scale.
struct Trs {
    float rotation[9];
    float translation[3];
    float scale[3];
};

Trs randomTrs(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    float axis[3] = {unit(random), unit(random), unit(random)};
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (float& a : axis) a = length > 0.0f ? a / length : 1.0f;
    const float angle = unit(random) * 0.5f;
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    Trs trs = {{t * x * x + c, t * x * y + s * z, t * x * z - s * y,   // column 0
                t * x * y - s * z, t * y * y + c, t * y * z + s * x,   // column 1
                t * x * z + s * y, t * y * z - s * x, t * z * z + c},  // column 2
               {unit(random), unit(random), unit(random)},
               {1.0f, 1.0f, 1.0f}};
    if (random() % 4 == 0) {
        const float k = 1.0f + 0.1f * unit(random);
        trs.scale[0] = trs.scale[1] = trs.scale[2] = k;
    }
    return trs;
}

Transform3D toTransform3D(const Trs& trs) {
    Transform3D t;
    for (int i = 0; i < 9; ++i) t.rotation[i] = trs.rotation[i];
    for (int i = 0; i < 3; ++i) t.translation[i] = trs.translation[i];
    for (int i = 0; i < 3; ++i) t.scale[i] = trs.scale[i];
    recomputeFlags(t);
    return t;
}

// ---------------------------------------------------------------- the reference

Mat4 localMatrix(const Trs& trs) {
    Mat4 out;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) out.m[4 * c + r] = trs.rotation[3 * c + r] * trs.scale[c];
        out.m[4 * c + 3] = 0.0f;
    }
    for (int r = 0; r < 3; ++r) out.m[12 + r] = trs.translation[r];
    out.m[15] = 1.0f;
    return out;
}

// a * b, column-major.
void multiply(const Mat4& a, const Mat4& b, Mat4& out) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            out.m[4 * c + r] = a.m[r] * b.m[4 * c] + a.m[4 + r] * b.m[4 * c + 1] +
                               a.m[8 + r] * b.m[4 * c + 2] + a.m[12 + r] * b.m[4 * c + 3];
        }
    }
}

struct FlatTree {
    std::vector<int> parent;  // array positions; every parent comes before its children
    std::vector<Trs> local;
    std::vector<Mat4> world;
    std::vector<uint8_t> dirty;
    std::vector<uint32_t> recomputedIn;  // frame number of the last recomputation
    uint32_t frame = 0;

    void compose(size_t i) {
        const Mat4 l = localMatrix(local[i]);
        if (parent[i] < 0) {
            world[i] = l;
        } else {
            multiply(world[parent[i]], l, world[i]);
        }
    }
    void full() {
        for (size_t i = 0; i < parent.size(); ++i) compose(i);
    }
    // One pass: an entry is recomputed when it is dirty or its parent was recomputed this pass.
    void changed() {
        ++frame;
        for (size_t i = 0; i < parent.size(); ++i) {
            const int p = parent[i];
            if (dirty[i] || (p >= 0 && recomputedIn[p] == frame)) {
                compose(i);
                recomputedIn[i] = frame;
            }
            dirty[i] = 0;
        }
    }
};

// ---------------------------------------------------------------- the scene

struct Scene {
    int size = 0;
    bool depthFirst = false;
    std::vector<Node*> nodes;       // by breadth-first number
    std::vector<int> position;      // breadth-first number -> array position in the reference
    std::vector<int> changedNodes;  // breadth-first numbers
    std::vector<Trs> variants[2];   // the two local transforms a changed node alternates between
    FlatTree flat;

    ~Scene() {
        // Leaves first, so that each detach finds its entry at the end of the parent's array.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) delete *it;
    }
};

std::vector<int> allocationOrder(int n, bool depthFirst) {
    std::vector<int> order;
    order.reserve(n);
    if (!depthFirst) {
        for (int i = 0; i < n; ++i) order.push_back(i);
        return order;
    }
    std::vector<int> stack = {0};
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        order.push_back(i);
        for (int k = kFanOut; k >= 1; --k) {
            const long long child = static_cast<long long>(i) * kFanOut + k;
            if (child < n) stack.push_back(static_cast<int>(child));
        }
    }
    return order;
}

std::unique_ptr<Scene> buildScene(int n, bool depthFirst) {
    auto scene = std::make_unique<Scene>();
    scene->size = n;
    scene->depthFirst = depthFirst;
    std::mt19937 random(1234);
    std::vector<Trs> locals(n);
    for (Trs& trs : locals) trs = randomTrs(random);

    const std::vector<int> order = allocationOrder(n, depthFirst);
    scene->nodes.assign(n, nullptr);
    scene->position.assign(n, 0);
    for (int k = 0; k < n; ++k) {
        scene->nodes[order[k]] = new Node();
        scene->position[order[k]] = k;
    }
    for (int i = 1; i < n; ++i) scene->nodes[parentOf(i)]->addChild(scene->nodes[i]);
    for (int i = 0; i < n; ++i) scene->nodes[i]->setLocalTransform(toTransform3D(locals[i]));

    FlatTree& flat = scene->flat;
    flat.parent.resize(n);
    flat.local.resize(n);
    flat.world.resize(n);
    flat.dirty.assign(n, 0);
    flat.recomputedIn.assign(n, 0);
    for (int k = 0; k < n; ++k) {
        const int i = order[k];
        flat.parent[k] = i == 0 ? -1 : scene->position[parentOf(i)];
        flat.local[k] = locals[i];
    }

    const int changed = std::max(1, n * kChangedPerMille / 1000);
    std::vector<int> all(n);
    for (int i = 0; i < n; ++i) all[i] = i;
    std::shuffle(all.begin(), all.end(), random);
    scene->changedNodes.assign(all.begin(), all.begin() + changed);
    for (auto& variant : scene->variants) {
        for (int i = 0; i < changed; ++i) variant.push_back(randomTrs(random));
    }
    return scene;
}

// The one scene kept between benchmarks: consecutive benchmarks of a size share it.
Scene& sceneFor(int n, bool depthFirst) {
    static std::unique_ptr<Scene> sScene;
    if (sScene == nullptr || sScene->size != n || sScene->depthFirst != depthFirst) {
        sScene.reset();
        sScene = buildScene(n, depthFirst);
    }
    return *sScene;
}

// Largest difference between the library's world matrices and the reference's, relative to
// the magnitude of the entries.
float worstDifference(Scene& scene) {
    float worst = 0.0f;
    for (int i = 0; i < scene.size; ++i) {
        const float* lib = scene.nodes[i]->getWorldTransform()->m;
        const float* ref = scene.flat.world[scene.position[i]].m;
        for (int e = 0; e < 16; ++e) {
            const float d = std::fabs(lib[e] - ref[e]) / (1.0f + std::fabs(ref[e]));
            worst = std::max(worst, d);
        }
    }
    return worst;
}

using Clock = std::chrono::steady_clock;

void TreeUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool depthFirst = state.range(1) != 0;
    const bool partial = state.range(2) != 0;
    Scene& scene = sceneFor(n, depthFirst);
    Node* root = scene.nodes[0];
    root->computeTransform(true);
    scene.flat.full();
    if (worstDifference(scene) > 1e-3f) {
        state.SkipWithError("library and reference world matrices differ");
        return;
    }

    benchsupport::FrameRatios ratios;
    uint64_t allocations = 0;
    int flip = 0;
    for (auto _ : state) {
        const std::vector<Trs>& variant = scene.variants[flip];
        flip ^= 1;
        const uint64_t allocationsBefore = benchsupport::allocationCount();
        const auto t0 = Clock::now();
        if (partial) {
            for (size_t k = 0; k < scene.changedNodes.size(); ++k) {
                scene.nodes[scene.changedNodes[k]]->setLocalTransform(toTransform3D(variant[k]));
            }
            root->computeTransform(false);
        } else {
            root->computeTransform(true);
        }
        const auto t1 = Clock::now();
        allocations += benchsupport::allocationCount() - allocationsBefore;
        if (partial) {
            for (size_t k = 0; k < scene.changedNodes.size(); ++k) {
                const int at = scene.position[scene.changedNodes[k]];
                scene.flat.local[at] = variant[k];
                scene.flat.dirty[at] = 1;
            }
            scene.flat.changed();
        } else {
            scene.flat.full();
        }
        const auto t2 = Clock::now();
        const double lib = std::chrono::duration<double>(t1 - t0).count();
        ratios.add(lib, std::chrono::duration<double>(t2 - t1).count());
        state.SetIterationTime(lib);
    }
    // Both sides applied the same changes: a pass that missed a node shows here.
    if (worstDifference(scene) > 1e-3f) {
        state.SkipWithError("library and reference world matrices differ after the frames");
        return;
    }
    ratios.report(state, allocations);
}

void TreeUpdateArguments(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 10000, 100000, 1000000}) {
        for (int depthFirst : {0, 1}) {
            for (int partial : {0, 1}) b->Args({n, depthFirst, partial});
        }
    }
    b->ArgNames({"nodes", "depth_first", "changed_1pct"});
}

BENCHMARK(TreeUpdate)->Apply(TreeUpdateArguments)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BytesPerObject(benchmark::State& state) {
    constexpr int kCount = 100000;
    size_t nodeBytes = 0, shapeBytes = 0;
    State shader;
    for (auto _ : state) {
        // The holding arrays are made first, so that only the objects' own blocks are counted.
        std::vector<Node*> nodes;
        nodes.reserve(kCount);
        size_t before = benchsupport::liveHeapBytes();
        for (int i = 0; i < kCount; ++i) {
            nodes.push_back(new Node());
            if (i > 0) nodes[parentOf(i)]->addChild(nodes[i]);
        }
        nodeBytes = (benchsupport::liveHeapBytes() - before) / kCount;
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) delete *it;

        std::vector<std::unique_ptr<Shape3D>> shapes;
        shapes.reserve(kCount);
        before = benchsupport::liveHeapBytes();
        for (int i = 0; i < kCount; ++i) {
            shapes.push_back(std::make_unique<Shape3D>());
            // One pass of states, as a drawn shape has.
            shapes.back()->setState(&shader, STATE_SHADER, 0);
        }
        shapeBytes = (benchsupport::liveHeapBytes() - before) / kCount;
    }
    state.counters["bytes_per_node"] = static_cast<double>(nodeBytes);
    state.counters["bytes_per_shape"] = static_cast<double>(shapeBytes);
}

BENCHMARK(BytesPerObject)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
