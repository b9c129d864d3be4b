// A model file whose node hierarchy is one chain of 100,000 nodes, each stepping 1 along x at
// frame 0 and 2 at frame 1: it reads, the managed side's hierarchy is built from its parent ids,
// and setting a frame on the top group and computing the tree reach the bottom, also on a
// thread with the stack a JVM thread has by default (1 MiB), as a GL thread on a device does.
#include <gtest/gtest.h>
#include <pthread.h>

#include "PodSceneFixture.h"
#include "pod/PodGroup.h"
#include "scene/Node.h"

using namespace podscenetest;

namespace {

template <class F>
void onJvmSizedStack(F f) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1 << 20);
    pthread_t thread;
    auto run = [](void* f) -> void* {
        (*static_cast<F*>(f))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &f), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(PodDeepHierarchy, ChainOfAHundredThousandNodesReadsSetsItsFrameAndComputes) {
    constexpr unsigned int kDepth = 100000;
    OwnedScene owned;
    makeBareScene(owned.s, 2, 0, kDepth);
    for (unsigned int i = 0; i < kDepth; ++i) {
        owned.s.nodes[i].parentIndex = static_cast<int>(i) - 1;
        owned.s.nodes[i].animationFlags = POD_ANIM_POSITION;
        owned.s.nodes[i].position = carray({1.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f});
    }
    std::unique_ptr<PodScene> scene = loadScene(writeScene(owned.s));
    ASSERT_TRUE(scene->isLoaded());
    // Every node but the last is some node's parent.
    ASSERT_EQ(scene->getNumGroups(), static_cast<int>(kDepth - 1));

    Node root;
    attachHierarchy(*scene, root);
    PodGroup* top = scene->getGroup(0);
    PodGroup* bottom = scene->getGroup(static_cast<int>(kDepth - 2));
    ASSERT_EQ(bottom->getParent(), scene->getGroup(static_cast<int>(kDepth - 3)));
    root.computeTransform(false);
    // Each group adds its own step to its parent's.
    EXPECT_EQ(bottom->getWorldTF3D()->translation[0], static_cast<float>(kDepth - 1));
    // The tree was computed by the thread that changed it last: another may take it now.
    onJvmSizedStack([&] {
        top->setFrame(1.0f);
        EXPECT_TRUE(bottom->isDirty());
        root.computeTransform(false);
    });
    EXPECT_EQ(top->getWorldTF3D()->translation[0], 2.0f);
    EXPECT_EQ(bottom->getWorldTF3D()->translation[0], 2.0f * static_cast<float>(kDepth - 1));
    EXPECT_FALSE(bottom->isDirty());

    root.removeAllChildren();
}

}  // namespace
