package com.veltrano.lumenx.renderer.nativees2;

/**
 * A render target that draws into a framebuffer: colour into its buffer (an {@code
 * Es2FboTextureBuffer} or {@code Es2FboBitmapBuffer}, attached with the buffer's {@code
 * attachTo}), depth into a 16-bit buffer of its own. Attach the buffer first, then size the
 * target, attach a camera and make the target live on the GL thread with {@link #setLive} (the
 * camera's {@code setLive} only computes the projection). A target never sized is 0 x 0, and GL
 * finds its framebuffer incomplete (logged). Frames are framed through the camera. There is no
 * way to destroy a target; make it non-live to release its GL objects. After a loss of the GL
 * context make it live again with its own {@link #setLive}. {@code
 * Es2FboBitmapBuffer.newTarget} makes a live target over a bitmap buffer in one call.
 */
public class Es2FboRenderTarget extends Es2RenderTarget {
    // The size as the native target stored it at the last setSize; the native side has no
    // getter, and the bitmap buffer's readFrame sizes its bitmap by it.
    private int mWidth;
    private int mHeight;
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

    /**
     * On a live target the storage is redefined at the new size at once. A 0 is stored as 1; a
     * negative width or height is refused (logged) and the size kept. Attach the buffer first:
     * a target without one stores no size (logged).
     */
    public void setSize(int width, int height) {
        setSizeImpl(handle(), width, height);
        if (width < 0 || height < 0) return;
        mWidth = Math.max(width, 1);
        mHeight = Math.max(height, 1);
    }

    /**
     * The width in pixels the last {@link #setSize} stored (a 0 as 1; a negative size leaves
     * the one before); 0 before the first. Kept on the managed side, which does not see the
     * native refusal of a size given before a buffer was attached: that size is reported all
     * the same.
     *
     * @return the width, with {@link #getHeight} the size a frame read back has
     */
    public int getWidth() {
        return mWidth;
    }

    /**
     * The height in pixels the last {@link #setSize} stored, as {@link #getWidth}.
     *
     * @return the height
     */
    public int getHeight() {
        return mHeight;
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
