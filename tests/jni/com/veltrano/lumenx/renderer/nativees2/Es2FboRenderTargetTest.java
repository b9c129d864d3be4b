package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import android.graphics.Bitmap;
import com.veltrano.lumenx.android.renderer.Es2FboBitmapBuffer;
import com.veltrano.lumenx.testing.HeadlessGl;
import java.nio.ByteBuffer;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * A framebuffer target with a bitmap buffer, set up and drawn the way the managed framework
 * does it, on Mesa (the copying path): frames read back into bitmaps, a resize of the live
 * target reaching the read-back, and bad input refused without an exception or a GL error.
 * The shared-memory path needs a vendor the native tests present; they cover it.
 */
class Es2FboRenderTargetTest {
    private static Es2RenderManager sRenderManager;
    private Es2FboRenderTarget mTarget;
    private Es2FboBitmapBuffer mBuffer;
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
        mTarget = new Es2FboRenderTarget();
        mBuffer = new Es2FboBitmapBuffer();
        mBuffer.attachTo(mTarget);
        mTarget.setSize(5, 3);
        mCamera = new Es2Camera();
        mCamera.setRenderTarget(mTarget);
        mCamera.setFrustum(1, 100, (float) (Math.PI / 2));
        mTarget.setLive(true);
        mCamera.setLive(true, sRenderManager);
    }

    @AfterEach
    void destroy() {
        mCamera.setLive(false, sRenderManager);
        mTarget.setLive(false);
        mCamera.destroy();
        mBuffer.destroy();
        assertEquals(0, HeadlessGl.getError());
    }

    private void drawFrame() {
        mCamera.preDraw();
        mCamera.setActiveCameraPass(0);
        mCamera.postDraw();
    }

    /** width * height copies of the 4 bytes. */
    private static byte[] filled(int pixels, int r, int g, int b, int a) {
        byte[] bytes = new byte[pixels * 4];
        for (int i = 0; i < bytes.length; i += 4) {
            bytes[i] = (byte) r;
            bytes[i + 1] = (byte) g;
            bytes[i + 2] = (byte) b;
            bytes[i + 3] = (byte) a;
        }
        return bytes;
    }

    private static byte[] bytesOf(Bitmap bitmap) {
        ByteBuffer bytes = ByteBuffer.allocate(bitmap.getByteCount());
        bitmap.copyPixelsToBuffer(bytes);
        return bytes.array();
    }

    @Test
    void frameIsReadIntoTheBitmap() {
        mTarget.setBackgroundColor(0.2f, 0.4f, 0.6f, 0.8f);
        drawFrame();
        Bitmap bitmap = Bitmap.createBitmap(5, 3, Bitmap.Config.ARGB_8888);
        mBuffer.readIntoBitmap(bitmap);
        // Each channel is stored as round(c * 255).
        assertArrayEquals(filled(15, 51, 102, 153, 204), bytesOf(bitmap));
        assertEquals(0, bitmap.getLockCount());
        assertNull(mBuffer.lockBitmap());
        assertDoesNotThrow(mBuffer::unlockBitmap);
    }

    @Test
    void resizedLiveTargetReadsBackAtTheNewSize() {
        mTarget.setSize(2, 4);
        mTarget.setBackgroundColor(1f, 0f, 0.2f, 1f);
        mTarget.preDraw();
        mTarget.postDraw();
        Bitmap bitmap = Bitmap.createBitmap(2, 4, Bitmap.Config.ARGB_8888);
        mBuffer.readIntoBitmap(bitmap);
        assertArrayEquals(filled(8, 255, 0, 51, 255), bytesOf(bitmap));
    }

    @Test
    void badBitmapsAreRefusedWithoutAnException() {
        drawFrame();
        Bitmap small = Bitmap.createBitmap(5, 2, Bitmap.Config.ARGB_8888);
        Bitmap recycled = Bitmap.createBitmap(5, 3, Bitmap.Config.ARGB_8888);
        recycled.recycle();
        assertDoesNotThrow(() -> mBuffer.readIntoBitmap(null));
        assertDoesNotThrow(() -> mBuffer.readIntoBitmap(small));
        assertDoesNotThrow(() -> mBuffer.readIntoBitmap(recycled));
        assertArrayEquals(new byte[40], bytesOf(small));
        assertEquals(0, small.getLockCount());
    }

    @Test
    void notLiveBufferLeavesTheBitmapUntouched() {
        mTarget.setLive(false);
        Bitmap bitmap = Bitmap.createBitmap(5, 3, Bitmap.Config.ARGB_8888);
        bitmap.copyPixelsFromBuffer(ByteBuffer.wrap(filled(15, 1, 2, 3, 4)));
        mBuffer.readIntoBitmap(bitmap);
        assertArrayEquals(filled(15, 1, 2, 3, 4), bytesOf(bitmap));
        mTarget.setLive(true);
    }
}
