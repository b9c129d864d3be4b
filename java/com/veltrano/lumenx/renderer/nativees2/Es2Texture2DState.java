package com.veltrano.lumenx.renderer.nativees2;

/**
 * The texture of one unit of a shape: the image sampled, its wrap modes and filters, and the
 * per-texture shader values (UV transform, tile factor, shadow and sheen offsets). The state
 * does not own its image and does not make it live; several states may share one image.
 * Changes take effect at the next draw.
 */
public class Es2Texture2DState extends Es2State {
    /** A texture state without an image. */
    public Es2Texture2DState() {
        super(initNative());
    }

    /**
     * @param textureImageHandle the native handle of a texture image (a bitmap, compressed or
     *     zero-copy image, or a framebuffer's texture); 0 for none, which samples black
     */
    public void setTexture(long textureImageHandle) {
        setTextureImpl(handle(), textureImageHandle);
    }

    /** GL wrap modes, for example GL_REPEAT (0x2901); GL_CLAMP_TO_EDGE by default. */
    public void setWrap(int s, int t) {
        setWrapImpl(handle(), s, t);
    }

    /** GL_LINEAR (0x2601) by default. */
    public void setMagFilter(int filter) {
        setMagFilterImpl(handle(), filter);
    }

    /** GL_LINEAR by default; a mipmap filter needs an image with mipmaps. */
    public void setMinFilter(int filter) {
        setMinFilterImpl(handle(), filter);
    }

    /** Repeats of the texture across the surface, about its centre; (1, 1) by default. */
    public void setTileFactor(float x, float y) {
        setTileFactorImpl(handle(), x, y);
    }

    /** Texture-coordinate offset of the drop shadow; (0, 0) by default. */
    public void shadowOffset(float x, float y) {
        shadowOffsetImpl(handle(), x, y);
    }

    /** Sheen layer: x shifts it along u, y is its strength; (0, 1) by default. */
    public void sheenOffset(float x, float y) {
        sheenOffsetImpl(handle(), x, y);
    }

    /**
     * The texture-coordinate transform about the texture centre.
     *
     * @param rotation 9 floats, column-major
     * @param translation 3 floats
     * @param scale 3 floats
     */
    public void setUvTransform(float[] rotation, float[] translation, float[] scale) {
        setUvTransformImpl(handle(), rotation, translation, scale);
    }

    /** Copies the transform out into arrays of 9, 3 and 3 floats. */
    public void getUvTransform(float[] rotation, float[] translation, float[] scale) {
        getUvTransformImpl(handle(), rotation, translation, scale);
    }

    private static native long initNative();

    private static native void setTextureImpl(long handle, long textureImage);

    private static native void setWrapImpl(long handle, int s, int t);

    private static native void setMagFilterImpl(long handle, int filter);

    private static native void setMinFilterImpl(long handle, int filter);

    private static native void setTileFactorImpl(long handle, float x, float y);

    private static native void shadowOffsetImpl(long handle, float x, float y);

    private static native void sheenOffsetImpl(long handle, float x, float y);

    private static native void setUvTransformImpl(long handle, float[] rotation,
            float[] translation, float[] scale);

    private static native void getUvTransformImpl(long handle, float[] rotation,
            float[] translation, float[] scale);
}
