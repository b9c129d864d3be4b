package com.veltrano.lumenx.renderer.nativees2;

/**
 * One per GL context. Create it on the GL thread, call {@link #init} once the context is
 * current; it lives as long as the process.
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

    private native long initNative(int unused1, int unused2, boolean profiling);

    private static native void initImpl(long handle);
}
