package com.veltrano.lumenx.renderer.nativees2;

import com.veltrano.lumenx.NativePeer;
import com.veltrano.lumenx.Modifier;

/**
 * Managed peer of a native scene node. The peer owns the native node: {@link #destroy} frees
 * it, and no method may be called afterwards.
 */
public class Es2Node extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }


    public Es2Node() {
        this(initNative());
    }

    protected Es2Node(long nativeHandle) {
        super(nativeHandle);
    }


    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    /** Called by the native side each time the world matrix is set, once enabled. */
    public void transformChanged() {}

    public void setTransformCallbackEnabled(boolean enabled) {
        notifyTransformChanged(handle(), enabled);
    }

    public void setId(int id) {
        setIdImpl(handle(), id);
    }

    public void setLocalTransform(float[] rotation, float[] translation, float[] scale) {
        setLocalTransformImpl(handle(), rotation, translation, scale);
    }

    /** The local transform after pre-modifiers, as of the last computation. */
    public void getLocalTransform(float[] translation, float[] rotation, float[] scale) {
        getLocalTransformImpl(handle(), translation, rotation, scale);
    }

    public void getWorldTransform(float[] matrix) {
        getWorldTransformImpl(handle(), matrix);
    }

    public void getWorldRotation(float[] rotation) {
        getWorldRotationImpl(handle(), rotation);
    }

    public void getWorldTranslation(float[] translation) {
        getWorldTranslationImpl(handle(), translation);
    }

    public void getWorldScale(float[] scale) {
        getWorldScaleImpl(handle(), scale);
    }

    public void addChild(Es2Node child) {
        addChildImpl(handle(), handleOf(child, "child"));
    }

    /** A destroyed child has already left its parent: removing it does nothing. */
    public void removeChild(Es2Node child) {
        removeChildImpl(handle(), child.getNativeHandle());
    }

    public void setParent(Es2Node parent) {
        setParentImpl(handle(), handleOrZero(parent, "parent"));
    }

    public void computeTransform() {
        computeTransformImpl(handle());
    }

    public void setVisibility(boolean visible) {
        setVisibilityImpl(handle(), visible);
    }

    public void addModifier(Modifier modifier) {
        addModifierImpl(handle(), handleOf(modifier, "modifier"));
    }

    /** A destroyed modifier has already left its node: removing it does nothing. */
    public void removeModifier(Modifier modifier) {
        removeModifierImpl(handle(), modifier.getNativeHandle());
    }

    private static native long initNative();

    private static native void destroyImpl(long handle);

    private native void notifyTransformChanged(long handle, boolean enable);

    private static native void setIdImpl(long handle, int id);

    private static native void setLocalTransformImpl(
            long handle, float[] rotation, float[] translation, float[] scale);

    private static native void getLocalTransformImpl(
            long handle, float[] translation, float[] rotation, float[] scale);

    private static native void getWorldTransformImpl(long handle, float[] matrix);

    private static native void getWorldRotationImpl(long handle, float[] rotation);

    private static native void getWorldTranslationImpl(long handle, float[] translation);

    private static native void getWorldScaleImpl(long handle, float[] scale);

    private static native void addChildImpl(long handle, long child);

    private static native void removeChildImpl(long handle, long child);

    private static native void setParentImpl(long handle, long parent);

    private static native void computeTransformImpl(long handle);

    private static native void setVisibilityImpl(long handle, boolean visible);

    private static native void addModifierImpl(long handle, long modifier);

    private static native void removeModifierImpl(long handle, long modifier);
}
