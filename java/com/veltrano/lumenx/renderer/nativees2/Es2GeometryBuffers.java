package com.veltrano.lumenx.renderer.nativees2;

import com.veltrano.lumenx.NativePeer;
/**
 * Base of the managed geometry peers: the live switch, the vertex-colour query and destruction
 * shared by every geometry kind. A geometry has GL buffers only while live, in the context that
 * was current when it went live; take it out of the live state before destroying it.
 */
public abstract class Es2GeometryBuffers extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }


    /** @param nativeHandle the native geometry a subclass made */
    protected Es2GeometryBuffers(long nativeHandle) {
        super(nativeHandle);
    }

    /** The handle a shape takes in {@link Es2Shape3D#setGeometryBuffers}. */

    public void setLive(boolean live) {
        setLiveImpl(handle(), live);
    }

    /** Whether the vertices carry colours. */
    public boolean hasVertexColor() {
        return hasVertexColorImpl(handle());
    }

    /** No shape may draw the geometry afterwards. */
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    private static native void destroyImpl(long handle);

    private static native boolean hasVertexColorImpl(long handle);

    private static native void setLiveImpl(long handle, boolean live);
}
