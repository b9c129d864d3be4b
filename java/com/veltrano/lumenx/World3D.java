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
     * Tells the library that the GL context its objects were made in is gone (the activity was
     * paused, its surface recreated). Every native object forgets its GL names without a GL call
     * (they died with the context, and the next context hands the same numbers out again) and
     * is no longer live; the render managers' state slots are emptied. Transforms, state
     * values, shader sources, custom uniforms, geometry's vertex memory, cameras and target
     * sizes are kept. Call it on the GL thread before making anything live in the new context;
     * then bring the scene back in this order: {@code Es2RenderManager.init()}, and
     * {@code setLive(true)} on the render targets, states, texture images (binding their bitmap
     * or compressed data again), geometry, shapes and cameras.
     */
    public static native void contextLost();
}
