package com.veltrano.lumenx.utils.podloader;

import com.veltrano.lumenx.NativePeer;
/**
 * The model-file side of a node of a loaded POD scene: its node index, its parent's index, its
 * name and its animated local transform. Every {@link PodShape}, {@link PodGroup}, {@link
 * PodLight} and {@link PodCamera} has one. It belongs to the scene and lives as long as the
 * {@link PodLoader}.
 */
public final class PodNode extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }


    PodNode(long nativeHandle) {
        super(nativeHandle);
    }


    /** Null when the file gives the node no name. */
    public String getName() {
        return getNameImpl(handle());
    }

    /** The node's index in the file. */
    public int getPodId() {
        return getPodIdImpl(handle());
    }

    /**
     * The node index of the group to hang this node below, -1 for a root. A mesh node that is
     * itself a parent answers its own index: its group carries its transform.
     */
    public int getParentId() {
        return getParentIdImpl(handle());
    }

    /** Whether the node (or, for a shape, a bone of its mesh) has animation keys. */
    public boolean hasAnimation() {
        return hasAnimationImpl(handle());
    }

    /** Evaluates this node alone at the frame (a group also its POD children). */
    public void setFrame(float frame) {
        setFrameImpl(handle(), frame);
    }

    /** The scene's frame count. */
    public int getNumFrames() {
        return getNumFramesImpl(handle());
    }

    /**
     * The node's local transform at the frame (a negative frame: the scene's current frame):
     * translation (3), rotation (9, column-major) and scale (3).
     */
    public void getLocalTransform(float frame, float[] translation, float[] rotation, float[] scale) {
        getLocalTransformImpl(handle(), frame, translation, rotation, scale);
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
