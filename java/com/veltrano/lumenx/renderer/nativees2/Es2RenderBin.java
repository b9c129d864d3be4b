package com.veltrano.lumenx.renderer.nativees2;

/** An ordered list of shapes drawn pass by pass with a camera. */
public class Es2RenderBin {
    static {
        System.loadLibrary("native_renderer");
    }

    public static final int PARALLAX_TRANSPARENCY = 0;
    public static final int SHADER_STATE = 1;
    public static final int PICK_ONLY = 2;

    private long mNativeHandle;

    /** A bin of the given kind; an unknown kind gives a bin whose handle is 0. */
    public Es2RenderBin(int kind, int pass) {
        mNativeHandle = initNative(kind, pass);
    }

    public long getNativeHandle() {
        return mNativeHandle;
    }

    public void add(Es2Shape3D shape) {
        addShape3DImpl(mNativeHandle, shape.getNativeHandle());
    }

    public void remove(Es2Shape3D shape) {
        removeShape3DImpl(mNativeHandle, shape.getNativeHandle());
    }

    public void clear() {
        clearImpl(mNativeHandle);
    }

    public void draw(int pass, long cameraHandle) {
        drawImpl(mNativeHandle, pass, cameraHandle);
    }

    public int getTotalShapeCount() {
        return getTotalShapeCountImpl(mNativeHandle);
    }

    public int getRenderedShapeCount() {
        return getRenderedShapeCountImpl(mNativeHandle);
    }

    public void destroy() {
        destroyImpl(mNativeHandle);
        mNativeHandle = 0;
    }

    private static native long initNative(int kind, int pass);

    private static native void destroyImpl(long handle);

    private static native void clearImpl(long handle);

    private static native void addShape3DImpl(long handle, long shape);

    private static native void removeShape3DImpl(long handle, long shape);

    private static native void drawImpl(long handle, int pass, long camera);

    private static native int getTotalShapeCountImpl(long handle);

    private static native int getRenderedShapeCountImpl(long handle);
}
