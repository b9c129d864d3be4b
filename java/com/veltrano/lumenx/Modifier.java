package com.veltrano.lumenx;

/** An extra transform a node applies before (pre) or after (post) its parent's transform. */
public class Modifier extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }

    /** Mode bits of {@link #setTransform}: they only switch phases on. */
    public static final int PRE = 1;
    public static final int POST = 2;


    /** A modifier with the identity transform, in no phase until set. */
    public Modifier() {
        this(initNative());
    }

    /** @param nativeHandle the native modifier a subclass made */
    protected Modifier(long nativeHandle) {
        super(nativeHandle);
    }


    /**
     * The modifier's transform and the phases it takes part in.
     *
     * @param translation 3 floats, x, y, z
     * @param rotation 9 floats, a 3 x 3 rotation matrix, column-major
     * @param uniformScale one factor for all axes
     * @param mode {@link #PRE}, {@link #POST} or both (or-ed)
     */
    public void setTransform(float[] translation, float[] rotation, float uniformScale, int mode) {
        setTransformImpl(handle(), translation, rotation, uniformScale, mode);
    }

    /** Frees the modifier; it leaves every node that holds it. A second call does nothing. */
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    private static native long initNative();

    private static native void setTransformImpl(
            long handle, float[] translation, float[] rotation, float uniformScale, int mode);

    private static native void destroyImpl(long handle);
}
