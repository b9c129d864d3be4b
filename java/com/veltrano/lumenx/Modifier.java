package com.veltrano.lumenx;

/** An extra transform a node applies before (pre) or after (post) its parent's transform. */
public class Modifier extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }

    /** Mode bits of {@link #setTransform}: they only switch phases on. */
    public static final int PRE = 1;
    public static final int POST = 2;


    public Modifier() {
        this(initNative());
    }

    protected Modifier(long nativeHandle) {
        super(nativeHandle);
    }


    public void setTransform(float[] translation, float[] rotation, float uniformScale, int mode) {
        setTransformImpl(handle(), translation, rotation, uniformScale, mode);
    }

    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    private static native long initNative();

    private static native void setTransformImpl(
            long handle, float[] translation, float[] rotation, float uniformScale, int mode);

    private static native void destroyImpl(long handle);
}
