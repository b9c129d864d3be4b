package com.veltrano.lumenx.renderer.nativees2;

/** Blending with separate RGB and alpha factors and equations. */
public class Es2BlendState extends Es2State {
    /** A blend state with GL's defaults (GL_ONE, GL_ZERO, GL_FUNC_ADD) until set. */
    public Es2BlendState() {
        super(initNative());
    }

    /**
     * The factors, as glBlendFuncSeparate takes them: GL enumerants such as GL_SRC_ALPHA (0x0302)
     * and GL_ONE_MINUS_SRC_ALPHA (0x0303).
     */
    public void setBlendFunc(int sourceRgb, int destinationRgb, int sourceAlpha,
            int destinationAlpha) {
        setBlendFuncImpl(handle(), sourceRgb, destinationRgb, sourceAlpha, destinationAlpha);
    }

    /**
     * The equations, as glBlendEquationSeparate takes them: GL enumerants such as GL_FUNC_ADD
     * (0x8006).
     */
    public void setBlendOp(int rgbEquation, int alphaEquation) {
        setBlendOpImpl(handle(), rgbEquation, alphaEquation);
    }

    private static native long initNative();

    private static native void setBlendFuncImpl(long handle, int sourceRgb, int destinationRgb,
            int sourceAlpha, int destinationAlpha);

    private static native void setBlendOpImpl(long handle, int rgbEquation, int alphaEquation);
}
