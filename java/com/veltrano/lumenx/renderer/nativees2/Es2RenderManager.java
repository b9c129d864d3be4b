package com.veltrano.lumenx.renderer.nativees2;

/**
 * One per GL context. Create it on the GL thread, call {@link #init} once the context is
 * current; it lives as long as the process. The thread that last called {@link #init} is its GL
 * thread: the objects made live with this render manager are called there. A view whose GL
 * thread is replaced calls {@link #init} (after {@link #contextLost} when the context went with
 * the old thread) and makes its objects live again on the new one.
 */
public class Es2RenderManager {
    static {
        System.loadLibrary("native_renderer");
    }

    private final long mNativeHandle;

    /** @param profiling when true, GL errors are logged and never thrown */
    public Es2RenderManager(boolean profiling) {
        mNativeHandle = initNative(0, 0, profiling);
    }

    /** The native render manager's handle. */
    public long getNativeHandle() {
        return mNativeHandle;
    }

    /**
     * Sets the baseline GL state and detects the GPU vendor; call it once the context is current,
     * and again after a context loss.
     */
    public void init() {
        initImpl(mNativeHandle);
    }

    /**
     * Tells the library that this render manager's GL context is gone (its view was paused, its
     * surface or its GL thread recreated). The objects made live with this render manager forget
     * their GL names without a GL call and are no longer live: the shader states and cameras
     * given it in {@code setLive(true, renderManager)}, with the framebuffer targets and buffers
     * they made live, and the texture images, geometry and nine-patch panels made live while
     * this render manager's context was current (after its {@link #init}); so does the shared
     * image memory made in that context. Its state slots are emptied and the GL deletes queued
     * for its GL thread are dropped. Objects of every other render manager, and so of every
     * other view, are left alone; {@code World3D.contextLost()} is the form for all contexts at
     * once. Then bring this view's scene back as after {@code World3D.contextLost()}:
     * {@link #init} with the new context current, and {@code setLive(true)} again.
     */
    public void contextLost() {
        contextLostImpl(mNativeHandle);
    }

    /**
     * Switches lean drawing on or off (off when created). While on, the render manager keeps a
     * shadow of the GL bindings the library sets (program, array and element buffers, enabled
     * vertex arrays and their pointers, active texture unit and bound textures, culling, depth
     * test and blending) and skips the calls that would set what is already set: vertex arrays
     * stay enabled and buffers bound from one draw to the next, and GL errors are read once per
     * render bin draw, target pre- and post-draw and shape draw, under that step's label,
     * instead of after each call. The pixels are the same. {@code postDraw} of the camera's
     * target leaves GL as a frame without lean drawing does: no vertex array enabled, no
     * buffer bound.
     *
     * <p>An app that makes GL calls of its own in the middle of a frame, or that changes the
     * active texture unit or the enabled vertex arrays between frames, calls
     * {@link #invalidateGlState} before the library draws again: otherwise the library trusts
     * what it set last, and may for example draw with a vertex array the app disabled (the shape
     * is then missing) or bind a texture on the unit the app made active.
     *
     * <p>Turning it off forgets the shadow; turned off between two bins of a frame, it also
     * disables the arrays and unbinds the buffers lean draws left. Call it on the GL thread.
     *
     * @param on true for lean drawing
     */
    public void setLeanDrawing(boolean on) {
        setLeanDrawingImpl(mNativeHandle, on);
    }

    /**
     * Forgets what lean drawing knows of the GL bindings, so that the next draw sets each of
     * them again; for an app that made its own GL calls since the library's last draw. The
     * state slots are kept: a state the shapes still share is not applied again. Nothing
     * without lean drawing.
     */
    public void invalidateGlState() {
        invalidateGlStateImpl(mNativeHandle);
    }

    private native long initNative(int unused1, int unused2, boolean profiling);

    private static native void initImpl(long handle);

    private static native void contextLostImpl(long handle);

    private static native void setLeanDrawingImpl(long handle, boolean on);

    private static native void invalidateGlStateImpl(long handle);
}
