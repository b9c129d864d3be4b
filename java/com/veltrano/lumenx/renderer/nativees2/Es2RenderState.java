package com.veltrano.lumenx.renderer.nativees2;

/** Culling, depth test, colour mask and the transparency sort offset of a shape. */
public class Es2RenderState extends Es2State {
    public Es2RenderState() {
        super(initNative());
    }

    public void setDepthTest(boolean enabled, int function) {
        setDepthTestImpl(handle(), enabled, function);
    }

    public void setCullFace(boolean enabled, int mode) {
        setCullFaceImpl(handle(), enabled, mode);
    }

    public void setColorMask(boolean red, boolean green, boolean blue, boolean alpha) {
        setColorMaskImpl(handle(), red, green, blue, alpha);
    }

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
