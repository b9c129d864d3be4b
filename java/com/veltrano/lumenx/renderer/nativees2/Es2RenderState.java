package com.veltrano.lumenx.renderer.nativees2;

/** Culling, depth test, colour mask and the transparency sort offset of a shape. */
public class Es2RenderState extends Es2State {
    /**
     * A render state with depth test, culling and colour mask as the render manager's baseline.
     */
    public Es2RenderState() {
        super(initNative());
    }

    /** @param function a GL depth function such as GL_LEQUAL (0x0203) */
    public void setDepthTest(boolean enabled, int function) {
        setDepthTestImpl(handle(), enabled, function);
    }

    /** @param mode the faces culled: GL_BACK (0x0405), GL_FRONT or GL_FRONT_AND_BACK */
    public void setCullFace(boolean enabled, int mode) {
        setCullFaceImpl(handle(), enabled, mode);
    }

    /** Which channels the shape writes. */
    public void setColorMask(boolean red, boolean green, boolean blue, boolean alpha) {
        setColorMaskImpl(handle(), red, green, blue, alpha);
    }

    /**
     * Added to the shape's distance from the eye (world units) when the transparency bin sorts.
     */
    public void setRenderOffset(float offset) {
        setRenderOffsetImpl(handle(), offset);
    }

    private static native long initNative();

    private static native void setDepthTestImpl(long handle, boolean enabled, int function);

    private static native void setCullFaceImpl(long handle, boolean enabled, int mode);

    private static native void setColorMaskImpl(
            long handle, boolean red, boolean green, boolean blue, boolean alpha);

    private static native void setRenderOffsetImpl(long handle, float offset);
}
