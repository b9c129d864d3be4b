package com.veltrano.lumenx.renderer.nativees2;

/**
 * A light in the scene graph. Its node id picks the shader light slot (0 to 3; built-in shaders
 * use light 0 only); its world position and direction follow its world transform. A new light
 * is white, shines along -z, has ambient (1, 1, 1), specular exponent 16, is directional and has
 * no attenuation and no falloff. Remove it from every {@link Es2LightState} before destroying
 * it.
 */
public class Es2Light extends Es2Node {
    public static final int LIGHT_DIRECTIONAL = 0;
    public static final int LIGHT_POINT = 1;
    public static final int LIGHT_SPOT = 2;

    /** A white directional light shining along -z; see the class comment for the defaults. */
    public Es2Light() {
        super(initNative());
    }

    /** A peer of a native object made elsewhere (a loaded scene, say), which owns it. */
    protected Es2Light(long nativeHandle) {
        super(nativeHandle);
    }

    /**
     * A new point light at a position, with its world transform computed, so that it lights
     * from there before any parent's {@code computeTransform}; hung below a parent it follows
     * the parent from the next computation. Its other settings are a new light's (node id 0,
     * the slot the built-in shaders light with; specular exponent 16; no attenuation). The
     * built-in shader types light from a light's position whatever its type.
     *
     * @param position 3 floats, x, y, z in the parent's space (world space while it has none)
     * @param color 3 floats, the light's r, g, b, each 0..1
     * @param ambientColor 3 floats, the r, g, b the built-in shaders add to every surface lit
     *     with it, facing it or not, each 0..1
     * @return the light, owned by the caller: remove it from every light state, then destroy
     *     it
     */
    public static Es2Light pointAt(float[] position, float[] color, float[] ambientColor) {
        // Copied first: a short array throws before a native light is made.
        float[] at = {position[0], position[1], position[2]};
        float[] rgb = {color[0], color[1], color[2]};
        float[] ambient = {ambientColor[0], ambientColor[1], ambientColor[2]};
        Es2Light light = new Es2Light();
        light.setType(LIGHT_POINT);
        light.setColor(rgb[0], rgb[1], rgb[2]);
        light.setAmbientColor(ambient[0], ambient[1], ambient[2]);
        light.setLocalTranslation(at[0], at[1], at[2]);
        light.computeTransform();
        return light;
    }

    /**
     * Frees the native light; remove it from every light state first. A second call does
     * nothing.
     */
    @Override
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    /** Types other than the three constants are refused (logged) and the old type is kept. */
    public void setType(int type) {
        setTypeImpl(handle(), type);
    }

    /** The type: {@link #LIGHT_DIRECTIONAL}, {@link #LIGHT_POINT} or {@link #LIGHT_SPOT}. */
    public int getType() {
        return (int) getTypeImpl(handle());
    }

    /** Direction in the light's own frame; it takes effect at the next world transform. */
    public void setDirection(float x, float y, float z) {
        setDirectionImpl(handle(), x, y, z);
    }

    /** Writes the direction in the light's own frame: 3 floats, x, y, z. */
    public void getDirection(float[] out) {
        getDirectionImpl(handle(), out);
    }

    /** The light's colour, 0..1 per channel. */
    public void setColor(float r, float g, float b) {
        setColorImpl(handle(), r, g, b);
    }

    /** Writes the colour: 3 floats, r, g, b. */
    public void getColor(float[] out) {
        getColorImpl(handle(), out);
    }

    /** The ambient colour the built-in shaders add, 0..1 per channel. */
    public void setAmbientColor(float r, float g, float b) {
        setAmbientColorImpl(handle(), r, g, b);
    }

    /**
     * Writes the ambient colour (3 floats, r, g, b).
     *
     * @return false, out untouched, when none is kept
     */
    public boolean getAmbientColor(float[] out) {
        return getAmbientColorImpl(handle(), out);
    }

    /**
     * Attenuation 1 / (constant + linear d + quadratic d^2) over the distance d in world units.
     */
    public void setAttenuation(float constant, float linear, float quadratic) {
        setAttenuationImpl(handle(), constant, linear, quadratic);
    }

    /** False, with out untouched, until an attenuation was set. */
    public boolean getAttenuation(float[] out) {
        return getAttenuationImpl(handle(), out);
    }

    /** @param angle spot cut-off angle in radians */
    public void setFalloff(float angle, float exponent) {
        setFalloffImpl(handle(), angle, exponent);
    }

    /** False, with out untouched, until a falloff was set. */
    public boolean getFalloff(float[] out) {
        return getFalloffImpl(handle(), out);
    }

    /** The specular exponent the built-in shaders use. */
    public void setSpecCoef(float specCoef) {
        setSpecCoefImpl(handle(), specCoef);
    }

    /** The specular exponent. */
    public float getSpecCoef() {
        return getSpecCoefImpl(handle());
    }

    /** Sets the world matrix directly (16 floats, column-major), as computeTransform would. */
    public void setWorldTransform(float[] matrix) {
        setWorldTransformImpl(handle(), matrix);
    }

    private static native long initNative();

    private static native void destroyImpl(long handle);

    private static native void setTypeImpl(long handle, int type);

    private static native long getTypeImpl(long handle);

    private static native void setDirectionImpl(long handle, float x, float y, float z);

    private static native void getDirectionImpl(long handle, float[] out);

    private static native void setColorImpl(long handle, float r, float g, float b);

    private static native void getColorImpl(long handle, float[] out);

    private static native void setAmbientColorImpl(long handle, float r, float g, float b);

    private static native boolean getAmbientColorImpl(long handle, float[] out);

    private static native void setAttenuationImpl(
            long handle, float constant, float linear, float quadratic);

    private static native boolean getAttenuationImpl(long handle, float[] out);

    private static native void setFalloffImpl(long handle, float angle, float exponent);

    private static native boolean getFalloffImpl(long handle, float[] out);

    private static native void setSpecCoefImpl(long handle, float value);

    private static native float getSpecCoefImpl(long handle);

    private static native void setWorldTransformImpl(long handle, float[] matrix);
}
