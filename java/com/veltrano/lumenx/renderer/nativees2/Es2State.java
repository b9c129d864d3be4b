package com.veltrano.lumenx.renderer.nativees2;

/** Base of the managed render-state peers: live switch and destruction shared by all states. */
public abstract class Es2State {
    static {
        System.loadLibrary("native_renderer");
    }

    protected long mNativeHandle;

    protected Es2State(long nativeHandle) {
        mNativeHandle = nativeHandle;
    }

    public long getNativeHandle() {
        return mNativeHandle;
    }

    public void setLive(boolean live, Es2RenderManager renderManager) {
        setLiveImpl(mNativeHandle, live, renderManager.getNativeHandle());
    }

    /** The state must be non-live and out of every shape before it is destroyed. */
    public void destroy() {
        destroyImpl(mNativeHandle);
        mNativeHandle = 0;
    }

    private static native void setLiveImpl(long handle, boolean live, long renderManager);

    private static native void destroyImpl(long handle);
}
