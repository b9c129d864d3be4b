package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import java.lang.ref.WeakReference;

/** Small values and checks shared by the scene-graph tests. */
final class Transforms {
    private Transforms() {}

    static final float[] IDENTITY3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    static final float[] ZERO3 = {0, 0, 0};
    static final float[] ONE3 = {1, 1, 1};
    /** 90 degrees about +Y for column vectors, column-major: x goes to -z. */
    static final float[] ROT_Y_90 = {0, 0, -1, 0, 1, 0, 1, 0, 0};

    static float[] vec(float x, float y, float z) {
        return new float[] {x, y, z};
    }

    /** Column-major 4x4 of rotation r (columns scaled by s) and translation t. */
    static float[] matrix(float[] r, float[] t, float[] s) {
        float[] m = new float[16];
        for (int c = 0; c < 3; c++) {
            for (int row = 0; row < 3; row++) {
                m[4 * c + row] = r[3 * c + row] * s[c];
            }
        }
        m[12] = t[0];
        m[13] = t[1];
        m[14] = t[2];
        m[15] = 1;
        return m;
    }

    static float[] worldMatrixOf(Es2Node node) {
        float[] m = new float[16];
        node.getWorldTransform(m);
        return m;
    }

    static void assertWorld(float[] expected, Es2Node node) {
        assertArrayEquals(expected, worldMatrixOf(node), 1e-6f);
    }

    /** True when the only strong reference to the object was dropped and the GC took it. */
    static boolean collected(WeakReference<?> ref) throws InterruptedException {
        for (int i = 0; i < 50 && ref.get() != null; i++) {
            System.gc();
            Thread.sleep(10);
        }
        return ref.get() == null;
    }
}
