package com.veltrano.lumenx.android.renderer;

import com.veltrano.lumenx.NativePeer;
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
        return bindKtxImpl(handle(), data, info) ? info : null;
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
