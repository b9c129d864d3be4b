package com.veltrano.lumenx.renderer.nativees2;

import com.veltrano.lumenx.NativePeer;
import com.veltrano.lumenx.Modifier;

/**
 * Managed peer of a native scene node. The peer owns the native node: {@link #destroy} frees
 * it, and no method may be called afterwards.
 */
public class Es2Node extends NativePeer {
    // Read, never written, by the native side, which copies them.
    static final float[] NO_ROTATION = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    static final float[] UNIT_SCALE = {1, 1, 1};
    static {
        System.loadLibrary("native_renderer");
    }


    /** A node with the identity transform and no parent. */
    public Es2Node() {
        this(initNative());
    }

    /** A peer of a native node made elsewhere (a loaded scene, say). */
    protected Es2Node(long nativeHandle) {
        super(nativeHandle);
    }


    /**
     * Frees the native node; it leaves its parent and its children lose it as parent. A second
     * call does nothing.
     */
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    /** Called by the native side each time the world matrix is set, once enabled. */
    public void transformChanged() {}

    /** Switches {@link #transformChanged} on or off for this node. */
    public void setTransformCallbackEnabled(boolean enabled) {
        notifyTransformChanged(handle(), enabled);
    }

    /** A number of the app's own; for a light, the shader light slot (0 to 3). */
    public void setId(int id) {
        setIdImpl(handle(), id);
    }

    /**
     * The node's transform relative to its parent; computed into the world transform by {@link
     * #computeTransform}.
     *
     * @param rotation 9 floats, a 3 x 3 rotation matrix, column-major
     * @param translation 3 floats, x, y, z in the parent's units
     * @param scale 3 floats, x, y, z factors
     */
    public void setLocalTransform(float[] rotation, float[] translation, float[] scale) {
        setLocalTransformImpl(handle(), rotation, translation, scale);
    }

    /**
     * The local transform as a translation alone: no rotation, unit scale.
     *
     * @param x the offset from the parent's origin, in the parent's units; y and z likewise
     */
    public void setLocalTranslation(float x, float y, float z) {
        setLocalTransform(NO_ROTATION, new float[] {x, y, z}, UNIT_SCALE);
    }

    /** The local transform after pre-modifiers, as of the last computation. */
    public void getLocalTransform(float[] translation, float[] rotation, float[] scale) {
        getLocalTransformImpl(handle(), translation, rotation, scale);
    }

    /**
     * Writes the world matrix as of the last computation: 16 floats, column-major (translation
     * in elements 12, 13, 14). A camera writes its view matrix.
     */
    public void getWorldTransform(float[] matrix) {
        getWorldTransformImpl(handle(), matrix);
    }

    /** Writes the world rotation: 9 floats, a 3 x 3 matrix, column-major. */
    public void getWorldRotation(float[] rotation) {
        getWorldRotationImpl(handle(), rotation);
    }

    /** Writes the world translation: 3 floats, x, y, z in world units. */
    public void getWorldTranslation(float[] translation) {
        getWorldTranslationImpl(handle(), translation);
    }

    /** Writes the world scale: 3 floats, x, y, z factors. */
    public void getWorldScale(float[] scale) {
        getWorldScaleImpl(handle(), scale);
    }

    /**
     * Hangs the child below this node; it does not own it. A child already there stays where it
     * is.
     *
     * @throws IllegalArgumentException if child is this node or lies above it, which would make
     *     the tree a loop; the message names both nodes by handle and id, and nothing is changed
     */
    public void addChild(Es2Node child) {
        addChildImpl(handle(), handleOf(child, "child"));
    }

    /** A destroyed child has already left its parent: removing it does nothing. */
    public void removeChild(Es2Node child) {
        removeChildImpl(handle(), child.getNativeHandle());
    }

    /**
     * Sets the parent pointer alone, without listing this node as the parent's child; null for
     * none.
     */
    public void setParent(Es2Node parent) {
        setParentImpl(handle(), handleOrZero(parent, "parent"));
    }

    /**
     * Recomputes the world transforms of the dirty nodes of this subtree, parents first; nodes
     * with the callback on hear {@link #transformChanged}.
     */
    public void computeTransform() {
        computeTransformImpl(handle());
    }

    /** A hidden shape is not drawn by the bins (a pick-only bin still tests it). */
    public void setVisibility(boolean visible) {
        setVisibilityImpl(handle(), visible);
    }

    /** Adds a modifier the node applies at each computation; the node does not own it. */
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

    /**
     * Refuses, with IllegalArgumentException and nothing changed, a child that is the node
     * itself or lies above it in the children arrays (through any parent that lists a node),
     * which would make the tree a loop. The message names both nodes by handle and id: "addChild
     * would close a cycle: child C (id I) is the node H (id J) or lies above it". A parent set
     * with setParent alone is no way up.
     */
    private static native void addChildImpl(long handle, long child);

    private static native void removeChildImpl(long handle, long child);

    private static native void setParentImpl(long handle, long parent);

    private static native void computeTransformImpl(long handle);

    private static native void setVisibilityImpl(long handle, boolean visible);

    private static native void addModifierImpl(long handle, long modifier);

    private static native void removeModifierImpl(long handle, long modifier);
}
