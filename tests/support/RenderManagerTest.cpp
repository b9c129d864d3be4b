#include "support/RenderManagerTest.h"

#include <gtest/gtest.h>

#include "support/EmbeddedJvm.h"

namespace testsupport {

void RenderManagerGLTest::SetUp() {
    GlTest::SetUp();
    env = jniEnv();
    // No managed peer and profiling off: GL errors raise the managed exception.
    renderManager = std::make_unique<RenderManager>(env, nullptr, 0, 0, 0);
    renderManager->init();
}

void RenderManagerGLTest::TearDown() {
    EXPECT_EQ(takePendingException(env), "");
}

void frameOnScreen(Camera& camera, Es2ActivityNativeRenderTarget& target, int size) {
    camera.setFrustum(1.0f, 100.0f, 1.5707964f);
    camera.setRenderTarget(&target);
    target.setSize(size, size);
}

}  // namespace testsupport
