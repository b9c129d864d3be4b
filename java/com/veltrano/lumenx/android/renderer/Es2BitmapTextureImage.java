package com.veltrano.lumenx.android.renderer;

import com.veltrano.lumenx.NativePeer;
import android.graphics.Bitmap;

/**
 * A GL texture filled from a bitmap. Make it live on the GL thread before binding a bitmap,
 * make it non-live before destroying it (destruction does not delete the texture), and hand
 * {@link #getNativeHandle} to the texture states that sample it.
 *
 * <p>After a loss of the GL context ({@code World3D.contextLost()}) the image has no texture and
 * the library keeps no copy of its pixels: make it live again in the new context and call
 * {@link #bindImage} with the bitmap again. Until then a texture state sampling it logs once
 * that its image was lost, and it samples black.
 */
public class Es2BitmapTextureImage extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }


    /** An image without a texture; make it live, then bind a bitmap. */
    public Es2BitmapTextureImage() {
        super(initNative());
    }


    /** true creates the GL texture in the current context, false deletes it. */
    public void setLive(boolean live) {
        setLiveImpl(handle(), live);
    }

    /**
     * Uploads the bitmap's pixels, replacing the whole image. A format and type GL refuses throw
     * the {@link com.veltrano.lumenx.GLException} of "TextureImage.bindImage()"; a bitmap smaller
     * than what GL would read for them (at the current unpack alignment) is not uploaded and
     * throws a GLException labelled "Es2BitmapTextureImage.bindImage()".
     *
     * @param format GL pixel format matching the bitmap's config, for example GL_RGBA (0x1908)
     *     for ARGB_8888 or GL_RGB (0x1907) for RGB_565
     * @param type GL pixel type, for example GL_UNSIGNED_BYTE (0x1401) or
     *     GL_UNSIGNED_SHORT_5_6_5 (0x8363)
     */
    public void bindImage(Bitmap bitmap, int format, int type) {
        bindImageImpl(handle(), bitmap, format, type);
    }

    /**
     * Frees the native image; make it non-live first, which deletes the texture. A second call
     * does nothing.
     */
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    private static native long initNative();

    private static native void setLiveImpl(long handle, boolean live);

    private static native void destroyImpl(long handle);

    private static native void bindImageImpl(long handle, Bitmap bitmap, int format, int type);
}
