package android.graphics;

import java.nio.Buffer;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * Host stand-in for the platform bitmap, for desktop JVMs that lack it: a width, a height, a
 * pixel config, a row stride and the pixels in a direct buffer that native code can lock.
 * It offers the part of the platform class the renderer and its tests use, with the platform's
 * names; {@link #wrapPixels} and {@link #getLockCount} exist only here.
 *
 * <p>The fields are read and the lock count written by the native bitmap layer
 * (src/platform/AndroidBitmap.cpp); their names are part of that contract.
 */
public final class Bitmap {
    /** Pixel layouts, with the byte size and the platform's native format number of each. */
    public enum Config {
        ALPHA_8(1, 8),
        RGB_565(2, 4),
        ARGB_4444(2, 7),
        /** Bytes R, G, B, A in memory, whatever the name says. */
        ARGB_8888(4, 1),
        RGBA_F16(8, 9);

        final int bytesPerPixel;
        final int nativeFormat;

        Config(int bytesPerPixel, int nativeFormat) {
            this.bytesPerPixel = bytesPerPixel;
            this.nativeFormat = nativeFormat;
        }
    }

    private final int mWidth;
    private final int mHeight;
    private final int mRowBytes;
    private final Config mConfig;
    private final int mNativeFormat;
    /** Direct, native byte order; null once recycled. */
    private ByteBuffer mPixels;
    private int mLockCount;

    private Bitmap(ByteBuffer pixels, int width, int height, int rowBytes, Config config) {
        mWidth = width;
        mHeight = height;
        mRowBytes = rowBytes;
        mConfig = config;
        mNativeFormat = config.nativeFormat;
        mPixels = pixels;
    }

    /** A bitmap with tightly packed rows, every pixel 0. */
    public static Bitmap createBitmap(int width, int height, Config config) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException("width and height must be > 0");
        }
        int rowBytes = Math.multiplyExact(width, config.bytesPerPixel);
        ByteBuffer pixels = ByteBuffer.allocateDirect(Math.multiplyExact(rowBytes, height))
                .order(ByteOrder.nativeOrder());
        return new Bitmap(pixels, width, height, rowBytes, config);
    }

    /**
     * A bitmap of packed colours (0xAARRGGBB, row by row from the top left), as the platform
     * makes it: stored premultiplied, each colour channel c as round(c * alpha / 255). The
     * stand-in makes ARGB_8888 bitmaps alone.
     *
     * @throws IllegalArgumentException for a size below 1, fewer colours than pixels, or
     *     another config
     */
    public static Bitmap createBitmap(int[] colors, int width, int height, Config config) {
        if (config != Config.ARGB_8888) {
            throw new IllegalArgumentException("the stand-in makes ARGB_8888 bitmaps from colours");
        }
        Bitmap bitmap = createBitmap(width, height, config);
        if (colors.length < width * height) {
            throw new IllegalArgumentException("fewer colours than pixels");
        }
        ByteBuffer pixels = bitmap.pixels();
        for (int i = 0; i < width * height; i++) {
            int alpha = colors[i] >>> 24;
            for (int shift = 16; shift >= 0; shift -= 8) {
                pixels.put((byte) ((((colors[i] >> shift) & 0xff) * alpha + 127) / 255));
            }
            pixels.put((byte) alpha);
        }
        return bitmap;
    }

    /**
     * Host only: a bitmap over memory someone else owns (shared image memory, for example),
     * with rows {@code rowBytes} apart. The buffer must be direct and hold height rows.
     */
    public static Bitmap wrapPixels(ByteBuffer pixels, int width, int height, int rowBytes,
            Config config) {
        if (!pixels.isDirect()) throw new IllegalArgumentException("pixels must be direct");
        if (width <= 0 || height <= 0 || rowBytes < width * config.bytesPerPixel
                || (long) rowBytes * height > pixels.capacity()) {
            throw new IllegalArgumentException("buffer too small for the bitmap");
        }
        return new Bitmap(pixels.duplicate().order(ByteOrder.nativeOrder()), width, height,
                rowBytes, config);
    }

    public int getWidth() {
        return mWidth;
    }

    public int getHeight() {
        return mHeight;
    }

    public Config getConfig() {
        return mConfig;
    }

    public int getRowBytes() {
        return mRowBytes;
    }

    public int getByteCount() {
        return mRowBytes * mHeight;
    }

    /** Releases the pixels; the native layer refuses to lock a recycled bitmap. */
    public void recycle() {
        mPixels = null;
    }

    public boolean isRecycled() {
        return mPixels == null;
    }

    /** Copies getByteCount() bytes from the buffer's position, which moves past them. */
    public void copyPixelsFromBuffer(Buffer src) {
        ByteBuffer source = bytes(src);
        ByteBuffer pixels = pixels();
        int count = pixels.remaining();
        if (source.remaining() < count) {
            throw new RuntimeException("Buffer not large enough for pixels");
        }
        ByteBuffer chunk = source.slice();
        chunk.limit(count);
        pixels.put(chunk);
        source.position(source.position() + count);
    }

    /** Copies getByteCount() bytes to the buffer's position, which moves past them. */
    public void copyPixelsToBuffer(Buffer dst) {
        ByteBuffer destination = bytes(dst);
        ByteBuffer pixels = pixels();
        if (destination.remaining() < pixels.remaining()) {
            throw new RuntimeException("Buffer not large enough for pixels");
        }
        destination.put(pixels);
    }

    /** Host only: how many native locks are held, so tests can see every lock released. */
    public int getLockCount() {
        return mLockCount;
    }

    private ByteBuffer pixels() {
        if (mPixels == null) throw new IllegalStateException("Can't access a recycled bitmap");
        ByteBuffer view = mPixels.duplicate();
        view.clear();
        view.limit(getByteCount());
        return view;
    }

    private static ByteBuffer bytes(Buffer buffer) {
        if (!(buffer instanceof ByteBuffer)) {
            throw new IllegalArgumentException("the host bitmap copies through ByteBuffers only");
        }
        return (ByteBuffer) buffer;
    }
}
