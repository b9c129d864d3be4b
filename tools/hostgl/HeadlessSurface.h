// A headless OpenGL ES 2.0 context on Mesa's software driver: a surfaceless EGL display, an
// EGL_OPENGL_ES2_BIT config with a pbuffer surface (RGBA8, depth 16) and an ES 2 context made
// current on the calling thread. Destroying it releases the context and the surface; the
// display stays initialised, because Mesa shares it between the contexts of one process.
//
// Header-only on purpose: the demo's host library (libnr_host_gl) and the test support
// (tests/support/GlContext.cpp) build the same code without linking each other.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace hostgl {

class HeadlessSurface {
public:
    HeadlessSurface(int width, int height) { create(width, height); }
    ~HeadlessSurface() { release(); }
    HeadlessSurface(const HeadlessSurface&) = delete;
    HeadlessSurface& operator=(const HeadlessSurface&) = delete;

    // False when any step failed; failure() then names the step.
    bool valid() const { return mContext != EGL_NO_CONTEXT; }
    const char* failure() const { return mFailure; }
    EGLDisplay display() const { return mDisplay; }

private:
    void create(int width, int height) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            mFailure = "eglGetPlatformDisplayEXT is missing";
            return;
        }
        mDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (mDisplay == EGL_NO_DISPLAY || !eglInitialize(mDisplay, nullptr, nullptr)) {
            mDisplay = EGL_NO_DISPLAY;
            mFailure = "no surfaceless EGL display";
            return;
        }
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_ES2_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        8,
                                        EGL_DEPTH_SIZE,
                                        16,
                                        EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        if (!eglChooseConfig(mDisplay, configAttribs, &config, 1, &count) || count != 1) {
            mFailure = "no RGBA8/depth16 ES 2 pbuffer config";
            return;
        }
        const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        mSurface = eglCreatePbufferSurface(mDisplay, config, surfaceAttribs);
        if (mSurface == EGL_NO_SURFACE) {
            mFailure = "eglCreatePbufferSurface failed";
            return;
        }
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        EGLContext context = eglCreateContext(mDisplay, config, EGL_NO_CONTEXT, contextAttribs);
        if (context == EGL_NO_CONTEXT) {
            mFailure = "eglCreateContext failed";
            return;
        }
        if (!eglMakeCurrent(mDisplay, mSurface, mSurface, context)) {
            eglDestroyContext(mDisplay, context);
            mFailure = "eglMakeCurrent failed";
            return;
        }
        mContext = context;
    }

    void release() {
        if (mDisplay == EGL_NO_DISPLAY) return;
        eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (mContext != EGL_NO_CONTEXT) eglDestroyContext(mDisplay, mContext);
        if (mSurface != EGL_NO_SURFACE) eglDestroySurface(mDisplay, mSurface);
        mContext = EGL_NO_CONTEXT;
        mSurface = EGL_NO_SURFACE;
    }

    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLSurface mSurface = EGL_NO_SURFACE;
    EGLContext mContext = EGL_NO_CONTEXT;
    const char* mFailure = nullptr;
};

}  // namespace hostgl
