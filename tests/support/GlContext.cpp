#include "support/GlContext.h"

#include <EGL/eglext.h>

namespace testsupport {

GlContext::GlContext(int width, int height) : mWidth(width), mHeight(height) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return;
    mDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (mDisplay == EGL_NO_DISPLAY || !eglInitialize(mDisplay, nullptr, nullptr)) return;

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                    EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 16,
                                    EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(mDisplay, configAttribs, &config, 1, &count) || count != 1) return;
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    mSurface = eglCreatePbufferSurface(mDisplay, config, surfaceAttribs);
    if (mSurface == EGL_NO_SURFACE) return;
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(mDisplay, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) return;
    if (!eglMakeCurrent(mDisplay, mSurface, mSurface, context)) {
        eglDestroyContext(mDisplay, context);
        return;
    }
    mContext = context;
}

GlContext::~GlContext() {
    if (mDisplay == EGL_NO_DISPLAY) return;
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (mContext != EGL_NO_CONTEXT) eglDestroyContext(mDisplay, mContext);
    if (mSurface != EGL_NO_SURFACE) eglDestroySurface(mDisplay, mSurface);
    // The display stays initialised: Mesa shares it between suites of one process.
}

int drainGlErrors() {
    int count = 0;
    while (glGetError() != GL_NO_ERROR && count < 100) ++count;
    return count;
}

GlContext* GlTest::sContext = nullptr;

void GlTest::SetUpTestSuite() { sContext = new GlContext(); }

void GlTest::TearDownTestSuite() {
    delete sContext;
    sContext = nullptr;
}

void GlTest::SetUp() {
    ASSERT_TRUE(sContext != nullptr && sContext->valid()) << "no headless GL ES 2.0 context";
    drainGlErrors();
}

}  // namespace testsupport
