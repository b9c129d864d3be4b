package com.veltrano.lumenx.utils;

import com.veltrano.lumenx.Modifier;

/** Keeps a node's world position and scale but strips the rotation it inherits. */
public class ForwardFacingModifier extends Modifier {
    /** A modifier that strips inherited rotation; add it to a node. */
    public ForwardFacingModifier() {
        super(initNative());
    }

    @Override
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    private static native long initNative();

    private static native void destroyImpl(long handle);
}
