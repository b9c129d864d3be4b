package com.veltrano.lumenx.vecmath;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import org.junit.jupiter.api.Test;

/**
 * The three natives of Matrix3f called from Java: argument order, column-major layout and the
 * copy-back of the result array.
 */
class Matrix3fTest {
    // Column-major: columns (1 2 3), (4 5 6), (7 8 10).
    private static final float[] A = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    // A quarter turn about z: x to y, y to -x.
    private static final float[] QUARTER = {0, 1, 0, -1, 0, 0, 0, 0, 1};

    @Test
    void multiplyM3M3AppliesTheRightMatrixFirst() {
        float[] result = new float[9];
        Matrix3f.multiplyM3M3(result, A, QUARTER);
        // A * QUARTER: columns are A * (0 1 0) = column 1, A * (-1 0 0) = -column 0, column 2.
        assertArrayEquals(new float[] {4, 5, 6, -1, -2, -3, 7, 8, 10}, result, 0f);

        Matrix3f.multiplyM3M3(result, QUARTER, A);
        // QUARTER * A turns each column of A: (x y z) -> (-y x z).
        assertArrayEquals(new float[] {-2, 1, 3, -5, 4, 6, -8, 7, 10}, result, 0f);
    }

    @Test
    void multiplyM3V3MapsTheVectorThroughTheColumns() {
        float[] result = new float[3];
        Matrix3f.multiplyM3V3(result, A, new float[] {1, 2, 3});
        assertArrayEquals(new float[] {30, 36, 45}, result, 0f);
    }

    @Test
    void invertM3UndoesTheMatrix() {
        float[] inverse = new float[9];
        Matrix3f.invertM3(inverse, new float[] {2, 0, 0, 0, 4, 0, 0, 0, 8});
        assertArrayEquals(new float[] {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f}, inverse, 0f);

        Matrix3f.invertM3(inverse, A);
        float[] product = new float[9];
        Matrix3f.multiplyM3M3(product, A, inverse);
        assertArrayEquals(new float[] {1, 0, 0, 0, 1, 0, 0, 0, 1}, product, 1e-5f);
    }
}
