package com.veltrano.lumenx.renderer.nativees2;

import java.nio.FloatBuffer;
import java.nio.IntBuffer;

/**
 * A mesh of interleaved vertices, 12 floats each unless a mesh loader says otherwise: position
 * x, y, z, normal x, y, z, colour r, g, b, a (0..1), texture coordinate u, v. The buffers are
 * direct and used in place, not copied: keep them alive and unchanged while the geometry exists
 * (they are read again whenever it goes live). A buffer that is not direct reads as empty.
 */
public class Es2InterleavedGeometryBuffers extends Es2GeometryBuffers {
    public static final int TRIANGLES = 0;
    public static final int TRIANGLE_STRIP = 1;
    public static final int LINES = 2;
    public static final int LINE_STRIP = 3;
    public static final int POINTS = 4;

    /** A geometry without vertices. */
    public Es2InterleavedGeometryBuffers() {
        super(initNative());
    }

    /** Draws every whole vertex of the buffer (capacity / 12) without indices. */
    public void setInterleavedBuffer(int mode, FloatBuffer vertices) {
        setInterleavedBufferImpl(handle(), mode, vertices);
    }

    /** One strip per index buffer, drawn in order; the indices are 32-bit. */
    public void setInterleavedIndexedBuffer(int mode, FloatBuffer vertices, IntBuffer[] strips) {
        setInterleavedIndexedBufferImpl(handle(), mode, vertices, strips);
    }

    /**
     * The vertices, indices and layout of a mesh loader. The geometry keeps what it needs of a
     * loaded model's mesh: it draws, picks and goes live again after the loader is destroyed.
     *
     * @param loaderHandle a mesh loader's handle from {@code PodLoader.getMeshLoader}; 0, or one
     *     whose loader was destroyed, throws IllegalStateException
     */
    public void setInterleavedBuffer(long loaderHandle) {
        setInterleavedBuffer2Impl(handle(), lentHandleArgument(loaderHandle, "loaderHandle"));
    }

    /**
     * A width x height quad centred on the origin, facing +z. The colours are packed ARGB,
     * counter-clockwise from the bottom-left corner.
     */
    public void createQuad(float width, float height, float uLeft, float vTop, float uRight,
            float vBottom, int colorBottomLeft, int colorBottomRight, int colorTopRight,
            int colorTopLeft) {
        createQuadImpl(handle(), width, height, uLeft, vTop, uRight, vBottom,
                colorBottomLeft, colorBottomRight, colorTopRight, colorTopLeft);
    }

    /** Centre x, y, z and radius of the bounding sphere of the positions, in object space. */
    public float[] getBoundingSphere() {
        return new float[] {
            getBoundingSpherePosXImpl(handle()),
            getBoundingSpherePosYImpl(handle()),
            getBoundingSpherePosZImpl(handle()),
            getBoundingSphereRadiusImpl(handle())
        };
    }

    private static native long initNative();

    private static native void setInterleavedBufferImpl(long handle, int mode, FloatBuffer vertices);

    private static native void setInterleavedIndexedBufferImpl(
            long handle, int mode, FloatBuffer vertices, IntBuffer[] strips);

    private static native void setInterleavedBuffer2Impl(long handle, long loader);

    private static native void createQuadImpl(long handle, float width, float height, float uLeft,
            float vTop, float uRight, float vBottom, int color0, int color1, int color2,
            int color3);

    private static native float getBoundingSpherePosXImpl(long handle);

    private static native float getBoundingSpherePosYImpl(long handle);

    private static native float getBoundingSpherePosZImpl(long handle);

    private static native float getBoundingSphereRadiusImpl(long handle);
}
