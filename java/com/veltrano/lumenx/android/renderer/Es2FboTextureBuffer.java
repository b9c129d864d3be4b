package com.veltrano.lumenx.android.renderer;

import com.veltrano.lumenx.NativePeer;
import com.veltrano.lumenx.renderer.nativees2.Es2FboRenderTarget;

/**
 * Framebuffer colour storage that is a texture: frames drawn into the target are sampled
 * afterwards by texture states holding {@link #getTextureHandle}. The texture is 16-bit RGB
 * (5-6-5) and samples with alpha 1. The target makes the buffer live with itself; make it
 * non-live before {@link #destroy}, which does not delete the texture.
 *
 * <p>After a loss of the GL context ({@code World3D.contextLost()}) the texture comes back with
 * its target ({@code setLive(true)} on the target or its camera), at the same size, with
 * undefined contents until a frame is drawn into it again.
 */
public class Es2FboTextureBuffer extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }


    /** A buffer to attach to a framebuffer target before the target goes live. */
    public Es2FboTextureBuffer() {
        super(initNative());
    }


    /** The texture image's handle, for {@code Es2Texture2DState.setTexture}. */
    public long getTextureHandle() {
        return initTextureNative(handle());
    }

    /** Makes the buffer the target's colour storage; do it before the target is live. */
    public void attachTo(Es2FboRenderTarget target) {
        setBufferOnTargetImpl(handle(), handleOf(target, "target"));
    }

    /** true creates the texture name, false deletes it. */
    public void setLive(boolean live) {
        setLive(handle(), live);
    }

    /** Frees the buffer; make it non-live first. A second call does nothing. */
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    private static native long initNative();

    private static native long initTextureNative(long handle);

    private static native void setLive(long handle, boolean live);

    private static native void setBufferOnTargetImpl(long handle, long target);

    private static native void destroyImpl(long handle);
}
