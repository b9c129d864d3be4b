package android.graphics;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.ByteBuffer;
import org.junit.jupiter.api.Test;

/**
 * The managed side of the host bitmap stand-in: sizes per config, the raw pixel copies and
 * their buffer positions, bitmaps of packed colours stored premultiplied, the checks on memory
 * wrapped as a bitmap, and recycling. The native
 * side (info, locks) is covered by the native bitmap-layer tests.
 */
class BitmapTest {
    @Test
    void rowsArePackedAtTheConfigsPixelSize() {
        Bitmap.Config[] configs = {Bitmap.Config.ALPHA_8, Bitmap.Config.RGB_565,
            Bitmap.Config.ARGB_4444, Bitmap.Config.ARGB_8888, Bitmap.Config.RGBA_F16};
        int[] rowBytes = {3, 6, 6, 12, 24};
        for (int i = 0; i < configs.length; i++) {
            Bitmap bitmap = Bitmap.createBitmap(3, 2, configs[i]);
            assertEquals(rowBytes[i], bitmap.getRowBytes(), configs[i].name());
            assertEquals(2 * rowBytes[i], bitmap.getByteCount(), configs[i].name());
            assertEquals(configs[i], bitmap.getConfig());
        }
        assertThrows(IllegalArgumentException.class,
                () -> Bitmap.createBitmap(0, 1, Bitmap.Config.ALPHA_8));
    }

    @Test
    void pixelCopiesAreRawBytesAndAdvanceTheBuffers() {
        Bitmap bitmap = Bitmap.createBitmap(2, 1, Bitmap.Config.RGB_565);
        ByteBuffer source = ByteBuffer.wrap(new byte[] {9, 1, 2, 3, 4, 9});
        source.position(1);
        bitmap.copyPixelsFromBuffer(source);
        assertEquals(5, source.position());
        ByteBuffer destination = ByteBuffer.allocate(5);
        destination.position(1);
        bitmap.copyPixelsToBuffer(destination);
        assertEquals(5, destination.position());
        assertArrayEquals(new byte[] {0, 1, 2, 3, 4}, destination.array());
        assertThrows(RuntimeException.class,
                () -> bitmap.copyPixelsFromBuffer(ByteBuffer.allocate(3)));
    }

    @Test
    void packedColoursAreStoredAsPremultipliedRgbaBytes() {
        // Opaque orange as it is; red 255, green 64 at alpha 128: 255 * 128 / 255 = 128 and
        // 64 * 128 / 255 = 32.1, rounded to 32.
        Bitmap bitmap = Bitmap.createBitmap(new int[] {0xffff8020, 0x80ff4000}, 2, 1,
                Bitmap.Config.ARGB_8888);
        assertEquals(2, bitmap.getWidth());
        assertEquals(1, bitmap.getHeight());
        ByteBuffer pixels = ByteBuffer.allocate(8);
        bitmap.copyPixelsToBuffer(pixels);
        assertArrayEquals(new byte[] {-1, -128, 32, -1, -128, 32, 0, -128}, pixels.array());
        assertThrows(IllegalArgumentException.class,
                () -> Bitmap.createBitmap(new int[3], 2, 2, Bitmap.Config.ARGB_8888));
        assertThrows(IllegalArgumentException.class,
                () -> Bitmap.createBitmap(new int[4], 2, 2, Bitmap.Config.RGB_565));
    }

    @Test
    void wrappedMemoryMustBeDirectAndHoldEveryRow() {
        ByteBuffer memory = ByteBuffer.allocateDirect(2 * 12);
        Bitmap bitmap = Bitmap.wrapPixels(memory, 2, 2, 12, Bitmap.Config.ARGB_8888);
        assertEquals(12, bitmap.getRowBytes());
        assertThrows(IllegalArgumentException.class,
                () -> Bitmap.wrapPixels(ByteBuffer.allocate(24), 2, 2, 12, Bitmap.Config.ARGB_8888));
        assertThrows(IllegalArgumentException.class,
                () -> Bitmap.wrapPixels(memory, 2, 3, 12, Bitmap.Config.ARGB_8888));
        assertThrows(IllegalArgumentException.class,
                () -> Bitmap.wrapPixels(memory, 4, 2, 12, Bitmap.Config.ARGB_8888));
    }

    @Test
    void recycledBitmapHasNoPixels() {
        Bitmap bitmap = Bitmap.createBitmap(1, 1, Bitmap.Config.ALPHA_8);
        bitmap.recycle();
        assertTrue(bitmap.isRecycled());
        assertEquals(1, bitmap.getWidth());
        assertThrows(IllegalStateException.class,
                () -> bitmap.copyPixelsToBuffer(ByteBuffer.allocate(1)));
    }
}
