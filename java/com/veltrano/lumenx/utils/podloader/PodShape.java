package com.veltrano.lumenx.utils.podloader;

import com.veltrano.lumenx.renderer.nativees2.Es2Shape3D;

/**
 * A mesh node of a loaded POD scene as a shape. Give it geometry from {@link
 * PodLoader#getMeshLoader} of its {@link #getMeshId mesh}, states and a render manager like any
 * other shape. The scene owns the native shape: {@link #destroy} does nothing, destroying the
 * {@link PodLoader} frees it.
 */
public class PodShape extends Es2Shape3D implements PodWrapper {
    private final PodNode mPodNode;

    PodShape(long nativeHandle) {
        super(nativeHandle);
        mPodNode = new PodNode(getPodNodePtr(nativeHandle));
    }

    @Override
    public void destroy() {}

    public PodNode getPodNode() {
        return mPodNode;
    }

    /** The index of the node's mesh, for {@link PodLoader#getMeshLoader}. */
    public int getMeshId() {
        return getMeshIdImpl(handle());
    }

    /** -1 for a node without material. */
    public int getMaterialId() {
        return getMaterialIdImpl(handle());
    }

    /** The diffuse texture of the node's material; -1 when the node has no material. */
    public int getTextureId() {
        return getTextureIdImpl(handle());
    }

    /**
     * Whether the node's mesh has bone batches, so that its bones animate it: draw it with
     * {@link com.veltrano.lumenx.renderer.nativees2.Es2ShaderState#PHONG_SKINNED}. A mesh whose
     * vertices name bones past their batch's loads rigid and answers false.
     */
    public boolean isSkinned() {
        return isSkinnedImpl(handle());
    }

    private static native long getPodNodePtr(long handle);

    private static native int getMeshIdImpl(long handle);

    private static native int getMaterialIdImpl(long handle);

    private static native int getTextureIdImpl(long handle);

    private static native boolean isSkinnedImpl(long handle);
}
