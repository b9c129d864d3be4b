// computeTransform skips clean subtrees through a summary the nodes keep of their subtrees.
// What it must never change is which nodes are recomputed and in which order, whatever was
// done to the tree before: here a random run of hierarchy edits (including the irregular ones:
// a child added to a second parent, parent pointers set alone, removal from one of two
// parents), dirtying and computations from random nodes is applied both to real nodes and to a
// plain model of the documented algorithm (recompute when dirty or forced, then every child in
// array order, then clear dirty), and every computation's sequence of world-matrix updates and
// every node's dirty flag are compared. Some nodes carry a modifier that dirties another node
// while the tree is being computed, as a transform callback into the managed side may; some
// pass the computation to their children themselves, as a camera does; in the wide runs a few
// parents hold more children than the summary has bits for.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "render/Camera.h"
#include "scene/Modifier.h"
#include "scene/Node.h"

namespace {

class LoggingNode : public Node {
public:
    LoggingNode(int id, std::vector<int>* log) : mIdInLog(id), mLog(log) {}
    void setWorldTransform(const matrix4x4& world) override {
        Node::setWorldTransform(world);
        mLog->push_back(mIdInLog);
    }

private:
    int mIdInLog;
    std::vector<int>* mLog;
};

// Passes the computation to every child itself, as Camera does, without the summary.
class PassingNode : public LoggingNode {
public:
    using LoggingNode::LoggingNode;
    void computeTransform(bool force) override {
        const bool recompute = mDirty || force;
        if (recompute) updateWorldTransform();
        for (Node* child : mChildren) child->computeTransform(recompute);
        mDirty = false;
    }
};

// Dirties its target whenever its node is recomputed; changes no transform.
class DirtyingModifier : public Modifier {
public:
    explicit DirtyingModifier(Node* target) : mTarget(target) {}
    bool preModify(const Transform3D&, Transform3D&) override {
        mTarget->setWorldTransformDirty();
        return false;
    }

private:
    Node* mTarget;
};

// The documented algorithm on plain records.
struct Model {
    struct Entry {
        std::vector<int> children;
        int parent = -1;
        bool dirty = true;
        int dirties = -1;
    };
    std::vector<Entry> e;
    std::vector<int> log;

