package com.veltrano.lumenx.android.renderer;

import com.veltrano.lumenx.NativePeer;
import android.graphics.Bitmap;
import com.veltrano.lumenx.renderer.nativees2.Es2Texture2DState;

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
    private static final int GL_RGB = 0x1907;
    private static final int GL_RGBA = 0x1908;
    private static final int GL_UNSIGNED_BYTE = 0x1401;
    private static final int GL_UNSIGNED_SHORT_5_6_5 = 0x8363;
    // The GL format and type of each config bindImage(Bitmap) takes.
    private static final int[] FOR_ARGB_8888 = {GL_RGBA, GL_UNSIGNED_BYTE};
    private static final int[] FOR_RGB_565 = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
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
     * As {@link #bindImage(Bitmap, int, int)} with the GL format and type that match the
     * bitmap's config: GL_RGBA with GL_UNSIGNED_BYTE for ARGB_8888 (bytes R, G, B, A), GL_RGB
     * with GL_UNSIGNED_SHORT_5_6_5 for RGB_565. A null bitmap is refused as there (logged,
     * nothing uploaded), and so is an RGB_565 bitmap of odd width and more than one row: GL
     * reads its rows padded to 4 bytes (the unpack alignment) and finds it too small.
     *
     * @param bitmap the pixels, the bitmap's width x height at its config's layout
     * @throws IllegalArgumentException for another config, with nothing uploaded
     */
    public void bindImage(Bitmap bitmap) {
        long handle = handle();
        int[] formatAndType = bitmap == null ? FOR_ARGB_8888 : formatAndType(bitmap);
        bindImageImpl(handle, bitmap, formatAndType[0], formatAndType[1]);
    }

    private static int[] formatAndType(Bitmap bitmap) {
        switch (bitmap.getConfig()) {
            case ARGB_8888: return FOR_ARGB_8888;
            case RGB_565: return FOR_RGB_565;
            default:
                throw new IllegalArgumentException(
                        "no GL format and type for a bitmap of " + bitmap.getConfig());
        }
    }

    /**
     * A live image holding the bitmap's pixels, uploaded with {@link #bindImage(Bitmap)}, in
     * the current GL context. The caller owns it: make it non-live, then destroy it.
     *
     * @param bitmap an ARGB_8888 or RGB_565 bitmap, as {@link #bindImage(Bitmap)} takes it
     * @return the image, live in the current context
     * @throws NullPointerException for a null bitmap, and IllegalArgumentException for a
     *     config {@link #bindImage(Bitmap)} does not take, with no image made; the GLException
     *     of an upload GL refuses, with the image released
     */
    public static Es2BitmapTextureImage fromBitmap(Bitmap bitmap) {
        if (bitmap == null) throw new NullPointerException("bitmap is null");
        int[] formatAndType = formatAndType(bitmap);
        Es2BitmapTextureImage image = new Es2BitmapTextureImage();
        image.setLive(true);
        try {
            image.bindImage(bitmap, formatAndType[0], formatAndType[1]);
        } catch (RuntimeException e) {  // a GLException: no half-made image is left behind
            image.setLive(false);
            image.destroy();
            throw e;
        }
        return image;
    }

    /**
     * A new texture state sampling this image, with the state's defaults (GL_LINEAR filters,
     * GL_CLAMP_TO_EDGE); not live. The caller owns it, and it does not own the image.
     *
     * @return the state, to make live and place in a shape's texture slot
     */
    public Es2Texture2DState newTextureState() {
        long handle = handle();  // a destroyed image throws before a state is made
        Es2Texture2DState state = new Es2Texture2DState();
        state.setTexture(handle);
        return state;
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
