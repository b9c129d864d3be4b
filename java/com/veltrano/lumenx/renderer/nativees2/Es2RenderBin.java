package com.veltrano.lumenx.renderer.nativees2;

import com.veltrano.lumenx.NativePeer;
/** An ordered list of shapes drawn pass by pass with a camera. */
public class Es2RenderBin extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }

    public static final int PARALLAX_TRANSPARENCY = 0;
    public static final int SHADER_STATE = 1;
    public static final int PICK_ONLY = 2;


    /** A bin of the given kind; an unknown kind gives a bin whose handle is 0. */
    public Es2RenderBin(int kind, int pass) {
        super(initNative(kind, pass));
    }


    public void add(Es2Shape3D shape) {
        addShape3DImpl(handle(), handleOf(shape, "shape"));
    }

    /** A destroyed shape has already left every bin: removing it does nothing. */
    public void remove(Es2Shape3D shape) {
        removeShape3DImpl(handle(), shape.getNativeHandle());
    }

    public void clear() {
        clearImpl(handle());
    }

    public void draw(int pass, long cameraHandle) {
        drawImpl(handle(), pass, handleArgument(cameraHandle, "cameraHandle"));
    }

    public void draw(int pass, Es2Camera camera) {
        drawImpl(handle(), pass, handleOf(camera, "camera"));
    }

    public int getTotalShapeCount() {
        return getTotalShapeCountImpl(handle());
    }

    public int getRenderedShapeCount() {
        return getRenderedShapeCountImpl(handle());
    }

    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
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
