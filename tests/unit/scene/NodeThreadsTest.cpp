// Nodes on several threads: each thread keeps its own list of pending marks.
// - Two threads, each driving its own tree of 512 nodes, dirty and compute concurrently; at the
//   end every world transform equals a forced recomputation of the same tree.
// - A worker builds, dirties and destroys subtrees beside a thread computing its own tree: no
//   freed node is reached (the sanitizer build sees it) and the computed tree stays right.
// - A thread that dirties nodes and exits leaves their marks made, so the thread that takes
//   the tree next recomputes them.
// - A node destroyed while its mark waits in another thread's list is taken out of that list
//   (the sanitizer build sees any read of it afterwards); with NR_ASSERTS the destroy is
//   reported.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "scene/Node.h"
#include "support/LogCapture.h"

namespace {

constexpr int kFanOut = 8;

Transform3D translated(float x, float y) {
    Transform3D t = Transform3D::neutral();
    t.translation[0] = x;
    t.translation[1] = y;
    t.flags = Transform3D::TRANSLATION;
    return t;
}

// A complete 8-ary tree; node i's parent is (i - 1) / 8.
struct Tree {
    std::vector<std::unique_ptr<Node>> nodes;
    explicit Tree(int n) {
        for (int i = 0; i < n; ++i) {
            nodes.push_back(std::make_unique<Node>());
            nodes.back()->setLocalTransform(translated(1.0f, static_cast<float>(i)));
            if (i > 0) nodes[(i - 1) / kFanOut]->addChild(nodes.back().get());
        }
    }
    ~Tree() {
        // Leaves first, so that each finds its entry at the end of its parent's array.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) it->reset();
    }
    Node& root() { return *nodes[0]; }
    void dirtyRandomly(std::mt19937& random, int count) {
        std::uniform_real_distribution<float> value(-8.0f, 8.0f);
        for (int k = 0; k < count; ++k) {
            Node& node = *nodes[random() % nodes.size()];
            node.setLocalTransform(translated(value(random), value(random)));
        }
    }
    // The nodes whose world matrix differs from what a forced recomputation gives.
    int staleNodes() {
        std::vector<matrix4x4> seen;
        for (auto& node : nodes) seen.push_back(*node->getWorldTransform());
        root().computeTransform(true);
        int stale = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (std::memcmp(seen[i].m, nodes[i]->getWorldTransform()->m, sizeof seen[i].m) != 0) {
                ++stale;
            }
        }
        return stale;
    }
};

// Lets the threads of a test start their work at the same moment.
class StartLine {
public:
    explicit StartLine(int threads) : mWaiting(threads) {}
    void arrive() {
        mWaiting.fetch_sub(1);
        while (mWaiting.load() > 0) std::this_thread::yield();
    }

private:
    std::atomic<int> mWaiting;
};

TEST(NodeThreads, TwoThreadsEachWithItsOwnTreeKeepEveryWorldTransformRight) {
    constexpr int kRounds = 20000;
    StartLine start(2);
    int stale[2] = {-1, -1};
    auto drive = [&](int which) {
        Tree tree(512);
        tree.root().computeTransform(false);
        std::mt19937 random(which + 1);
        start.arrive();
        for (int round = 0; round < kRounds; ++round) {
            tree.dirtyRandomly(random, 16);
            tree.root().computeTransform(false);
        }
        stale[which] = tree.staleNodes();
    };
    std::thread first(drive, 0), second(drive, 1);
    first.join();
    second.join();
    EXPECT_EQ(stale[0], 0);
    EXPECT_EQ(stale[1], 0);
}

TEST(NodeThreads, WorkerBuildingAndDestroyingSubtreesLeavesAComputingThreadAlone) {
    StartLine start(2);
    std::atomic<bool> workerDone{false};
    int stale = -1;
    int rounds = 0;
    std::thread computing([&] {
        Tree tree(512);
        tree.root().computeTransform(false);
        std::mt19937 random(7);
        start.arrive();
        while (!workerDone.load() || rounds < 1000) {
            tree.dirtyRandomly(random, 16);
            tree.root().computeTransform(false);
            ++rounds;
        }
        stale = tree.staleNodes();
    });
    std::thread worker([&] {
        std::mt19937 random(11);
        start.arrive();
        for (int round = 0; round < 3000; ++round) {
            // Dirtied and destroyed, sometimes computed in between, sometimes not.
            auto subtree = std::make_unique<Tree>(64);
            subtree->dirtyRandomly(random, 32);
            if (round % 3 == 0) subtree->root().computeTransform(false);
            subtree->dirtyRandomly(random, 8);
            subtree.reset();
        }
        workerDone.store(true);
    });
    worker.join();
    computing.join();
    EXPECT_GE(rounds, 1000);
    EXPECT_EQ(stale, 0);
}

TEST(NodeThreads, MarksOfAThreadThatExitsAreMade) {
    Tree tree(512);
    // The second computation finds nothing to do and clears the summary the first left.
    tree.root().computeTransform(false);
    tree.root().computeTransform(false);
    std::vector<int> dirtied;
    for (int i = 5; i < 512; i += 37) dirtied.push_back(i);
    std::thread([&] {
        for (int i : dirtied) tree.nodes[i]->setLocalTransform(translated(-3.0f, 2.0f));
    }).join();
    tree.root().computeTransform(false);
    for (int i : dirtied) {
        EXPECT_FALSE(tree.nodes[i]->isDirty()) << "node " << i;
        // Its own translation added to its parent's.
        const float parentX = tree.nodes[(i - 1) / kFanOut]->getWorldTF3D()->translation[0];
        EXPECT_EQ(tree.nodes[i]->getWorldTF3D()->translation[0], parentX - 3.0f) << "node " << i;
    }
    EXPECT_EQ(tree.staleNodes(), 0);
}

TEST(NodeThreads, NodeDestroyedWhileItsMarkWaitsInAnotherThreadsListLeavesThatList) {
    auto node = std::make_unique<Node>();
    std::atomic<int> step{0};
    // Dirties the node, waits while the test destroys it, then exits and makes its marks.
    std::thread other([&] {
        node->setLocalTransform(translated(1.0f, 1.0f));
        step.store(1);
        while (step.load() != 2) std::this_thread::yield();
    });
    while (step.load() != 1) std::this_thread::yield();
    testsupport::LogCapture log;
    void* address = node.get();
    node.reset();
#ifdef NR_ASSERTS
    char text[200];
    std::snprintf(text, sizeof text,
                  "Node %p destroyed while its mark waits in another thread's list: a tree is "
                  "used by one thread at a time",
                  address);
    EXPECT_EQ(log.lines(),
              (std::vector<testsupport::LogLine>{{testsupport::LogCapture::kError, "Node", text}}));
#else
    (void)address;
    EXPECT_TRUE(log.lines().empty());
#endif
    // Making its marks, the other thread reads no freed node (the sanitizer build sees it).
    step.store(2);
    other.join();
}

}  // namespace
