package com.veltrano.lumenx.renderer.nativees2;

/**
 * Surface colours of a shape, for its material slot. Everything starts at 0 (black, alpha 0);
 * the values are read by the shaders at each draw and cannot be read back.
 */
public class Es2MaterialState extends Es2State {
    public Es2MaterialState() {
        super(initNative());
    }

    public void setAmbientColor(float r, float g, float b) {
        setAmbientColorImpl(handle(), r, g, b);
    }

    public void setDiffuseColor(float r, float g, float b) {
        setDiffuseColorImpl(handle(), r, g, b);
    }

    public void setSpecularColor(float r, float g, float b) {
        setSpecularColorImpl(handle(), r, g, b);
    }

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
