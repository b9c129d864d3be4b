package com.veltrano.lumenx.renderer.nativees2;

import com.veltrano.lumenx.NativePeer;
import java.util.ArrayList;
/** An ordered list of shapes drawn pass by pass with a camera. */
public class Es2RenderBin extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }

    public static final int PARALLAX_TRANSPARENCY = 0;
    public static final int SHADER_STATE = 1;
    public static final int PICK_ONLY = 2;

    // The bin's shapes as the app added them, for pick.
    private final ArrayList<Es2Shape3D> mShapes = new ArrayList<>();


    /** A bin of the given kind; an unknown kind gives a bin whose handle is 0. */
    public Es2RenderBin(int kind, int pass) {
        super(initNative(kind, pass));
    }


    /** Appends the shape; the bin does not own it, and a shape added twice is drawn twice. */
    public void add(Es2Shape3D shape) {
        addShape3DImpl(handle(), handleOf(shape, "shape"));
        mShapes.add(shape);
    }

    /** A destroyed shape has already left every bin: removing it does nothing. */
    public void remove(Es2Shape3D shape) {
        removeShape3DImpl(handle(), shape.getNativeHandle());
        mShapes.removeIf(s -> s == shape);
    }

    /** Empties the bin. */
    public void clear() {
        clearImpl(handle());
        mShapes.clear();
    }

    /**
     * The shape of the bin that the camera sees at a window pixel: the one whose nearest
     * triangle in front of the eye is nearest ({@link Es2Shape3D#pickNearest} along {@link
     * Es2Camera#rayThroughPixel}), or null when the ray meets none.
     *
     * @param x window pixels from the left edge of the camera's render target (x + 0.5 is the
     *     centre of pixel column x)
     * @param y window pixels from the top edge
     */
    public Es2Shape3D pick(Es2Camera camera, float x, float y) {
        handle();  // a destroyed bin throws before the camera is used
        float[] origin = new float[4];
        float[] direction = new float[3];
        float[] uvt = new float[3];
        float[] point = new float[3];
        if (!camera.rayThroughPixel(x, y, origin, direction)) return null;
        Es2Shape3D nearest = null;
        float nearestT = Float.POSITIVE_INFINITY;
        for (Es2Shape3D shape : mShapes) {
            if (shape.getNativeHandle() == 0) continue;  // destroyed: gone from the bin
            if (shape.pickNearest(camera, origin, direction, uvt, point) && uvt[2] < nearestT) {
                nearest = shape;
                nearestT = uvt[2];
            }
        }
        return nearest;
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
