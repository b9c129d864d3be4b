package com.veltrano.lumenx.android.renderer;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.veltrano.lumenx.renderer.nativees2.Es2Camera;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/**
 * The on-screen target's size as its camera sees it: a point on the view axis projects to the
 * middle of the target, a resize reaches the camera at once, and a side of 0 counts as 1.
 */
class Es2ActivityNativeRenderTargetTest {
    private final Es2ActivityNativeRenderTarget mTarget = new Es2ActivityNativeRenderTarget();
    private final Es2Camera mCamera = new Es2Camera();

    @AfterEach
    void destroyCamera() {
        mCamera.destroy();
    }

    private float[] middle() {
        float[] result = new float[3];
        assertTrue(mCamera.project(new float[] {0, 0, -10}, result));
        return result;
    }

    @Test
    void sizeReachesTheCameraAndZeroCountsAsOne() {
        mCamera.setRenderTarget(mTarget);
        mCamera.setFrustum(1f, 100f, (float) (Math.PI / 2));
        mTarget.setSize(400, 300);
        assertEquals(200f, middle()[0], 1e-3f);
        assertEquals(150f, middle()[1], 1e-3f);

        mTarget.setSize(640, 480);
        assertEquals(320f, middle()[0], 1e-3f);
        assertEquals(240f, middle()[1], 1e-3f);

        mTarget.setSize(0, 0);
        assertEquals(0.5f, middle()[0], 1e-6f);
        assertEquals(0.5f, middle()[1], 1e-6f);
    }
}
