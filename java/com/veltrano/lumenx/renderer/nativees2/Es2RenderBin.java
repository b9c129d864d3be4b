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


    /** Appends the shape; the bin does not own it, and a shape added twice is drawn twice. */
    public void add(Es2Shape3D shape) {
        addShape3DImpl(handle(), handleOf(shape, "shape"));
    }

    /** A destroyed shape has already left every bin: removing it does nothing. */
    public void remove(Es2Shape3D shape) {
        removeShape3DImpl(handle(), shape.getNativeHandle());
    }

    /** Empties the bin. */
    public void clear() {
        clearImpl(handle());
    }

    /** As {@link #draw(int, Es2Camera)} with the camera's handle. */
    public void draw(int pass, long cameraHandle) {
        drawImpl(handle(), pass, handleArgument(cameraHandle, "cameraHandle"));
    }

    /**
     * Tests every shape against the camera's pick regions and draws the visible ones in the
     * bin's order. A camera without pick regions draws nothing (logged once per camera): give it
     * {@link Es2Camera#setPickRegionSize}.
     *
     * @param pass {@link Es2Shape3D#PASS_MONO}, or the eye's pass in stereo
     */
    public void draw(int pass, Es2Camera camera) {
        drawImpl(handle(), pass, handleOf(camera, "camera"));
    }

    /** Entries in the bin. */
    public int getTotalShapeCount() {
        return getTotalShapeCountImpl(handle());
    }

    /** Shapes the last draw drew. */
    public int getRenderedShapeCount() {
        return getRenderedShapeCountImpl(handle());
    }

    /** Frees the bin (not its shapes). A second call does nothing. */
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
