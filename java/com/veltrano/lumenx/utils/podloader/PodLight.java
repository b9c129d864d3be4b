package com.veltrano.lumenx.utils.podloader;

import com.veltrano.lumenx.renderer.nativees2.Es2Light;

/**
 * A light of a loaded POD scene: type, colour, attenuation and falloff come from the file, its
 * place and direction from the scene's animation. The scene owns the native light: {@link
 * #destroy} does nothing; take it out of every light state before destroying the {@link
 * PodLoader}.
 */
public class PodLight extends Es2Light implements PodWrapper {
    private final PodNode mPodNode;

    PodLight(long nativeHandle) {
        super(nativeHandle);
        mPodNode = new PodNode(getPodNodePtr(nativeHandle));
    }

    @Override
    public void destroy() {}

    public PodNode getPodNode() {
        return mPodNode;
    }

    /** Writes the scene's ambient colour r, g, b, then the light's colour r, g, b. */
    public void getLightData(float[] out) {
        getLightDataImpl(handle(), out);
    }

    /** The node index the light points at, as stored in the file (-1 for none). */
    public int getTargetId() {
        return getTargetIdImpl(handle());
    }

    private static native long getPodNodePtr(long handle);

    private static native void getLightDataImpl(long handle, float[] out);

    private static native int getTargetIdImpl(long handle);
}
