package com.veltrano.lumenx.utils;

import com.veltrano.lumenx.Modifier;

/** Keeps a node's world position and scale but strips the rotation it inherits. */
public class ForwardFacingModifier extends Modifier {
    public ForwardFacingModifier() {
        super(initNative());
    }

    @Override
    public void destroy() {
        destroyImpl(mNativeHandle);
        mNativeHandle = 0;
    }

    private static native long initNative();

    private static native void destroyImpl(long handle);
}
