package com.veltrano.lumenx.renderer.nativees2;

/**
 * A render target that draws into a framebuffer: colour into its buffer (an {@code
 * Es2FboTextureBuffer} or {@code Es2FboBitmapBuffer}, attached with the buffer's {@code
 * attachTo}), depth into a 16-bit buffer of its own. Attach the buffer first, then size the
 * target, attach a camera and make the target live on the GL thread with {@link #setLive} (the
 * camera's {@code setLive} only computes the projection). A target never sized is 0 x 0, and GL
 * finds its framebuffer incomplete (logged). Frames are framed through the camera. There is no
 * way to destroy a target; make it non-live to release its GL objects. After a loss of the GL
 * context make it live again with its own {@link #setLive}.
 */
public class Es2FboRenderTarget extends Es2RenderTarget {
    static {
        System.loadLibrary("native_renderer");
    }

    /** A framebuffer target without a buffer; attach one, size it, give it a camera. */
    public Es2FboRenderTarget() {
        super(initNative());
    }

    /**
     * true builds the framebuffer and the buffer's storage, false releases them. An incomplete
     * framebuffer is logged with its status and left bound.
     */
    public void setLive(boolean live) {
        setLiveImpl(handle(), live);
    }

    /** On a live target the storage is redefined at the new size at once. */
    public void setSize(int width, int height) {
        setSizeImpl(handle(), width, height);
    }

    /** Binds the framebuffer and clears it; {@link Es2Camera#preDraw} does the same. */
    public void preDraw() {
        preDrawImpl(handle());
    }

    /** Finishes the frame and rebinds the window; {@link Es2Camera#postDraw} does the same. */
    public void postDraw() {
        postDrawImpl(handle());
    }

    private static native long initNative();

    private static native void setLiveImpl(long handle, boolean live);

    private static native void setSizeImpl(long handle, int width, int height);

    private static native void preDrawImpl(long handle);

    private static native void postDrawImpl(long handle);
}
