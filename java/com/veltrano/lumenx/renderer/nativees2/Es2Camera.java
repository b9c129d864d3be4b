package com.veltrano.lumenx.renderer.nativees2;

/**
 * Managed peer of a native camera: a node whose world matrix is the view matrix. Attach it to a
 * render target and give it a frustum before making it live. The peer owns the native camera
 * but not its target; after {@link #destroy} the target is not to be used until another camera
 * takes it.
 */
public class Es2Camera extends Es2Node {
    private boolean mStereo;  // as last given to setStereoscopicRendering
    static {
        System.loadLibrary("native_renderer");
    }

    /**
     * A camera at the origin looking down -z, 45 degrees (as radians) across, near 1, far 1000;
     * give it a render target and a frustum.
     */
    public Es2Camera() {
        super(nativeInit());
    }

    /** A peer of a native object made elsewhere (a loaded scene, say), which owns it. */
    protected Es2Camera(long nativeHandle) {
        super(nativeHandle);
    }

    @Override
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    /** The target the camera frames and projects for; null for none. */
    public void setRenderTarget(Es2RenderTarget target) {
        setRenderTargetImpl(handle(), handleOrZero(target, "target"));
    }

    /** Sets the view matrix directly (column-major, 16 floats). */
    public void setWorldTransform(float[] viewMatrix) {
        setWorldTransformImpl(handle(), viewMatrix);
    }

    /**
     * Makes the camera live with the render manager, and has its render target compute the
     * projection; needs a render target. A framebuffer target's GL objects are not made here:
     * make it live with {@link Es2FboRenderTarget#setLive} (before or after).
     */
    public void setLive(boolean live, Es2RenderManager renderManager) {
        setLive(handle(), live, renderManager.getNativeHandle());
    }

    /**
     * Places the camera at eye, looking at centre, with up as near its up direction as the view
     * allows; the local transform has unit scale. {@code computeTransform} then gives the view.
     *
     * @param eye 3 floats, x, y, z in the parent's space
     * @param centre 3 floats, the point looked at, in the parent's space; not at eye
     * @param up 3 floats, a direction in the parent's space, not along centre - eye
     */
    public void lookAt(float[] eye, float[] centre, float[] up) {
        handle();  // a destroyed camera throws before the arrays are read
        float[] back = unit(eye[0] - centre[0], eye[1] - centre[1], eye[2] - centre[2]);
        float[] right = unit(up[1] * back[2] - up[2] * back[1], up[2] * back[0] - up[0] * back[2],
                up[0] * back[1] - up[1] * back[0]);
        // Columns: the camera's x (right), y (up) and z (backwards, as it looks down -z).
        float[] rotation = {right[0], right[1], right[2],
            back[1] * right[2] - back[2] * right[1], back[2] * right[0] - back[0] * right[2],
            back[0] * right[1] - back[1] * right[0], back[0], back[1], back[2]};
        setLocalTransform(rotation, new float[] {eye[0], eye[1], eye[2]}, UNIT_SCALE);
    }

    private static float[] unit(float x, float y, float z) {
        float length = (float) Math.sqrt(x * x + y * y + z * z);
        return new float[] {x / length, y / length, z / length};
    }

    /**
     * One whole frame into the render target: {@link #preDraw}, then for each pass (one in
     * mono, two in stereo) {@link #setActiveCameraPass} and every bin's draw in the order given,
     * then {@link #postDraw}. Pass an array built once to keep the frame free of allocation.
     *
     * @param bins the bins to draw, each with this camera
     */
    public void drawFrame(Es2RenderBin... bins) {
        handle();
        preDraw();
        for (int pass = 0; pass < (mStereo ? 2 : 1); pass++) {
            setActiveCameraPass(pass);
            for (Es2RenderBin bin : bins) bin.draw(pass, this);
        }
        postDraw();
    }

