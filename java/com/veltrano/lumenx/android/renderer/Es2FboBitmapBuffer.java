package com.veltrano.lumenx.android.renderer;

import com.veltrano.lumenx.NativePeer;
import android.graphics.Bitmap;
import com.veltrano.lumenx.renderer.nativees2.Es2FboRenderTarget;

/**
 * Framebuffer colour storage read back into bitmaps: after a frame, {@link #readIntoBitmap}
 * copies it into an ARGB_8888 bitmap of the target's size, bottom row first. On GPUs where the
 * storage is shared memory, {@link #lockBitmap} shows the finished frame without a copy until
 * {@link #unlockBitmap}; elsewhere it returns null. The target makes the buffer live with
 * itself.
 */
public class Es2FboBitmapBuffer extends NativePeer {
    private Es2FboRenderTarget mTarget;  // as last attached to, for readFrame's size
    static {
        System.loadLibrary("native_renderer");
    }


    /** A buffer to attach to a framebuffer target before the target goes live. */
    public Es2FboBitmapBuffer() {
        super(initNative());
    }


    /** Makes the buffer the target's colour storage; do it before the target is live. */
    public void attachTo(Es2FboRenderTarget target) {
        setBufferOnTargetImpl(handle(), handleOf(target, "target"));
        mTarget = target;
    }

    /**
     * A new framebuffer target drawing into this buffer, in the order the target needs: the
     * buffer attached, the target sized, its background set, then made live. Hand it to a
     * camera with {@code setRenderTarget}; make it non-live to release its GL objects. A buffer
     * serves one target: it cannot move to another while its target is live.
     *
     * @param width the frame's width in pixels, greater than 0
     * @param height the frame's height in pixels, greater than 0
     * @param r the red of the colour each frame starts from, 0..1; g, b and a (1 for opaque)
     *     likewise, as {@link Es2FboRenderTarget#setBackgroundColor} takes them
     * @return the target, live, with the buffer as its colour storage
     * @throws IllegalArgumentException for a size below 1, with no target made
     */
    public Es2FboRenderTarget newTarget(int width, int height, float r, float g, float b,
            float a) {
        handle();  // a destroyed buffer throws before a target is made
        if (width < 1 || height < 1) {
            throw new IllegalArgumentException(
                    "newTarget: a frame of " + width + " x " + height + " pixels");
        }
        Es2FboRenderTarget target = new Es2FboRenderTarget();
        attachTo(target);
        target.setSize(width, height);
        target.setBackgroundColor(r, g, b, a);
        target.setLive(true);
        return target;
    }

    /** The frame over the shared memory, or null; valid until {@link #unlockBitmap}. */
    public Bitmap lockBitmap() {
        return lockBitmapImpl(handle());
    }

    /** Ends the view of {@link #lockBitmap}; the bitmap it gave is recycled. */
    public void unlockBitmap() {
        unlockBitmapImpl(handle());
    }

    /** Copies the last frame into the bitmap; a bitmap that does not fit is refused. */
    public void readIntoBitmap(Bitmap bitmap) {
        readIntoBitmapImpl(handle(), bitmap);
    }

    /**
     * The last frame in a new ARGB_8888 bitmap of the target's size ({@link
     * Es2FboRenderTarget#getWidth} x {@link Es2FboRenderTarget#getHeight}), bottom row first as
     * with {@link #readIntoBitmap}. It allocates a bitmap each call: a frame loop that must not
     * allocate keeps one and uses {@link #readIntoBitmap}. A buffer that is not live refuses
     * the read (logged) and the bitmap comes back transparent black.
     *
     * @return the frame, width x height RGBA bytes with row 0 the bottom of the frame
     * @throws IllegalStateException when the buffer was never attached to a target, or its
     *     target was never sized
     */
    public Bitmap readFrame() {
        long handle = handle();
        if (mTarget == null || mTarget.getWidth() == 0) {
            throw new IllegalStateException("Es2FboBitmapBuffer has no sized target to read");
        }
        Bitmap bitmap = Bitmap.createBitmap(
                mTarget.getWidth(), mTarget.getHeight(), Bitmap.Config.ARGB_8888);
        readIntoBitmapImpl(handle, bitmap);
        return bitmap;
    }

    /** Frees the buffer; the target must no longer be live with it. A second call does nothing. */
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    private static native long initNative();

    private static native void setBufferOnTargetImpl(long handle, long target);

    private static native Bitmap lockBitmapImpl(long handle);

    private static native void unlockBitmapImpl(long handle);

    private static native void readIntoBitmapImpl(long handle, Bitmap bitmap);

    private static native void destroyImpl(long handle);
}
