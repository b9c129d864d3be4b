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

    /**
     * A list of the given lights in that order, as if each were added with {@link #addLight}.
     *
     * @param lights the lights; the state does not own them
     * @throws NullPointerException for a null light, and IllegalStateException for a destroyed
     *     one, before any native state is made
     */
    public Es2LightState(Es2Light... lights) {
        this(handlesOf(lights));
    }

    private Es2LightState(long[] lightHandles) {
        super(initNative());
        for (long light : lightHandles) addOrRemoveLight(handle(), light, true);
    }

    private static long[] handlesOf(Es2Light[] lights) {
        long[] handles = new long[lights.length];
        for (int i = 0; i < lights.length; i++) handles[i] = handleOf(lights[i], "light");
        return handles;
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