    /** The field of view (radians) spans the longer side of the render target. */
    public void setFrustum(float near, float far, float fieldOfView) {
        setFrustumImpl(handle(), near, far, fieldOfView);
    }

    /**
     * Starts a frame on the render target: binds it (a framebuffer target) and clears colour and
     * depth to the background.
     */
    public void preDraw() {
        preDrawImpl(handle());
    }

    /** Ends the frame on the render target. */
    public void postDraw() {
        postDrawImpl(handle());
    }

    /** One pass in mono, two in stereo: sets the viewport (and the scissor in stereo). */
    public void setActiveCameraPass(int pass) {
        setActiveCameraPassImpl(handle(), pass);
    }

    /**
     * Side-by-side stereo: two passes ({@link Es2Shape3D#PASS_LEFT}, {@link
     * Es2Shape3D#PASS_RIGHT}), each eye drawn into a target-sized half.
     *
     * @param separationFactor eye separation as a fraction added to the default (1/20 of the
     *     screen distance), used when defaultStereo is false
     * @param convergenceFactor convergence distance as a fraction added to the screen distance,
     *     used when defaultStereo is false
     */
    public void setStereoscopicRendering(
            boolean enabled,
            float separationFactor,
            float convergenceFactor,
            boolean defaultStereo) {
        setStereoscopicRenderingImpl(
                handle(), enabled, separationFactor, convergenceFactor, defaultStereo);
        mStereo = enabled;
    }

    /** A grid of rows x columns pick regions, 1 to 32 of them; other sizes leave none. */
    public void setPickRegionSize(int rows, int columns) {
        setPickRegionSizeImpl(handle(), rows, columns);
    }

    /** The one-bit value of the region a camera-space point falls into; -1 without regions. */
    public int getRegionForPoint(float x, float y, float z) {
        return getRegionForPointImpl(handle(), x, y, z);
    }

    /**
     * Window coordinates (origin top left) and depth in 0..1 of a world point; result is
     * written only when this returns true.
     */
    public boolean project(float[] point, float[] result) {
        return projectImpl(handle(), point, result);
    }

    /**
     * The pick ray through a window point of the camera's render target, ready for {@link
     * Es2Shape3D#pickNearest} and the other hit tests: in the camera's eye space (the eye at the
     * origin looking down -z), the inverse of {@link #project}.
     *
     * @param x window x in pixels, 0 at the left edge; the centre of pixel column i is i + 0.5
     * @param y window y in pixels, 0 at the top edge; the centre of pixel row j is j + 0.5
     * @param origin receives the ray's origin as x, y, z, w: the eye, (0, 0, 0, 1)
     * @param direction receives the ray's unit direction as x, y, z
     * @return false, and nothing written, when the camera has no render target; in stereo the
     *     ray is the mono camera's, between the eyes
     */
    public boolean rayThroughPixel(float x, float y, float[] origin, float[] direction) {
        return rayThroughPixelImpl(handle(), x, y, origin, direction);
    }

    private static native long nativeInit();

    private static native void destroyImpl(long handle);

    private static native void setRenderTargetImpl(long handle, long target);

    private static native void setWorldTransformImpl(long handle, float[] viewMatrix);

    private static native void preDrawImpl(long handle);

    private static native void postDrawImpl(long handle);

    private static native void setLive(long handle, boolean live, long renderManager);

    private static native void setFrustumImpl(
            long handle, float near, float far, float fieldOfView);

    private static native void setPickRegionSizeImpl(long handle, int rows, int columns);

    private static native int getRegionForPointImpl(long handle, float x, float y, float z);

    private static native boolean projectImpl(long handle, float[] point, float[] result);

    private static native boolean rayThroughPixelImpl(
            long handle, float x, float y, float[] origin, float[] direction);

    private static native void setStereoscopicRenderingImpl(
            long handle,
            boolean enabled,
            float separationFactor,
            float convergenceFactor,
            boolean defaultStereo);

    private static native void setActiveCameraPassImpl(long handle, int pass);
}
