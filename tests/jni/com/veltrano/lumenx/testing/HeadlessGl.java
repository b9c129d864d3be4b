package com.veltrano.lumenx.testing;

import com.veltrano.lumenx.renderer.nativees2.Es2Camera;
import com.veltrano.lumenx.renderer.nativees2.Es2FboRenderTarget;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderTarget;

/** A headless GL ES 2.0 context for JUnit tests, current on the calling thread; one a thread. */
public final class HeadlessGl {
    static {
        System.loadLibrary("nr_test_gl");
    }

    private HeadlessGl() {}

    /** Makes a width x height RGBA8/depth16 pbuffer context current; false when none can be. */
    public static native boolean create(int width, int height);

    public static native void destroy();

    /** RGBA bytes, bottom row first. */
    public static native byte[] readPixels(int x, int y, int width, int height);

    public static native int getError();

    /**
     * How many of the names 1..upTo the current context knows, by kind: textures, buffers,
     * framebuffers, renderbuffers, programs, shaders.
     */
    public static native int[] liveNames(int upTo);

    /** The pixel at (x, y) (origin bottom left) as 0xAARRGGBB. */
    public static int pixel(int x, int y) {
        byte[] p = readPixels(x, y, 1, 1);
        return ((p[3] & 0xff) << 24) | ((p[0] & 0xff) << 16) | ((p[1] & 0xff) << 8) | (p[2] & 0xff);
    }

    /**
     * A current width x height context and a render manager initialised on it, as an activity
     * has them once its surface exists; the manager also records the JVM GL errors go to.
     */
    public static Es2RenderManager startRenderManager(int width, int height) {
        if (!create(width, height)) {
            throw new IllegalStateException("no headless GL ES 2.0 context");
        }
        Es2RenderManager renderManager = new Es2RenderManager(false);
        renderManager.init();
        return renderManager;
    }

    /**
     * A live camera on the target at (0, 0, eyeZ) looking down -z, near 1, far 100, with a grid
     * of pick regions; size the target before or after, the projection follows.
     */
    public static Es2Camera cameraOnAxis(Es2RenderTarget target, Es2RenderManager renderManager,
            float eyeZ, float fieldOfView, int rows, int columns) {
        Es2Camera camera = new Es2Camera();
        camera.setRenderTarget(target);
        camera.setFrustum(1, 100, fieldOfView);
        camera.setPickRegionSize(rows, columns);
        camera.setLocalTransform(new float[] {1, 0, 0, 0, 1, 0, 0, 0, 1}, new float[] {0, 0, eyeZ},
                new float[] {1, 1, 1});
        camera.computeTransform();
        // A framebuffer target is made live by its own switch, the camera's does not reach it.
        if (target instanceof Es2FboRenderTarget) ((Es2FboRenderTarget) target).setLive(true);
        camera.setLive(true, renderManager);
        return camera;
    }
}
