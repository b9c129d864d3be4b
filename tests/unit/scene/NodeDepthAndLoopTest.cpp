// Trees as deep as memory allows and the loops addChild refuses.
// - A chain of a million nodes (a camera among them) is computed, forced and dirtied at its
//   leaf, and its world transforms are the sums of the local ones: the walk does not use the
//   machine stack.
// - addChild refuses a child that is the node itself or lies above it in the children arrays,
//   however the way up runs (an ordinary parent, a second parent's array, a long chain): false,
//   one log line naming both, nothing changed, and the tree still computes. What only looks
//   like a loop (a diamond, a parent pointer set alone) is accepted.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "render/Camera.h"
#include "scene/Node.h"
#include "support/LogCapture.h"

namespace {

using testsupport::LogCapture;

Transform3D translatedX(float x) {
    Transform3D t = Transform3D::neutral();
    t.translation[0] = x;
    t.flags = Transform3D::TRANSLATION;
    return t;
}

TEST(NodeDepth, ChainOfAMillionNodesComputes) {
    constexpr size_t kDepth = 1000000;
    constexpr size_t kCamera = kDepth / 2;
    std::vector<std::unique_ptr<Node>> chain;
    chain.reserve(kDepth);
    for (size_t i = 0; i < kDepth; ++i) {
        if (i == kCamera) {
            chain.push_back(std::make_unique<Camera>());
        } else {
            chain.push_back(std::make_unique<Node>());
        }
        chain.back()->setLocalTransform(translatedX(1.0f));
    }
    // From the leaves up, so that each parent is still a root when it takes its child.
    for (size_t i = kDepth - 1; i > 0; --i) ASSERT_TRUE(chain[i - 1]->addChild(chain[i].get()));

    // Every translation is 1: above the camera node i stands at i + 1; the camera inverts its
    // own placement, and the nodes below it count on from there.
    auto expectedX = [&](size_t i) {
        if (i < kCamera) return static_cast<float>(i + 1);
        const float camera = -static_cast<float>(kCamera + 1);
        return camera + static_cast<float>(i - kCamera);
    };
    chain[0]->computeTransform(false);
    for (size_t i : {size_t{0}, kCamera - 1, kCamera, kCamera + 1, kDepth - 1}) {
        EXPECT_EQ(chain[i]->getWorldTF3D()->translation[0], expectedX(i)) << "node " << i;
        EXPECT_FALSE(chain[i]->isDirty()) << "node " << i;
    }

    chain[kDepth - 1]->setLocalTransform(translatedX(3.0f));
    chain[0]->computeTransform(false);
    EXPECT_EQ(chain[kDepth - 1]->getWorldTF3D()->translation[0], expectedX(kDepth - 1) + 2.0f);

    // Moving the root moves everything above the camera one way and, through the inverted
    // camera, everything below it the other.
    chain[0]->setLocalTransform(translatedX(2.0f));
    chain[0]->computeTransform(true);
    EXPECT_EQ(chain[kCamera - 1]->getWorldTF3D()->translation[0], expectedX(kCamera - 1) + 1.0f);
    EXPECT_EQ(chain[kDepth - 1]->getWorldTF3D()->translation[0],
              expectedX(kDepth - 1) + 2.0f - 1.0f);
    // Root first: each child is orphaned as its parent goes.
    for (auto& node : chain) node.reset();
}

// Which nodes are linked how before the addChild under test, and which addChild that is.
struct LoopCase {
    const char* name;
    int nodes;
    // (parent, child) pairs linked with addChild, in this order.
    std::vector<std::pair<int, int>> links;
    // (node, parent) pointers set with setParent alone, after the links.
    std::vector<std::pair<int, int>> pointers;
    int parent, child;
    bool refused;
};

std::vector<std::pair<int, int>> chainLinks(int n) {
    std::vector<std::pair<int, int>> links;
    for (int i = 1; i < n; ++i) links.emplace_back(i - 1, i);
    return links;
}

const LoopCase kLoopCases[] = {
    {"NodeBelowItself", 1, {}, {}, 0, 0, true},
    {"ParentBelowItsChild", 2, {{0, 1}}, {}, 1, 0, true},
    {"RootBelowTheEndOfAChain", 3, chainLinks(3), {}, 2, 0, true},
    {"RootBelowTheEndOfALongChain", 1000, chainLinks(1000), {}, 999, 0, true},
    // 2 is listed by 0 and by 1, its parent pointer names 1: the way up through 0 is found.
    {"SecondParentBelowItsChild", 3, {{0, 2}, {1, 2}}, {}, 2, 0, true},
    {"AncestorAboveASecondParent", 4, {{0, 1}, {1, 3}, {2, 3}}, {}, 3, 0, true},
    // The pointer says 1 is 2's parent, the arrays do not: no array would close a loop.
    {"PointerSetAloneIsNoWayUp", 3, {{0, 1}}, {{1, 2}}, 2, 1, false},
    {"DiamondIsNoLoop", 4, {{0, 1}, {0, 2}, {1, 3}}, {}, 2, 3, false},
    {"ChildAlreadyThereStays", 2, {{0, 1}}, {}, 0, 1, false},
};

class NodeLoop : public ::testing::TestWithParam<LoopCase> {};

std::string pointer(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

TEST_P(NodeLoop, AddChildRefusesALoopAndChangesNothing) {
    const LoopCase& c = GetParam();
    std::vector<std::unique_ptr<Node>> nodes;
    for (int i = 0; i < c.nodes; ++i) nodes.push_back(std::make_unique<Node>());
    for (auto [parent, child] : c.links) ASSERT_TRUE(nodes[parent]->addChild(nodes[child].get()));
    for (auto [node, parent] : c.pointers) nodes[node]->setParent(nodes[parent].get());
    for (auto& node : nodes) node->computeTransform(false);

    std::vector<std::vector<Node*>> childrenBefore;
    std::vector<Node*> parentsBefore;
    for (auto& node : nodes) {
        childrenBefore.push_back(node->getChildren());
        parentsBefore.push_back(node->getParent());
    }
    Node* parent = nodes[c.parent].get();
    Node* child = nodes[c.child].get();
    LogCapture log;
    EXPECT_EQ(parent->addChild(child), !c.refused);
    if (c.refused) {
        const std::string text = "addChild of " + pointer(child) + " to " + pointer(parent) +
                                 " refused: the child is the node or lies above it";
        EXPECT_EQ(log.lines(),
                  (std::vector<testsupport::LogLine>{{LogCapture::kError, "Node", text}}));
        for (int i = 0; i < c.nodes; ++i) {
            EXPECT_EQ(nodes[i]->getChildren(), childrenBefore[i]) << "node " << i;
            EXPECT_EQ(nodes[i]->getParent(), parentsBefore[i]) << "node " << i;
        }
    } else {
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(child->getParent(), parent);
    }
    // Whatever was refused or accepted, every walk still ends.
    for (auto& node : nodes) {
        node->setLocalTransform(translatedX(1.0f));
        node->computeTransform(false);
        node->computeTransform(true);
    }
    for (auto& node : nodes) node->removeAllChildren();
    for (auto& node : nodes) node->setParent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeLoop, ::testing::ValuesIn(kLoopCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
