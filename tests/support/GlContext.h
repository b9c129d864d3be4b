// A headless OpenGL ES 2.0 context on Mesa's software driver: surfaceless EGL display, a
// pbuffer surface (RGBA8, depth 16) and an ES 2 context current on the calling thread.
//
// GlTest is the base fixture of every GL test suite: the context is made once per suite and
// each test starts with the GL error queue drained.
#pragma once

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

// The EGL steps are the demo host's (tools/hostgl), so tests and demo start GL the same way.
#include "../../tools/hostgl/HeadlessSurface.h"

namespace testsupport {

class GlContext {
public:
    GlContext(int width = 64, int height = 64);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool valid() const { return mSurface.valid(); }
    EGLDisplay display() const { return mSurface.display(); }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

private:
    hostgl::HeadlessSurface mSurface;
    int mWidth;
    int mHeight;
};

// Empties GL's error queue; returns how many errors were queued.
int drainGlErrors();

class GlTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    static GlContext* sContext;
};

}  // namespace testsupport
