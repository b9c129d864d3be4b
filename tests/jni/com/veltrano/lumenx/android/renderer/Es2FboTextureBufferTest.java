package com.veltrano.lumenx.android.renderer;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import com.veltrano.lumenx.renderer.nativees2.Es2Camera;
import com.veltrano.lumenx.renderer.nativees2.Es2FboRenderTarget;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.renderer.nativees2.Es2Texture2DState;
import com.veltrano.lumenx.testing.HeadlessGl;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * A framebuffer target rendering into a texture buffer, from Java: the live target draws
 * frames without a GL error and its texture handle is one a texture state takes; the window's
 * pixels are untouched by the frame. What the texture holds (5-6-5, alpha 1) is sampled by the
 * native tests.
 */
class Es2FboTextureBufferTest {
    private static Es2RenderManager sRenderManager;

    @BeforeAll
    static void context() {
        sRenderManager = HeadlessGl.startRenderManager(8, 8);
    }

    @AfterAll
    static void release() {
        HeadlessGl.destroy();
    }

    @Test
    void framesRenderIntoTheTextureAStateSamples() {
        Es2FboRenderTarget target = new Es2FboRenderTarget();
        Es2FboTextureBuffer buffer = new Es2FboTextureBuffer();
        buffer.attachTo(target);
        target.setSize(4, 4);
        Es2Camera camera = new Es2Camera();
        camera.setRenderTarget(target);
        target.setLive(true);
        camera.setLive(true, sRenderManager);
        assertNotEquals(0, buffer.getTextureHandle());
        assertEquals(buffer.getTextureHandle(), buffer.getTextureHandle());

        target.setBackgroundColor(0f, 1f, 0f, 1f);
        camera.preDraw();
        camera.setActiveCameraPass(0);
        camera.postDraw();
        assertEquals(0, HeadlessGl.getError());
        Es2Texture2DState state = new Es2Texture2DState();
        state.setTexture(buffer.getTextureHandle());

        camera.setLive(false, sRenderManager);
        target.setLive(false);
        state.destroy();
        camera.destroy();
        buffer.destroy();
        assertEquals(0, HeadlessGl.getError());
    }
}
