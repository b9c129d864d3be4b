package com.veltrano.lumenx.utils.podloader;

import com.veltrano.lumenx.renderer.nativees2.Es2Camera;

/**
 * A camera of a loaded POD scene: its frustum comes from the file and its view from the scene's
 * animation. Give it a render target before making it live. The scene owns the native camera:
 * {@link #destroy} does nothing.
 */
public class PodCamera extends Es2Camera implements PodWrapper {
    private final PodNode mPodNode;

    PodCamera(long nativeHandle) {
        super(nativeHandle);
        mPodNode = new PodNode(getPodNodePtr(nativeHandle));
    }

    @Override
    public void destroy() {}

    public PodNode getPodNode() {
        return mPodNode;
    }

    /** Degrees, converted with 3.1415 for pi. */
    public float getFieldOfView() {
        return getFieldOfViewImpl(handle());
    }

    /** The near plane distance from the file, in world units. */
    public float getNearPlane() {
        return getNearPlaneImpl(handle());
    }

    /** The far plane distance from the file, in world units. */
    public float getFarPlane() {
        return getFarPlaneImpl(handle());
    }

    private static native long getPodNodePtr(long handle);

    private static native float getFieldOfViewImpl(long handle);

    private static native float getNearPlaneImpl(long handle);

    private static native float getFarPlaneImpl(long handle);
}
