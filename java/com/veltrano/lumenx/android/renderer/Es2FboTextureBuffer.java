package com.veltrano.lumenx.android.renderer;

import com.veltrano.lumenx.renderer.nativees2.Es2FboRenderTarget;

/**
 * Framebuffer colour storage that is a texture: frames drawn into the target are sampled
 * afterwards by texture states holding {@link #getTextureHandle}. The texture is 16-bit RGB
 * (5-6-5) and samples with alpha 1. The target makes the buffer live with itself; make it
 * non-live before {@link #destroy}, which does not delete the texture.
 */
public class Es2FboTextureBuffer {
    static {
        System.loadLibrary("native_renderer");
    }

    private long mNativeHandle;

    public Es2FboTextureBuffer() {
        mNativeHandle = initNative();
    }

    public long getNativeHandle() {
        return mNativeHandle;
    }

    /** The texture image's handle, for {@code Es2Texture2DState.setTexture}. */
    public long getTextureHandle() {
        return initTextureNative(mNativeHandle);
    }

    /** Makes the buffer the target's colour storage; do it before the target is live. */
    public void attachTo(Es2FboRenderTarget target) {
        setBufferOnTargetImpl(mNativeHandle, target.getNativeHandle());
    }

    /** true creates the texture name, false deletes it. */
    public void setLive(boolean live) {
        setLive(mNativeHandle, live);
    }

    public void destroy() {
        destroyImpl(mNativeHandle);
        mNativeHandle = 0;
    }

    private static native long initNative();

    private static native long initTextureNative(long handle);

    private static native void setLive(long handle, boolean live);

    private static native void setBufferOnTargetImpl(long handle, long target);

    private static native void destroyImpl(long handle);
}
