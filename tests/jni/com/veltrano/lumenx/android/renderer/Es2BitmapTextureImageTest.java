package com.veltrano.lumenx.android.renderer;

import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import android.graphics.Bitmap;
import com.veltrano.lumenx.GLException;
import com.veltrano.lumenx.testing.HeadlessGl;
import java.nio.ByteBuffer;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * A bitmap texture image used from Java on a headless GL context: the upload flow leaves the
 * bitmap unlocked and GL without error, bitmaps that cannot be read are refused without an
 * exception, and a GL error of the upload, a format/type pair GL refuses and a bitmap smaller
 * than what GL would read reach Java as a GLException. What the texture holds is checked by the
 * native tests, which can sample it.
 */
class Es2BitmapTextureImageTest {
    private static final int GL_ALPHA = 0x1906;
    private static final int GL_RGBA = 0x1908;
    private static final int GL_UNSIGNED_BYTE = 0x1401;
    private static final int GL_RGB = 0x1907;
    private static final int GL_UNSIGNED_SHORT_4_4_4_4 = 0x8033;

    private final Es2BitmapTextureImage mImage = new Es2BitmapTextureImage();

    @BeforeAll
    static void context() {
        HeadlessGl.startRenderManager(16, 16);
    }

    @AfterAll
    static void release() {
        HeadlessGl.destroy();
    }

    @AfterEach
    void destroy() {
        mImage.setLive(false);
        mImage.destroy();
        assertEquals(0, HeadlessGl.getError());
    }

    @Test
    void uploadLocksTheBitmapOnlyWhileItRuns() {
        Bitmap bitmap = Bitmap.createBitmap(2, 2, Bitmap.Config.ARGB_8888);
        bitmap.copyPixelsFromBuffer(ByteBuffer.wrap(new byte[16]));
        assertNotEquals(0, mImage.getNativeHandle());
        mImage.setLive(true);
        mImage.bindImage(bitmap, GL_RGBA, GL_UNSIGNED_BYTE);
        mImage.bindImage(bitmap, GL_RGBA, GL_UNSIGNED_BYTE);  // a refill replaces the image
        assertEquals(0, bitmap.getLockCount());
        assertEquals(0, HeadlessGl.getError());
    }

    @Test
    void badBitmapsAreRefusedWithoutAnException() {
        Bitmap recycled = Bitmap.createBitmap(2, 2, Bitmap.Config.ARGB_8888);
        recycled.recycle();
        mImage.setLive(true);
        assertDoesNotThrow(() -> mImage.bindImage(null, GL_RGBA, GL_UNSIGNED_BYTE));
        assertDoesNotThrow(() -> mImage.bindImage(recycled, GL_RGBA, GL_UNSIGNED_BYTE));
        assertEquals(0, HeadlessGl.getError());
    }

    @Test
    void refusedUploadsAreThrown() {
        Bitmap small = Bitmap.createBitmap(2, 2, Bitmap.Config.ALPHA_8);
        mImage.setLive(true);
        GLException tooSmall = assertThrows(GLException.class,
                () -> mImage.bindImage(small, GL_RGBA, GL_UNSIGNED_BYTE));
        assertEquals("GL_ERROR Es2BitmapTextureImage.bindImage() bitmap holds fewer bytes than GL "
                + "would read\n", tooSmall.getMessage());
        assertEquals(0, small.getLockCount());
        GLException pair = assertThrows(GLException.class,
                () -> mImage.bindImage(small, GL_RGB, GL_UNSIGNED_SHORT_4_4_4_4));
        assertEquals("GL_ERROR TextureImage.bindImage() GL_INVALID_OPERATION\n\n",
                pair.getMessage());
        assertEquals(0, HeadlessGl.getError());
    }

    @Test
    void glErrorOfTheUploadIsThrown() {
        // Wider than any texture the driver allows: GL_INVALID_VALUE, after the bitmap checks.
        Bitmap tooWide = Bitmap.createBitmap(1 << 16, 1, Bitmap.Config.ALPHA_8);
        mImage.setLive(true);
        GLException e = assertThrows(GLException.class,
                () -> mImage.bindImage(tooWide, GL_ALPHA, GL_UNSIGNED_BYTE));
        assertEquals("GL_ERROR TextureImage.bindImage() GL_INVALID_VALUE\n\n", e.getMessage());
        assertEquals(0, tooWide.getLockCount());
    }
}
