// The frame most GL suites start from: a current ES 2.0 context (GlTest), the process's JVM
// and a render manager whose init() has set the baseline GL state. The render manager outlives
// every member of a derived fixture. TearDown fails the test on a managed exception left
// pending; a fixture with cleanup of its own does it first and then calls this TearDown.
#pragma once

#include <jni.h>

#include <memory>

#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/RenderManager.h"
#include "support/GlContext.h"

namespace testsupport {

class RenderManagerGLTest : public GlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    JNIEnv* env = nullptr;
    std::unique_ptr<RenderManager> renderManager;
};

// A camera on an on-screen target of size x size pixels, with a 90-degree field of view from
// 1 to 100: the view most scene suites draw through.
void frameOnScreen(Camera& camera, Es2ActivityNativeRenderTarget& target, int size);

}  // namespace testsupport
