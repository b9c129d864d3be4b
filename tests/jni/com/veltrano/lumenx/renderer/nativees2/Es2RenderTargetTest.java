package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.testing.HeadlessGl;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * The Es2RenderTarget natives on an on-screen target in a headless GL context: the background
 * colour reaches the clear of the camera's frame, grey until it is set. The ambient colour is
 * only read by lit shaders; here its setter is shown to bind (the native tests read it back).
 */
class Es2RenderTargetTest {
    private static Es2RenderManager sRenderManager;
    private Es2ActivityNativeRenderTarget mTarget;
    private Es2Camera mCamera;

    @BeforeAll
    static void context() {
        sRenderManager = HeadlessGl.startRenderManager(16, 16);
    }

    @AfterAll
    static void release() {
        HeadlessGl.destroy();
    }

    @BeforeEach
    void frame() {
        mTarget = new Es2ActivityNativeRenderTarget();
        mCamera = new Es2Camera();
        mCamera.setRenderTarget(mTarget);
        mTarget.setSize(16, 16);
        mCamera.setFrustum(1, 100, (float) (Math.PI / 2));
        mCamera.setLive(true, sRenderManager);
    }

    @AfterEach
    void destroyCamera() {
        mCamera.destroy();
    }

    @Test
    void backgroundColourIsWhatTheFrameClearsTo() {
        mTarget.setBackgroundColor(0.2f, 0.4f, 0.6f, 0.8f);
        mCamera.preDraw();
        mCamera.postDraw();
        assertEquals(0, HeadlessGl.getError());
        // Each channel is stored as round(c * 255): a 204, r 51, g 102, b 153.
        assertEquals(0xcc336699, HeadlessGl.pixel(8, 8));
    }

    @Test
    void newTargetClearsToGrey() {
        mCamera.preDraw();
        int pixel = HeadlessGl.pixel(3, 12);
        assertEquals(0xff, pixel >>> 24);
        // 0.5 * 255 = 127.5 lies between two codes; GL may store either.
        for (int shift = 0; shift <= 16; shift += 8) {
            int channel = (pixel >>> shift) & 0xff;
            assertTrue(channel == 127 || channel == 128, "channel " + channel);
        }
    }

    @Test
    void ambientColourSetterBinds() {
        assertDoesNotThrow(() -> mTarget.setAmbientColor(0.1f, 0.2f, 0.3f));
    }
}
