package com.veltrano.lumenx.android.renderer;

import com.veltrano.lumenx.NativePeer;
import com.veltrano.lumenx.renderer.nativees2.Es2Texture2DState;
import java.nio.Buffer;

/**
 * A GL texture filled from compressed data (ETC1 for example) in a buffer, direct or backed by
 * an array. Make it live on the GL thread before binding data, non-live before {@link
 * #destroy} (destruction does not delete the texture), and hand {@link #getNativeHandle} to the
 * texture states that sample it.
 *
 * <p>After a loss of the GL context ({@code World3D.contextLost()}) the image has no texture and
 * the library keeps no copy of its data: make it live again in the new context and bind the
 * data again ({@link #bindImage} or the KTX upload). Until then a texture state sampling it logs
 * once that its image was lost, and it samples black.
 */
public class Es2CompressedTextureImage extends NativePeer {
    private static final int GL_LINEAR = 0x2601;
    // The minifying filter that suits the levels of the last upload, for newTextureState.
    private int mMinFilter = GL_LINEAR;
    static {
        System.loadLibrary("native_renderer");
    }


    /** An image without a texture; make it live, then bind data. */
    public Es2CompressedTextureImage() {
        super(initNative());
    }


    /** true creates the GL texture in the current context, false deletes it. */
    public void setLive(boolean live) {
        setLiveImpl(handle(), live);
    }

    /**
     * Uploads level 0 from the buffer's position; imageSize bytes must remain in it.
     *
     * @param internalFormat the compressed format, for example GL_ETC1_RGB8_OES (0x8D64)
     */
    public void bindImage(Buffer data, int imageSize, int width, int height, int internalFormat) {
        bindImageImpl(handle(), data, imageSize, width, height, internalFormat);
        mMinFilter = GL_LINEAR;
    }

    /**
     * Uploads every mip level of a KTX 1.1 file (ETC1) read from the buffer's position to its
     * limit. A file that cannot be used is refused with a log line saying why, and nothing is
     * uploaded.
     *
     * @return width, height, the number of levels uploaded and the minifying filter that suits
     *     them (GL_LINEAR_MIPMAP_LINEAR for a full chain, else GL_LINEAR); null when refused
     */
    public int[] bindKtx(Buffer data) {
        int[] info = new int[4];
        if (!bindKtxImpl(handle(), data, info)) return null;
        mMinFilter = info[3];
        return info;
    }

    /**
     * A live image holding every mip level of a KTX 1.1 file (ETC1), uploaded with {@link
     * #bindKtx} in the current GL context. The caller owns it: make it non-live, then destroy
     * it.
     *
     * @param data the file's bytes, from the buffer's position to its limit
     * @return null when the library refuses the file (logged with the reason); then, and when
     *     GL refuses the upload (its GLException), no image is left behind
     */
    public static Es2CompressedTextureImage fromKtx(Buffer data) {
        Es2CompressedTextureImage image = new Es2CompressedTextureImage();
        image.setLive(true);
        boolean taken = false;
        try {
            taken = image.bindKtx(data) != null;
        } finally {
            if (!taken) {
                image.setLive(false);
                image.destroy();
            }
        }
        return taken ? image : null;
    }

    /**
     * A new texture state sampling this image, with the minifying filter that suits the levels
     * of the last upload: GL_LINEAR_MIPMAP_LINEAR after a KTX file with a full mip chain, else
     * GL_LINEAR (a mipmap filter on a texture without its levels would sample black). Its other
     * settings are the state's defaults; not live. The caller owns it, and it does not own the
     * image.
     *
     * @return the state, to make live and place in a shape's texture slot
     */
    public Es2Texture2DState newTextureState() {
        long handle = handle();  // a destroyed image throws before a state is made
        Es2Texture2DState state = new Es2Texture2DState();
        state.setTexture(handle);
        state.setMinFilter(mMinFilter);
        return state;
    }

    /** Frees the native image; make it non-live first. A second call does nothing. */
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    private static native long initNative();

    private static native void setLiveImpl(long handle, boolean live);

    private static native void bindImageImpl(long handle, Buffer data, int imageSize, int width,
            int height, int internalFormat);

    private static native boolean bindKtxImpl(long handle, Buffer data, int[] info);

    /** Frees a native texture image; the zero-copy image frees its own through it. */
    static native void destroyImpl(long handle);
}
