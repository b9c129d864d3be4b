package com.veltrano.lumenx.renderer.nativees2;

import com.veltrano.lumenx.NativePeer;
/** Base of the managed render-state peers: live switch and destruction shared by all states. */
public abstract class Es2State extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }


    /** @param nativeHandle the native state a subclass made */
    protected Es2State(long nativeHandle) {
        super(nativeHandle);
    }


    /**
     * true creates the state's GL objects in the current context (a shader state builds its
     * program), false releases them.
     */
    public void setLive(boolean live, Es2RenderManager renderManager) {
        setLiveImpl(handle(), live, renderManager.getNativeHandle());
    }

    /** The state must be non-live and out of every shape before it is destroyed. */
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    private static native void setLiveImpl(long handle, boolean live, long renderManager);

    private static native void destroyImpl(long handle);
}
