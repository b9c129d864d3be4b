package com.veltrano.lumenx.testing;

/** A headless GL ES 2.0 context for JUnit tests, current on the calling thread. */
public final class HeadlessGl {
    static {
        System.loadLibrary("nr_test_gl");
    }

    private HeadlessGl() {}

    /** Makes a width x height RGBA8/depth16 pbuffer context current; false when none can be. */
    public static native boolean create(int width, int height);

    public static native void destroy();

    /** RGBA bytes, bottom row first. */
    public static native byte[] readPixels(int x, int y, int width, int height);

    public static native int getError();

    /** The pixel at (x, y) (origin bottom left) as 0xAARRGGBB. */
    public static int pixel(int x, int y) {
        byte[] p = readPixels(x, y, 1, 1);
        return ((p[3] & 0xff) << 24) | ((p[0] & 0xff) << 16) | ((p[1] & 0xff) << 8) | (p[2] & 0xff);
    }
}