    void compute(int i, bool force) {
        const bool recompute = e[i].dirty || force;
        if (recompute) {
            if (e[i].dirties >= 0) e[e[i].dirties].dirty = true;
            log.push_back(i);
        }
        for (size_t k = 0; k < e[i].children.size(); ++k) compute(e[i].children[k], recompute);
        e[i].dirty = false;
    }
    // Whether to is reachable from from through the children arrays.
    bool reaches(int from, int to) const {
        if (from == to) return true;
        for (int c : e[from].children) {
            if (reaches(c, to)) return true;
        }
        return false;
    }
};

// regular: children are only added when they have no parent and parent pointers are never set
// alone, so no node gets pinned and every skip rests on the summary. wide: most children go to
// three parents, whose arrays grow past the positions the summary tells apart.
void runRandomEdits(unsigned seed, bool regular, bool wide) {
    const int kNodes = wide ? 40 : 12;
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    Model model;
    model.e.resize(kNodes);
    std::vector<int> log;
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<DirtyingModifier>> modifiers;
    for (int i = 0; i < kNodes; ++i) {
        if (i % 5 == 4) {
            nodes.push_back(std::make_unique<PassingNode>(i, &log));
        } else {
            nodes.push_back(std::make_unique<LoggingNode>(i, &log));
        }
    }

    for (int step = 0; step < 3000; ++step) {
        const int op = pick(100);
        const bool toWideParent = wide && op >= 58 && op < 74 && pick(5) != 0;
        const int a = toWideParent ? pick(3) : pick(kNodes), b = pick(kNodes);
        if (op < 30) {
            nodes[a]->setLocalTransform(Transform3D::neutral());
            model.e[a].dirty = true;
        } else if (op < 58) {
            const bool force = op < 32;
            nodes[a]->computeTransform(force);
            model.compute(a, force);
            ASSERT_EQ(log, model.log) << "seed " << seed << " step " << step;
            log.clear();
            model.log.clear();
        } else if (op < 74) {
            if (model.reaches(b, a)) continue;  // no cycles through the arrays
            if (regular && model.e[b].parent >= 0) continue;
            nodes[a]->addChild(nodes[b].get());
            auto& children = model.e[a].children;
            if (std::find(children.begin(), children.end(), b) == children.end()) {
                children.push_back(b);
                model.e[b].parent = a;
            }
        } else if (op < 86) {
            auto& children = model.e[a].children;
            if (children.empty()) continue;
            const int child = children[pick(static_cast<int>(children.size()))];
            nodes[a]->removeChild(nodes[child].get());
            children.erase(std::find(children.begin(), children.end(), child));
            model.e[child].parent = -1;
        } else if (op < 94) {
            if (regular) continue;
            const bool none = pick(4) == 0;
            nodes[a]->setParent(none ? nullptr : nodes[b].get());
            model.e[a].parent = none ? -1 : b;
        } else if (op < 96) {
            nodes[a]->removeAllChildren();
            for (int c : model.e[a].children) model.e[c].parent = -1;
            model.e[a].children.clear();
        } else if (model.e[a].dirties < 0) {
            modifiers.push_back(std::make_unique<DirtyingModifier>(nodes[b].get()));
            nodes[a]->addModifier(modifiers.back().get());
            model.e[a].dirties = b;
        }
        for (int i = 0; i < kNodes; ++i) {
            ASSERT_EQ(nodes[i]->isDirty(), model.e[i].dirty)
                << "node " << i << " seed " << seed << " step " << step;
            const int parent = model.e[i].parent;
            ASSERT_EQ(nodes[i]->getParent(), parent < 0 ? nullptr : nodes[parent].get());
        }
    }
    // Modifiers go first: they detach from their nodes.
    modifiers.clear();
    // Pointers set alone may name any node: take them all down before the first node goes.
    for (auto& node : nodes) node->removeAllChildren();
    for (auto& node : nodes) node->setParent(nullptr);
}

TEST(NodeComputeOrderTest, RandomEditsRecomputeTheSameNodesInTheSameOrderAsTheAlgorithm) {
    for (unsigned seed = 1; seed <= 80; ++seed) {
        runRandomEdits(seed, seed % 2 == 0, seed % 4 >= 2);
        if (HasFatalFailure()) return;
    }
}

// A deep chain of clean nodes with one dirty leaf: the leaf alone is recomputed, and a second
// computation recomputes nothing.
TEST(NodeComputeOrderTest, DirtyLeafBelowACleanChainIsFoundAndRecomputedOnce) {
    std::vector<int> log;
    std::vector<std::unique_ptr<Node>> chain;
    for (int i = 0; i < 50; ++i) {
        chain.push_back(std::make_unique<LoggingNode>(i, &log));
        if (i > 0) chain[i - 1]->addChild(chain[i].get());
    }
    chain[0]->computeTransform(false);
    ASSERT_EQ(log.size(), 50u);
    log.clear();
    chain[49]->setLocalTransform(Transform3D::neutral());
    chain[0]->computeTransform(false);
    EXPECT_EQ(log, std::vector<int>{49});
    log.clear();
    chain[0]->computeTransform(false);
    EXPECT_TRUE(log.empty());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->reset();
}

// A camera passes the computation to every child itself: whatever it leaves of the summary, a
// node below it that is dirtied again is recomputed at the next computation from the root.
TEST(NodeComputeOrderTest, NodeBelowACameraIsRecomputedEachTimeItIsDirtied) {
    std::vector<int> log;
    Node root;
    Camera camera;
    LoggingNode below(7, &log);
    root.addChild(&camera);
    camera.addChild(&below);
    root.computeTransform(false);
    for (int frame = 0; frame < 3; ++frame) {
        log.clear();
        below.setLocalTransform(Transform3D::neutral());
        root.computeTransform(false);
        EXPECT_EQ(log, std::vector<int>{7}) << "frame " << frame;
    }
}

// More dirtied nodes than the list of deferred marks holds, under parents wider than the
// summary's bits: every one is recomputed, in array order.
TEST(NodeComputeOrderTest, ThousandsOfDirtiedNodesUnderWideParentsAreAllRecomputedInOrder) {
    constexpr int kParents = 100, kChildrenEach = 50;
    std::vector<int> log;
    Node root;
    std::vector<std::unique_ptr<Node>> parents, children;
    std::vector<int> expected;
    for (int p = 0; p < kParents; ++p) {
        parents.push_back(std::make_unique<Node>());
        root.addChild(parents.back().get());
        for (int c = 0; c < kChildrenEach; ++c) {
            children.push_back(std::make_unique<LoggingNode>(p * kChildrenEach + c, &log));
            parents.back()->addChild(children.back().get());
        }
    }
    root.computeTransform(false);
    log.clear();
    // From the last to the first, so that the list's order is not the tree's.
    for (int i = kParents * kChildrenEach - 1; i >= 0; --i) {
        children[i]->setLocalTransform(Transform3D::neutral());
    }
    for (int i = 0; i < kParents * kChildrenEach; ++i) expected.push_back(i);
    root.computeTransform(false);
    EXPECT_EQ(log, expected);
    children.clear();
}

}  // namespace
