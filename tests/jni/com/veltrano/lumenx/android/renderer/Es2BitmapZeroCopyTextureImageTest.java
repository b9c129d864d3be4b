package com.veltrano.lumenx.android.renderer;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.graphics.Bitmap;
import com.veltrano.lumenx.testing.HeadlessGl;
import java.nio.ByteBuffer;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * A zero-copy texture image from Java: pixels drawn into a locked bitmap survive the round trip
 * through the GPU image (a second lock reads them back), the opaque flavour reads alpha 1, the
 * bitmap is recycled at unlock, and bad rectangles are refused with null. Sampling through the
 * texture is checked by the native tests.
 */
class Es2BitmapZeroCopyTextureImageTest {
    private Es2BitmapZeroCopyTextureImage mImage;

    @BeforeAll
    static void context() {
        HeadlessGl.startRenderManager(8, 8);
    }

    @AfterAll
    static void release() {
        HeadlessGl.destroy();
    }

    @AfterEach
    void destroy() {
        mImage.destroy();
        assertEquals(0, HeadlessGl.getError());
    }

    private static byte[] bytesOf(Bitmap bitmap) {
        ByteBuffer bytes = ByteBuffer.allocate(bitmap.getByteCount());
        bitmap.copyPixelsToBuffer(bytes);
        return bytes.array();
    }

    private static final byte[] PIXELS = {
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24
    };

    private void draw(byte[] pixels) {
        mImage.waitForFence();
        Bitmap bitmap = mImage.lockBitmap(0, 0, 3, 2);
        assertNotNull(bitmap);
        assertEquals(3, bitmap.getWidth());
        assertEquals(2, bitmap.getHeight());
        bitmap.copyPixelsFromBuffer(ByteBuffer.wrap(pixels));
        mImage.unlockBitmap(bitmap);
        assertTrue(bitmap.isRecycled());
        assertThrows(IllegalStateException.class, () -> bitmap.copyPixelsToBuffer(
                ByteBuffer.allocate(24)));
    }

    private byte[] read() {
        Bitmap bitmap = mImage.lockBitmap(0, 0, 3, 2);
        byte[] bytes = bytesOf(bitmap);
        mImage.unlockBitmap(bitmap);
        return bytes;
    }

    @Test
    void pixelsDrawnIntoTheBitmapComeBackFromTheGpuImage() {
        mImage = new Es2BitmapZeroCopyTextureImage(3, 2, false);
        mImage.setLive(true);
        mImage.bindImage();
        draw(PIXELS);
        mImage.addFence();
        mImage.waitForFence();
        assertArrayEquals(PIXELS, read());
    }

    @Test
    void opaqueMemoryReadsAlphaOne() {
        mImage = new Es2BitmapZeroCopyTextureImage(3, 2, true);
        mImage.setLive(true);
        mImage.bindImage();
        draw(PIXELS);
        byte[] expected = PIXELS.clone();
        for (int i = 3; i < expected.length; i += 4) expected[i] = (byte) 0xff;
        assertArrayEquals(expected, read());
    }

    @Test
    void rectanglesOutsideTheImageAreRefused() {
        mImage = new Es2BitmapZeroCopyTextureImage(3, 2, false);
        assertNull(mImage.lockBitmap(1, 0, 3, 2));
        assertNull(mImage.lockBitmap(0, 0, 0, 1));
        Bitmap part = mImage.lockBitmap(1, 1, 2, 1);
        assertNotNull(part);
        assertNull(mImage.lockBitmap(0, 0, 1, 1));  // already locked
        mImage.unlockBitmap(part);
    }
}
