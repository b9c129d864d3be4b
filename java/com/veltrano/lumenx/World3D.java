package com.veltrano.lumenx;

/** Entry to the native renderer: loads the library and reports its interface version. */
public final class World3D {
    static {
        System.loadLibrary("native_renderer");
    }

    /**
     * The library's release version, as its tree's VERSION file, the AAR and the POM give it.
     * Not the interface version: that is {@link #getApiVersion()}.
     */
    public static final String VERSION = "1.0.0";

    private World3D() {}

    /**
     * The interface version of the native library: 2.
     *
     * @return 2
     */
    public static native int getApiVersion();

    /**
     * Tells the library that every GL context its objects were made in is gone (the activity was
     * paused, its surfaces recreated). Every native object that holds GL names, in every view,
     * forgets them without a GL call (they died with the contexts, and the next context hands
     * the same numbers out again) and is no longer live: shader states, texture images,
     * framebuffer targets and their buffers, interleaved and skinned geometry, nine-patch
     * panels and shared image memory, whichever render manager they were made live with, and
     * those made live with none; every render manager's state slots are emptied and every
     * queued GL delete is dropped. Transforms, state values, shader sources, custom uniforms,
     * geometry's vertex memory, cameras and target sizes are kept. For one view among several,
     * whose context alone is gone, call {@code Es2RenderManager.contextLost()} on its render
     * manager instead: it leaves the other views' objects alone. Call it before making anything
     * live in the new context; then bring the scene back in this order:
     * {@code Es2RenderManager.init()}, and {@code setLive(true)} on the render targets, states,
     * texture images (binding their bitmap or compressed data again), geometry, shapes and
     * cameras.
     */
    public static native void contextLost();
}
