package com.veltrano.lumenx.renderer.nativees2;

/** Blending with separate RGB and alpha factors and equations. */
public class Es2BlendState extends Es2State {
    public Es2BlendState() {
        super(initNative());
    }

    public void setBlendFunc(int sourceRgb, int destinationRgb, int sourceAlpha,
            int destinationAlpha) {
        setBlendFuncImpl(handle(), sourceRgb, destinationRgb, sourceAlpha, destinationAlpha);
    }

    public void setBlendOp(int rgbEquation, int alphaEquation) {
        setBlendOpImpl(handle(), rgbEquation, alphaEquation);
    }

    private static native long initNative();

    private static native void setBlendFuncImpl(long handle, int sourceRgb, int destinationRgb,
            int sourceAlpha, int destinationAlpha);

    private static native void setBlendOpImpl(long handle, int rgbEquation, int alphaEquation);
}
