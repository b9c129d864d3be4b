package com.veltrano.lumenx.renderer.nativees2;

import static com.veltrano.lumenx.renderer.nativees2.Transforms.*;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.testing.HeadlessGl;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * Es2Camera through its natives on a 400 x 300 on-screen target with a field of view of pi/2:
 * the view from computeTransform and from setWorldTransform (with the transform callback),
 * project and its untouched result, pick regions and refused sizes, and the frame calls in a
 * headless GL context (viewport and scissor are read back in the native tests, which can query
 * GL state).
 */
class Es2CameraTest {
    /** A camera peer that counts its transform callbacks. */
    static final class CountingCamera extends Es2Camera {
        int changes;

        CountingCamera() {
            setTransformCallbackEnabled(true);
        }

        @Override
        public void transformChanged() {
            changes++;
        }
    }

    private static Es2RenderManager sRenderManager;
    private final Es2ActivityNativeRenderTarget mTarget = new Es2ActivityNativeRenderTarget();
    private CountingCamera mCamera;

    @BeforeAll
    static void context() {
        sRenderManager = HeadlessGl.startRenderManager(16, 16);
    }

    @AfterAll
    static void release() {
        HeadlessGl.destroy();
    }

    @BeforeEach
    void setUpCamera() {
        mCamera = new CountingCamera();
        mCamera.setRenderTarget(mTarget);
        mTarget.setSize(400, 300);
        mCamera.setFrustum(1f, 100f, (float) (Math.PI / 2));
        mCamera.setLive(true, sRenderManager);
        mCamera.computeTransform();
        mCamera.changes = 0;
    }

    @AfterEach
    void destroyCamera() {
        mCamera.destroy();
        assertEquals(0, mCamera.getNativeHandle());
    }

    private float[] project(Es2Camera camera, float x, float y, float z) {
        float[] result = {-1, -1, -1};
        assertTrue(camera.project(vec(x, y, z), result));
        return result;
    }

    @Test
    void computedViewInvertsThePlacement() {
        mCamera.setLocalTransform(IDENTITY3, vec(0, 0, 5), ONE3);
        mCamera.computeTransform();

        assertWorld(matrix(IDENTITY3, vec(0, 0, -5), ONE3), mCamera);
        float[] t = new float[3];
        mCamera.getWorldTranslation(t);
        assertArrayEquals(vec(0, 0, -5), t, 0f);
        assertEquals(1, mCamera.changes);
        // 10 in front of the camera at z = 5, on its axis: the middle of the target.
        float[] onAxis = project(mCamera, 0, 0, -5);
        assertEquals(200f, onAxis[0], 1e-3f);
        assertEquals(150f, onAxis[1], 1e-3f);
        assertTrue(onAxis[2] > 0 && onAxis[2] < 1, "depth " + onAxis[2]);
    }

    @Test
    void givenViewFiresTheCallbackAndMovesTheWorld() {
        mCamera.setWorldTransform(matrix(IDENTITY3, vec(-10, 0, 0), ONE3));
        assertEquals(1, mCamera.changes);
        // The view moves the world 10 to the left: x = 10 is now on the axis.
        assertEquals(200f, project(mCamera, 10, 0, -10)[0], 1e-3f);
        // The right edge at distance 10 is x = 10 in view space, x = 20 in the world.
        assertEquals(400f, project(mCamera, 20, 0, -10)[0], 1e-3f);
    }

    @Test
    void projectWithoutTargetOrAtTheEyeLeavesTheResult() {
        float[] result = {-1, -2, -3};
        assertFalse(mCamera.project(vec(1, 1, 0), result));
        Es2Camera lone = new Es2Camera();
        try {
            assertFalse(lone.project(vec(0, 0, -10), result));
        } finally {
            lone.destroy();
        }
        assertArrayEquals(new float[] {-1, -2, -3}, result, 0f);
    }

    @Test
    void pickRegionsAnswerOneBitAndRefusedSizesLeaveNone() {
        assertEquals(-1, mCamera.getRegionForPoint(0, 0, -10));
        mCamera.setPickRegionSize(2, 2);
        assertEquals(1 << 0, mCamera.getRegionForPoint(-5, 5, -10));
        assertEquals(1 << 1, mCamera.getRegionForPoint(5, 5, -10));
        assertEquals(1 << 3, mCamera.getRegionForPoint(5, -5, -10));
        mCamera.setPickRegionSize(4, 9);
        assertEquals(-1, mCamera.getRegionForPoint(5, -5, -10));
    }

    @Test
    void stereoFrameClearsAndProjectStaysMono() {
        mTarget.setBackgroundColor(1, 0, 0, 1);
        mCamera.setStereoscopicRendering(true, 0.5f, 0.25f, false);
        mCamera.preDraw();
        mCamera.setActiveCameraPass(0);
        mCamera.setActiveCameraPass(1);
        mCamera.postDraw();
        assertEquals(0, HeadlessGl.getError());
        assertEquals(0xffff0000, HeadlessGl.pixel(4, 4));
        // project reads the mono view-projection whichever eye was drawn last.
        assertEquals(200f, project(mCamera, 0, 0, -10)[0], 1e-3f);
    }

    @Test
    void detachedCameraIgnoresFrameCalls() {
        Es2Camera lone = new Es2Camera();
        try {
            lone.setRenderTarget(null);
            mTarget.setBackgroundColor(0, 0, 1, 1);
            mCamera.preDraw();
            assertDoesNotThrow(
                    () -> {
                        lone.setLive(true, sRenderManager);
                        lone.preDraw();
                        lone.setActiveCameraPass(0);
                        lone.postDraw();
                    });
            // Nothing was cleared over the frame the attached camera started.
            assertEquals(0xff0000ff, HeadlessGl.pixel(4, 4));
            assertEquals(0, HeadlessGl.getError());
        } finally {
            lone.destroy();
        }
    }
}
