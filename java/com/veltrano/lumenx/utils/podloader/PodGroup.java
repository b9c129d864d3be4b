package com.veltrano.lumenx.utils.podloader;

import com.veltrano.lumenx.renderer.nativees2.Es2Node;

/**
 * A node of a loaded POD scene that other nodes hang below, carrying that node's animated
 * transform. The scene owns the native node: {@link #destroy} does nothing.
 */
public class PodGroup extends Es2Node implements PodWrapper {
    private final PodNode mPodNode;

    PodGroup(long nativeHandle) {
        super(nativeHandle);
        mPodNode = new PodNode(getPodNodePtr(nativeHandle));
    }

    @Override
    public void destroy() {}

    public PodNode getPodNode() {
        return mPodNode;
    }

    private static native long getPodNodePtr(long handle);
}
