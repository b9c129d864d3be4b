package com.veltrano.lumenx.renderer.nativees2;

import com.veltrano.lumenx.NativePeer;
/**
 * Base of the managed render-target peers: the background and ambient colours shared by the
 * on-screen and framebuffer targets. A target is framed through its camera ({@link
 * Es2Camera#preDraw}, {@link Es2Camera#postDraw}); there is no way to destroy one.
 */
public abstract class Es2RenderTarget extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }


    /** @param nativeHandle the native target a subclass made */
    protected Es2RenderTarget(long nativeHandle) {
        super(nativeHandle);
    }


    /** The colour every frame starts from; (0.5, 0.5, 0.5, 1) until set. */
    public void setBackgroundColor(float r, float g, float b, float a) {
        setBackgroundColorImpl(handle(), r, g, b, a);
    }

    /** The scene's ambient colour, fed to lit shaders; black until set. */
    public void setAmbientColor(float r, float g, float b) {
        setAmbientColorImpl(handle(), r, g, b);
    }

    private static native void setBackgroundColorImpl(
            long handle, float r, float g, float b, float a);

    private static native void setAmbientColorImpl(long handle, float r, float g, float b);
}
