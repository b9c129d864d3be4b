package com.veltrano.lumenx.host;

import android.graphics.Bitmap;
import java.awt.image.BufferedImage;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/** Frames read back from a framebuffer target, as images a host program can write to a file. */
public final class FrameImage {
    private FrameImage() {}

    /**
     * The frame read back from the framebuffer (RGBA, bottom row first, as GL reads it) as an
     * opaque image with the top row first, each n x n block of pixels averaged into one.
     *
     * @param n 1 for the frame as it is, more to average a frame drawn n times larger
     */
    public static BufferedImage of(Bitmap bitmap, int n) {
        int sw = bitmap.getWidth();
        int w = sw / n;
        int h = bitmap.getHeight() / n;
        ByteBuffer pixels =
                ByteBuffer.allocate(bitmap.getByteCount()).order(ByteOrder.nativeOrder());
        bitmap.copyPixelsToBuffer(pixels);
        byte[] rgba = pixels.array();
        int[] row = new int[w];
        int cells = n * n;
        BufferedImage image = new BufferedImage(w, h, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                int r = 0, g = 0, b = 0;
                for (int dy = 0; dy < n; dy++) {
                    int source = ((h - 1 - y) * n + dy) * sw * 4 + x * n * 4;
                    for (int dx = 0; dx < n; dx++) {
                        int i = source + 4 * dx;
                        r += rgba[i] & 0xff;
                        g += rgba[i + 1] & 0xff;
                        b += rgba[i + 2] & 0xff;
                    }
                }
                row[x] = ((r + cells / 2) / cells << 16) | ((g + cells / 2) / cells << 8)
                        | ((b + cells / 2) / cells);
            }
            image.setRGB(0, y, w, 1, row, 0, w);
        }
        return image;
    }
}
