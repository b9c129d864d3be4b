package com.veltrano.lumenx;

/** An extra transform a node applies before (pre) or after (post) its parent's transform. */
public class Modifier {
    static {
        System.loadLibrary("native_renderer");
    }

    /** Mode bits of {@link #setTransform}: they only switch phases on. */
    public static final int PRE = 1;
    public static final int POST = 2;

    protected long mNativeHandle;

    public Modifier() {
        this(initNative());
    }

    protected Modifier(long nativeHandle) {
        mNativeHandle = nativeHandle;
    }

    public long getNativeHandle() {
        return mNativeHandle;
    }

    public void setTransform(float[] translation, float[] rotation, float uniformScale, int mode) {
        setTransformImpl(mNativeHandle, translation, rotation, uniformScale, mode);
    }

    public void destroy() {
        destroyImpl(mNativeHandle);
        mNativeHandle = 0;
    }

    private static native long initNative();

    private static native void setTransformImpl(
            long handle, float[] translation, float[] rotation, float uniformScale, int mode);

    private static native void destroyImpl(long handle);
}
