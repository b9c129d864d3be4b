package com.veltrano.lumenx.renderer.nativees2;

/**
 * The lights that light a shape, for its light slot. The list keeps plain references to the
 * native lights: remove a light from every light state before destroying it. A light added
 * twice is listed twice; the shaders use at most the first four entries.
 */
public class Es2LightState extends Es2State {
    /** An empty list of lights. */
    public Es2LightState() {
        super(initNative());
    }

    /** Appends the light to the list. */
    public void addLight(Es2Light light) {
        addOrRemoveLight(handle(), handleOf(light, "light"), true);
    }

    /** Removes the first entry for the light; nothing when it is not listed. */
    public void removeLight(Es2Light light) {
        addOrRemoveLight(handle(), handleOf(light, "light"), false);
    }

    private static native long initNative();

    private static native void addOrRemoveLight(long handle, long lightHandle, boolean add);
}
