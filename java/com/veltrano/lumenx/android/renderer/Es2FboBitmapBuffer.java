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
