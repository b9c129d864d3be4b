package com.veltrano.lumenx.renderer.nativees2;

/**
 * A nine-patch panel: a width x height rectangle in the z = 0 plane, centred on the origin and
 * facing +z, whose border of borderWidth x borderHeight does not stretch when the panel is
 * resized. The texture rectangle runs from (uLeft, vTop) at the panel's top-left corner to
 * (uRight, vBottom) at its bottom-right corner. Draw it with one of the nine-patch shader types
 * ({@link Es2ShaderState#NINEPATCH}, {@link Es2ShaderState#NINEPATCHNOTEXTURE},
 * {@link Es2ShaderState#NINEPATCHPANEL}); a triangle pick reports the coordinate inside the
 * texture rectangle.
 */
public class Es2NinePatchGeometryBuffers extends Es2GeometryBuffers {
    /** Floats {@link #setColorArray} reads: r, g, b, a for each of the 4 x 4 grid vertices. */
    public static final int COLOR_ARRAY_LENGTH = 64;

    /**
     * A nine-patch panel; the arguments as for {@link #setSize}, in object units (the texture
     * rectangle in texture coordinates).
     */
    public Es2NinePatchGeometryBuffers(float borderWidth, float borderHeight, float width,
            float height, float uLeft, float vTop, float uRight, float vBottom) {
        super(initNative(borderWidth, borderHeight, width, height, uLeft, vTop, uRight, vBottom));
    }

    /**
     * Rebuilds the panel for a new size, border and texture rectangle; a width or height that
     * is not positive becomes 128. Colours set earlier stay.
     */
    public void setSize(float borderWidth, float borderHeight, float width, float height,
            float uLeft, float vTop, float uRight, float vBottom) {
        setSizeImpl(handle(), borderWidth, borderHeight, width, height, uLeft, vTop, uRight,
                vBottom);
    }

    /**
     * Per-vertex colours, vertex (row, column) = row * 4 + column with row 0 at the top, 4
     * floats each. Taken only while the panel is live; they reach the screen at the next upload
     * (the next {@link #setSize} while live, or going live again). An array shorter than
     * {@link #COLOR_ARRAY_LENGTH} throws ArrayIndexOutOfBoundsException and changes nothing.
     */
    public void setColorArray(float[] colors) {
        setColorArrayImpl(handle(), colors);
    }

    private static native long initNative(float borderWidth, float borderHeight, float width,
            float height, float uLeft, float vTop, float uRight, float vBottom);

    private static native void setSizeImpl(long handle, float borderWidth, float borderHeight,
            float width, float height, float uLeft, float vTop, float uRight, float vBottom);

    private static native void setColorArrayImpl(long handle, float[] colors);
}
