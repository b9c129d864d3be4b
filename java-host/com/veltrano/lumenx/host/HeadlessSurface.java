package com.veltrano.lumenx.host;

/**
 * A headless OpenGL ES 2.0 context for host programs that have no window: Mesa's surfaceless
 * EGL display, a width x height pbuffer (RGBA8, depth 16) and an ES 2 context, current on the
 * thread that creates this object from then on. The renderer draws into framebuffer targets, so
 * the pbuffer's own size matters little. {@link #close} releases the context; no renderer call
 * may follow it on this thread.
 */
public final class HeadlessSurface implements AutoCloseable {
    static {
        System.loadLibrary("nr_host_gl");
    }

    private static final int GL_VENDOR = 0x1F00;
    private static final int GL_RENDERER = 0x1F01;
    private static final int GL_VERSION = 0x1F02;

    private long mHandle;

    /** @throws IllegalStateException naming the EGL step that failed */
    public HeadlessSurface(int width, int height) {
        mHandle = create(width, height);
    }

    /** "vendor, renderer, version" of the current context, for a log line. */
    public String describe() {
        return glString(GL_VENDOR) + ", " + glString(GL_RENDERER) + ", " + glString(GL_VERSION);
    }

    @Override
    public void close() {
        destroy(mHandle);
        mHandle = 0;
    }

    private static native long create(int width, int height);

    private static native void destroy(long handle);

    private static native String glString(int name);
}
