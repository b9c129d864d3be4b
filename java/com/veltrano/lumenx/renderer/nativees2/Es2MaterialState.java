package com.veltrano.lumenx.renderer.nativees2;

/**
 * Surface colours of a shape, for its material slot. Everything starts at 0 (black, alpha 0);
 * the values are read by the shaders at each draw and cannot be read back.
 */
public class Es2MaterialState extends Es2State {
    /** A material with every colour black and alpha 0. */
    public Es2MaterialState() {
        super(initNative());
    }

    /**
     * An opaque material of one diffuse colour: alpha 1, the other colours black. The built-in
     * types multiply the texture (or the vertex colour) by the diffuse colour, so white shows
     * them as they are.
     *
     * @param r the diffuse red, 0..1; g and b likewise
     */
    public Es2MaterialState(float r, float g, float b) {
        this();
        setDiffuseColor(r, g, b);
        setAlpha(1);
    }

    /** Ambient colour, 0..1 per channel. */
    public void setAmbientColor(float r, float g, float b) {
        setAmbientColorImpl(handle(), r, g, b);
    }

    /** Diffuse colour, 0..1 per channel; the built-in types multiply the texture by it. */
    public void setDiffuseColor(float r, float g, float b) {
        setDiffuseColorImpl(handle(), r, g, b);
    }

    /** Specular colour, 0..1 per channel. */
    public void setSpecularColor(float r, float g, float b) {
        setSpecularColorImpl(handle(), r, g, b);
    }

    /** Specular exponent of custom shaders (u_Shininess). */
    public void setShininess(float shininess) {
        setShininessImpl(handle(), shininess);
    }

    /** Opacity, sent beside the diffuse colour. */
    public void setAlpha(float alpha) {
        setAlphaImpl(handle(), alpha);
    }

    private static native long initNative();

    private static native void setAmbientColorImpl(long handle, float r, float g, float b);

    private static native void setDiffuseColorImpl(long handle, float r, float g, float b);

    private static native void setSpecularColorImpl(long handle, float r, float g, float b);

    private static native void setShininessImpl(long handle, float value);

    private static native void setAlphaImpl(long handle, float value);
}
