package com.veltrano.lumenx.android.renderer;

import android.graphics.Bitmap;
import com.veltrano.lumenx.NativePeer;

/**
 * A texture that samples shared image memory directly: draw into the memory through the bitmap
 * of {@link #lockBitmap} and hand it back with {@link #unlockBitmap}; the texture shows the new
 * pixels without an upload. Order CPU and GPU access with {@link #addFence} after GPU work on
 * the memory has been issued and {@link #waitForFence} before the CPU touches it.
 *
 * <p>On the GL thread: construct, {@link #setLive} true, {@link #bindImage}; hand {@link
 * #getTextureHandle} to the texture states that sample it. {@link #destroy} makes the texture
 * non-live and frees both native objects; stop sampling it first. Bitmap rows are bottom first,
 * as GL stores them.
 *
 * <p>The shared memory belongs to the GL context it was made in. After a loss of that context
 * ({@code World3D.contextLost()}) destroy this object and make a new one in the new context.
 */
public class Es2BitmapZeroCopyTextureImage extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }

    // The peer's own handle is the memory's; the texture image lives and dies with it.
    private long mTextureHandle;

    /** @param opaque the memory's fourth byte is ignored and the texture samples alpha 1 */
    public Es2BitmapZeroCopyTextureImage(int width, int height, boolean opaque) {
        super(initNative(width, height, opaque));
        mTextureHandle = initNativeTextureImage();
    }

    /**
     * The texture image's handle, for {@link
     * com.veltrano.lumenx.renderer.nativees2.Es2Texture2DState#setTexture}; 0 after destroy.
     */
    public long getTextureHandle() {
        return mTextureHandle;
    }

    /** The shared memory's handle (the peer's own); 0 after destroy. */
    public long getMemHandle() {
        return getNativeHandle();
    }

    /** true creates the texture name in the current context, false deletes it. */
    public void setLive(boolean live) {
        handle();
        setLiveImpl(mTextureHandle, live);
    }

    /** Ties the live texture to the memory. */
    public void bindImage() {
        bindImageImpl(handle(), mTextureHandle);
    }

    /** An ARGB_8888 bitmap over the rectangle of the memory, or null when refused. */
    public Bitmap lockBitmap(int x, int y, int width, int height) {
        return lockBitmapImpl(handle(), x, y, width, height);
    }

    /** The pixels go to the GPU and the bitmap is recycled. */
    public void unlockBitmap(Bitmap bitmap) {
        unlockBitmapImpl(handle(), bitmap);
    }

    /** Marks the GPU work issued so far on the memory; {@link #waitForFence} waits for it. */
    public void addFence() {
        addFence(handle());
    }

    /**
     * Blocks until the work marked by the last {@link #addFence} is done, so that the CPU may
     * touch the memory.
     */
    public void waitForFence() {
        waitForFence(handle());
    }

    /**
     * Makes the texture non-live and frees the texture image and the memory; a second call does
     * nothing.
     */
    public void destroy() {
        long mem = release();
        if (mem == 0) return;
        setLiveImpl(mTextureHandle, false);
        Es2CompressedTextureImage.destroyImpl(mTextureHandle);
        deinitNative(mem);
        mTextureHandle = 0;
    }

    private static native long initNative(int width, int height, boolean flag);

    private static native long initNativeTextureImage();

    private static native void setLiveImpl(long texture, boolean live);

    private static native void bindImageImpl(long mem, long texture);

    private static native Bitmap lockBitmapImpl(long mem, int x, int y, int width, int height);

    private static native void unlockBitmapImpl(long mem, Bitmap bitmap);

    private static native void addFence(long mem);

    private static native void waitForFence(long mem);

    private static native void deinitNative(long mem);
}
