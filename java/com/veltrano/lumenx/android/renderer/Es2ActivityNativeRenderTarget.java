package com.veltrano.lumenx.android.renderer;

import com.veltrano.lumenx.renderer.nativees2.Es2RenderTarget;

/**
 * The on-screen target: the window surface current in the GL context. Size it whenever the
 * surface changes; in stereo mode the size is that of one eye's half.
 */
public class Es2ActivityNativeRenderTarget extends Es2RenderTarget {
    static {
        System.loadLibrary("native_renderer");
    }

    /** A target for the window surface current in the GL context; size it before drawing. */
    public Es2ActivityNativeRenderTarget() {
        super(initNative());
    }

    /**
     * The drawing area in pixels (one eye's half in stereo); 0 counts as 1. With a camera attached,
     * the projection follows at once.
     */
    public void setSize(int width, int height) {
        setSizeImpl(handle(), width, height);
    }

    private static native long initNative();

    private static native void setSizeImpl(long handle, int width, int height);
}
