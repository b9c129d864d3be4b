// Destruction leaves no array holding a freed node: a child listed by two parents (added to
// the second without leaving the first) leaves both, and a destroyed parent is no longer
// listed by its children, whichever of them dies first; a parent named with setParent alone
// clears the pointers that name it, and a node that dies first, or moves to another parent,
// leaves its list, and a node dirtied just before it dies leaves the list of marks to make.
// The sanitizer build also sees any read of the freed node.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/Modifier.h"
#include "scene/Node.h"

namespace {

TEST(NodeDestruction, ChildOfTwoParentsLeavesBoth) {
    Node first;
    Node second;
    auto child = std::make_unique<Node>();
    first.addChild(child.get());
    second.addChild(child.get());
    ASSERT_EQ(first.getChildren().size(), 1u);
    ASSERT_EQ(second.getChildren().size(), 1u);
    child.reset();
    EXPECT_TRUE(first.getChildren().empty());
    EXPECT_TRUE(second.getChildren().empty());
    first.computeTransform(true);
}

// Modifiers and the parents beyond the first share a side block: letting go of either must
// keep the other.
TEST(NodeDestruction, ModifiersAndExtraParentsOutliveEachOther) {
    Node first, second, third;
    auto child = std::make_unique<Node>();
    Modifier shift;
    Transform3D t = Transform3D::neutral();
    t.translation[0] = 2.0f;
    t.flags = Transform3D::TRANSLATION;
    child->addModifier(&shift);
    shift.setTransform(t, Modifier::kPre);
    first.addChild(child.get());
    second.addChild(child.get());
    third.addChild(child.get());
    second.removeChild(child.get());
    third.removeChild(child.get());
    child->setParent(&first);
    first.computeTransform(true);
    ASSERT_EQ(child->getModifiers().size(), 1u);
    EXPECT_EQ(child->getWorldTF3D()->translation[0], 2.0f);

    second.addChild(child.get());
    child->removeModifier(&shift);
    EXPECT_TRUE(child->getModifiers().empty());
    EXPECT_EQ(shift.getOwner(), nullptr);
    child.reset();
    EXPECT_TRUE(first.getChildren().empty());
    EXPECT_TRUE(second.getChildren().empty());
}

TEST(NodeDestruction, DestroyedParentIsForgottenByItsChildren) {
    Node child;
    Node kept;
    auto doomed = std::make_unique<Node>();
    doomed->addChild(&child);
    kept.addChild(&child);
    doomed.reset();
    EXPECT_EQ(child.getParent(), nullptr);
    kept.removeChild(&child);
    EXPECT_TRUE(kept.getChildren().empty());
    // child's destructor now visits no parent at all; with a stale entry it would read freed
    // memory here.
}

// Marking a node dirty walks its parent pointers; a pointer left at a freed parent is a
// use-after-free there and in the computation.
TEST(NodeDestruction, ParentSetWithSetParentAloneClearsThePointersThatNameIt) {
    auto doomed = std::make_unique<Node>();
    Node kept;
    Node first;
    Node second;
    Node moved;
    Node both;  // in the array and named by the pointer
    auto diesFirst = std::make_unique<Node>();
    for (Node* node : {&first, &second, &moved, diesFirst.get()}) node->setParent(doomed.get());
    doomed->addChild(&both);
    moved.setParent(&kept);
    diesFirst.reset();
    doomed->setParent(doomed.get());  // a node may name itself; it leaves its own list too

    doomed.reset();
    for (Node* node : {&first, &second, &both}) {
        EXPECT_EQ(node->getParent(), nullptr);
        node->setLocalTransform(Transform3D::neutral());
        node->computeTransform(false);
    }
    EXPECT_EQ(moved.getParent(), &kept);
}

// A dirtied node waits in a list for the next computation to mark its ancestors; dying before
// it, the node must leave the list, or the computation reads it after it was freed.
TEST(NodeDestruction, NodeDirtiedAndDestroyedBeforeAComputationIsForgotten) {
    Node parent;
    parent.computeTransform(false);
    auto doomed = std::make_unique<Node>();
    parent.addChild(doomed.get());
    parent.computeTransform(false);
    doomed->setLocalTransform(Transform3D::neutral());
    doomed.reset();
    parent.computeTransform(false);
    EXPECT_TRUE(parent.getChildren().empty());
}

// Destroys the nodes it is given when its world matrix is set, as a transform callback into
// the managed side may; itself too when it is among them.
class DestroyingNode : public Node {
public:
    std::vector<Node*> victims;
    std::vector<Node*>* recomputed = nullptr;
    void setWorldTransform(const matrix4x4& world) override {
        Node::setWorldTransform(world);
        if (recomputed != nullptr) recomputed->push_back(this);
        std::vector<Node*> doomed;
        doomed.swap(victims);
        for (Node* node : doomed) delete node;
    }
};

// A computation whose callback destroys the node being computed, its parent on the way down,
// or a sibling still to come goes on with what is left, and reads no freed node (the sanitizer
// build sees it). A sibling that moves to a position already passed, because a node before it
// died, is reached by the next computation.
TEST(NodeDestruction, NodesDestroyedByACallbackDuringAComputationAreLeftAlone) {
    std::vector<Node*> recomputed;
    auto make = [&] {
        auto* node = new DestroyingNode();
        node->recomputed = &recomputed;
        return node;
    };
    DestroyingNode* root = make();
    DestroyingNode* parent = make();
    DestroyingNode* first = make();
    DestroyingNode* second = make();
    DestroyingNode* third = make();
    DestroyingNode* uncle = make();
    root->addChild(parent);
    root->addChild(uncle);
    for (Node* child : {first, second, third}) parent->addChild(child);
    // The first child takes its parent and the last child with it; the uncle takes itself.
    first->victims = {parent, third};
    uncle->victims = {uncle};
    root->computeTransform(false);
    // The second child went with its parent's walk; the uncle moved to the parent's place.
    EXPECT_EQ(recomputed, (std::vector<Node*>{root, parent, first}));
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getParent(), nullptr);
    ASSERT_EQ(root->getChildren(), (std::vector<Node*>{uncle}));
    recomputed.clear();
    root->computeTransform(false);
    EXPECT_EQ(recomputed, (std::vector<Node*>{uncle}));
    EXPECT_TRUE(root->getChildren().empty());
    recomputed.clear();
    root->computeTransform(false);
    EXPECT_TRUE(recomputed.empty());
    // The orphans are roots now and compute on their own.
    second->computeTransform(false);
    EXPECT_EQ(recomputed, (std::vector<Node*>{second}));
    delete first;
    delete second;
    delete root;
}

}  // namespace
