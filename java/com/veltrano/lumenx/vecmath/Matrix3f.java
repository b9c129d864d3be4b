package com.veltrano.lumenx.vecmath;

/**
 * 3x3 float matrix helpers computed natively. Matrices are 9-element column-major arrays
 * (element 3 * column + row), vectors 3-element arrays; the result array is written in place.
 */
public class Matrix3f {
    static {
        System.loadLibrary("native_renderer");
    }

    /** result = left * right (right applied first). */
    public static native void multiplyM3M3(float[] result, float[] left, float[] right);

    /** result = matrix * vector. */
    public static native void multiplyM3V3(float[] result, float[] matrix, float[] vector);

    /** result = inverse of source; a singular source gives non-finite elements. */
    public static native void invertM3(float[] result, float[] source);
}
