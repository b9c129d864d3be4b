package com.veltrano.lumenx.renderer.nativees2;

import com.veltrano.lumenx.Modifier;

/**
 * Managed peer of a native scene node. The peer owns the native node: {@link #destroy} frees
 * it, and no method may be called afterwards.
 */
public class Es2Node {
    static {
        System.loadLibrary("native_renderer");
    }

    protected long mNativeHandle;

    public Es2Node() {
        this(initNative());
    }

    protected Es2Node(long nativeHandle) {
        mNativeHandle = nativeHandle;
    }

    public long getNativeHandle() {
        return mNativeHandle;
    }

    public void destroy() {
        destroyImpl(mNativeHandle);
        mNativeHandle = 0;
    }

    /** Called by the native side each time the world matrix is set, once enabled. */
    public void transformChanged() {}

    public void setTransformCallbackEnabled(boolean enabled) {
        notifyTransformChanged(mNativeHandle, enabled);
    }

    public void setId(int id) {
        setIdImpl(mNativeHandle, id);
    }

    public void setLocalTransform(float[] rotation, float[] translation, float[] scale) {
        setLocalTransformImpl(mNativeHandle, rotation, translation, scale);
    }

    /** The local transform after pre-modifiers, as of the last computation. */
    public void getLocalTransform(float[] translation, float[] rotation, float[] scale) {
        getLocalTransformImpl(mNativeHandle, translation, rotation, scale);
    }

    public void getWorldTransform(float[] matrix) {
        getWorldTransformImpl(mNativeHandle, matrix);
    }

    public void getWorldRotation(float[] rotation) {
        getWorldRotationImpl(mNativeHandle, rotation);
    }

    public void getWorldTranslation(float[] translation) {
        getWorldTranslationImpl(mNativeHandle, translation);
    }

    public void getWorldScale(float[] scale) {
        getWorldScaleImpl(mNativeHandle, scale);
    }

    public void addChild(Es2Node child) {
        addChildImpl(mNativeHandle, child.mNativeHandle);
    }

    public void removeChild(Es2Node child) {
        removeChildImpl(mNativeHandle, child.mNativeHandle);
    }

    public void setParent(Es2Node parent) {
        setParentImpl(mNativeHandle, parent == null ? 0 : parent.mNativeHandle);
    }

    public void computeTransform() {
        computeTransformImpl(mNativeHandle);
    }

    public void setVisibility(boolean visible) {
        setVisibilityImpl(mNativeHandle, visible);
    }

    public void addModifier(Modifier modifier) {
        addModifierImpl(mNativeHandle, modifier.getNativeHandle());
    }

    public void removeModifier(Modifier modifier) {
        removeModifierImpl(mNativeHandle, modifier.getNativeHandle());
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
