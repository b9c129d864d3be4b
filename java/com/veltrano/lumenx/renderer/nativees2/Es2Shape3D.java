package com.veltrano.lumenx.renderer.nativees2;

/** Managed peer of a drawable node: geometry, per-pass states, bound and picking queries. */
public class Es2Shape3D extends Es2Node {
    public Es2Shape3D() {
        super(initNative());
    }

    /** A peer of a native object made elsewhere (a loaded scene, say), which owns it. */
    protected Es2Shape3D(long nativeHandle) {
        super(nativeHandle);
    }

    public void setWorldTransformMatrix(float[] matrix) {
        setWorldTransformImpl(handle(), matrix);
    }

    public void setLive(boolean live, Es2RenderManager renderManager) {
        setLiveImpl(handle(), live, renderManager.getNativeHandle());
    }

    /** @param geometryHandle native handle of a geometry buffer, 0 for none */
    public void setGeometryBuffers(long geometryHandle) {
        setGeometryBuffersImpl(handle(), geometryHandle);
    }

    /** A null geometry for none; a destroyed one is refused. */
    public void setGeometryBuffers(Es2GeometryBuffers geometry) {
        setGeometryBuffersImpl(handle(), handleOrZero(geometry, "geometry"));
    }

    /** Slots from {@code count} on keep their states; a count of 0 removes the pass's states. */
    public void setStates(long[] stateHandles, int count, int pass) {
        setStatesImpl(handle(), stateHandles, count, pass);
    }

    public void setState(Es2State state, int slot, int pass) {
        setStateImpl(handle(), handleOrZero(state, "state"), slot, pass);
    }

    // The camera arguments: a long handle of 0 and a destroyed camera are refused alike.
    public void draw(int pass, long cameraHandle) {
        drawImpl(handle(), pass, handleArgument(cameraHandle, "cameraHandle"));
    }

    public void draw(int pass, Es2Camera camera) {
        drawImpl(handle(), pass, handleOf(camera, "camera"));
    }

    public int getFrustumState(long cameraHandle) {
        return getFrustumStateImpl(handle(), handleArgument(cameraHandle, "cameraHandle"));
    }

    public int getFrustumState(Es2Camera camera) {
        return getFrustumStateImpl(handle(), handleOf(camera, "camera"));
    }

    public int getRegionMask() {
        return getRegionMaskImpl(handle());
    }

    public boolean hitTest(long cameraHandle, float[] origin, float[] direction) {
        return hitTestImpl(
                handle(), handleArgument(cameraHandle, "cameraHandle"), origin, direction);
    }

    public boolean hitTest(Es2Camera camera, float[] origin, float[] direction) {
        return hitTestImpl(handle(), handleOf(camera, "camera"), origin, direction);
    }

    public boolean hitTestTriangle(long cameraHandle, float[] origin, float[] direction,
            float[] result1, float[] result2) {
        return hitTestTriangleImpl(handle(), handleArgument(cameraHandle, "cameraHandle"),
                origin, direction, result1, result2);
    }

    public boolean hitTestTriangle(Es2Camera camera, float[] origin, float[] direction,
            float[] result1, float[] result2) {
        return hitTestTriangleImpl(handle(), handleOf(camera, "camera"), origin, direction,
                result1, result2);
    }

    public boolean project(long cameraHandle, float[] point, float[] result) {
        return projectImpl(handle(), handleArgument(cameraHandle, "cameraHandle"), point, result);
    }

    public boolean project(Es2Camera camera, float[] point, float[] result) {
        return projectImpl(handle(), handleOf(camera, "camera"), point, result);
    }

    @Override
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    private static native long initNative();

    private static native void destroyImpl(long handle);

    private static native void setWorldTransformImpl(long handle, float[] matrix);

    private static native void setLiveImpl(long handle, boolean live, long renderManager);

    private static native void setGeometryBuffersImpl(long handle, long geometry);

    private static native void setStatesImpl(long handle, long[] states, int count, int pass);

    private static native void setStateImpl(long handle, long state, int slot, int pass);

    private static native void drawImpl(long handle, int pass, long camera);

    private static native int getFrustumStateImpl(long handle, long camera);

    private static native int getRegionMaskImpl(long handle);

    private static native boolean hitTestImpl(
            long handle, long camera, float[] origin, float[] direction);

    private static native boolean hitTestTriangleImpl(long handle, long camera, float[] origin,
            float[] direction, float[] result1, float[] result2);

    private static native boolean projectImpl(
            long handle, long camera, float[] point, float[] result);
}
