package com.veltrano.lumenx.host;

/**
 * Texture images for host programs: decoded with the decoder pod-convert uses (PNG, JPEG, TGA,
 * BMP, GIF, ...), and the library's own answer to why it refuses a KTX file.
 */
public final class ImageFile {
    static {
        System.loadLibrary("nr_host_gl");
    }

    private ImageFile() {}

    /**
     * RGBA bytes, rows top first, with the width and height in size[0] and size[1]; null when
     * the bytes are no image the decoder reads ({@link #decodeFailure} says why).
     */
    public static native byte[] decode(byte[] file, int[] size);

    /** Why the last {@link #decode} on this thread failed. */
    public static native String decodeFailure();

    /** Why the library's KTX reader refuses the file; null when it reads it. */
    public static native String ktxRefusal(byte[] file);
}
