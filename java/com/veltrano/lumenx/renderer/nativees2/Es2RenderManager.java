package com.veltrano.lumenx.renderer.nativees2;

/**
 * One per GL context. Create it on the GL thread, call {@link #init} once the context is
 * current; it lives as long as the process. The thread that last called {@link #init} is its GL
 * thread: the objects made live with this render manager are called there. A view whose GL
 * thread is replaced calls {@link #init} (after {@link #contextLost} when the context went with
 * the old thread) and makes its objects live again on the new one.
 */
public class Es2RenderManager {
    static {
        System.loadLibrary("native_renderer");
    }

    private final long mNativeHandle;

    /** @param profiling when true, GL errors are logged and never thrown */
    public Es2RenderManager(boolean profiling) {
        mNativeHandle = initNative(0, 0, profiling);
    }

    /** The native render manager's handle. */
    public long getNativeHandle() {
        return mNativeHandle;
    }

    /**
     * Sets the baseline GL state and detects the GPU vendor; call it once the context is current,
     * and again after a context loss.
     */
    public void init() {
        initImpl(mNativeHandle);
    }

    /**
     * Tells the library that this render manager's GL context is gone (its view was paused, its
     * surface or its GL thread recreated). The objects made live with this render manager forget
     * their GL names without a GL call and are no longer live: the shader states and cameras
     * given it in {@code setLive(true, renderManager)}, with the framebuffer targets and buffers
     * they made live, and the texture images, geometry and nine-patch panels made live while
     * this render manager's context was current (after its {@link #init}); so does the shared
     * image memory made in that context. Its state slots are emptied and the GL deletes queued
     * for its GL thread are dropped. Objects of every other render manager, and so of every
     * other view, are left alone; {@code World3D.contextLost()} is the form for all contexts at
     * once. Then bring this view's scene back as after {@code World3D.contextLost()}:
     * {@link #init} with the new context current, and {@code setLive(true)} again.
     */
    public void contextLost() {
        contextLostImpl(mNativeHandle);
    }

    private native long initNative(int unused1, int unused2, boolean profiling);

    private static native void initImpl(long handle);

    private static native void contextLostImpl(long handle);
}
