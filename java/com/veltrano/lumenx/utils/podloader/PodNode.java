package com.veltrano.lumenx.utils.podloader;

/**
 * The model-file side of a node of a loaded POD scene: its node index, its parent's index, its
 * name and its animated local transform. Every {@link PodShape}, {@link PodGroup}, {@link
 * PodLight} and {@link PodCamera} has one. It belongs to the scene and lives as long as the
 * {@link PodLoader}.
 */
public final class PodNode {
    static {
        System.loadLibrary("native_renderer");
    }

    private final long mNativeHandle;

    PodNode(long nativeHandle) {
        mNativeHandle = nativeHandle;
    }

    public long getNativeHandle() {
        return mNativeHandle;
    }

    /** Null when the file gives the node no name. */
    public String getName() {
        return getNameImpl(mNativeHandle);
    }

    /** The node's index in the file. */
    public int getPodId() {
        return getPodIdImpl(mNativeHandle);
    }

    /**
     * The node index of the group to hang this node below, -1 for a root. A mesh node that is
     * itself a parent answers its own index: its group carries its transform.
     */
    public int getParentId() {
        return getParentIdImpl(mNativeHandle);
    }

    public boolean hasAnimation() {
        return hasAnimationImpl(mNativeHandle);
    }

    /** Evaluates this node alone at the frame (a group also its POD children). */
    public void setFrame(float frame) {
        setFrameImpl(mNativeHandle, frame);
    }

    public int getNumFrames() {
        return getNumFramesImpl(mNativeHandle);
    }

    /**
     * The node's local transform at the frame (a negative frame: the scene's current frame):
     * translation (3), rotation (9, column-major) and scale (3).
     */
    public void getLocalTransform(float frame, float[] translation, float[] rotation, float[] scale) {
        getLocalTransformImpl(mNativeHandle, frame, translation, rotation, scale);
    }

    private static native String getNameImpl(long handle);

    private static native int getPodIdImpl(long handle);

    private static native int getParentIdImpl(long handle);

    private static native boolean hasAnimationImpl(long handle);

    private static native void setFrameImpl(long handle, float frame);

    private static native int getNumFramesImpl(long handle);

    private static native void getLocalTransformImpl(long handle, float frame, float[] translation,
            float[] rotation, float[] scale);
}
