package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.testing.HeadlessGl;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * Custom uniforms set from Java reach the pixels of a real draw: a quad covering the surface
 * with a custom program whose colour is made of a vec4, a mat2 and an int uniform. Covers the
 * three natives' argument order and types, changed values, a cleared uniform keeping its last
 * value, and bad input refused without disturbing what is sent: counts past the array and
 * null arrays with an exception, a null name with a log line.
 */
class Es2ShaderStateUniformsTest {
    private static final String VERTEX =
            "attribute vec4 a_Position;\n"
                    + "void main() { gl_Position = vec4(a_Position.xy, 0.0, 1.0); }\n";
    // rg through the matrix, b as given, the colour times the int switch; opaque.
    private static final String FRAGMENT =
            "precision mediump float;\n"
                    + "uniform vec4 u_Color;\n"
                    + "uniform mat2 u_Swizzle;\n"
                    + "uniform int u_On;\n"
                    + "void main() {\n"
                    + "  gl_FragColor = vec4(vec3(u_Swizzle * u_Color.rg, u_Color.b) * float(u_On), 1.0);\n"
                    + "}\n";

    private static Es2RenderManager sRenderManager;

    private Es2ActivityNativeRenderTarget mTarget;
    private Es2Camera mCamera;
    private Es2InterleavedGeometryBuffers mQuad;
    private Es2ShaderState mShader;
    private Es2Shape3D mShape;

    @BeforeAll
    static void context() {
        sRenderManager = HeadlessGl.startRenderManager(64, 64);
    }

    @AfterAll
    static void release() {
        HeadlessGl.destroy();
    }

    @BeforeEach
    void scene() {
        mTarget = new Es2ActivityNativeRenderTarget();
        mCamera = new Es2Camera();
        mCamera.setFrustum(1, 100, (float) (Math.PI / 2));
        mCamera.setRenderTarget(mTarget);
        mTarget.setSize(64, 64);
        mCamera.computeTransform();
        mCamera.setLive(true, sRenderManager);

        // 2 x 2 in clip space: the whole surface.
        mQuad = new Es2InterleavedGeometryBuffers();
        mQuad.createQuad(2, 2, 0, 0, 1, 1, -1, -1, -1, -1);
        mQuad.setLive(true);
        mShader = new Es2ShaderState(VERTEX, FRAGMENT, 0, System.getProperty("java.io.tmpdir")
                + "/lumenx-uniforms-" + ProcessHandle.current().pid() + ".bin");
        mShader.setLive(true, sRenderManager);
        mShape = new Es2Shape3D();
        mShape.setGeometryBuffers(mQuad.getNativeHandle());
        mShape.setState(mShader, 6, 0);
        mShape.setLive(true, sRenderManager);
        mShape.computeTransform();
    }

    @AfterEach
    void destroyScene() {
        mShape.destroy();
        mShader.setLive(false, sRenderManager);
        mShader.destroy();
        mQuad.setLive(false);
        mQuad.destroy();
        mCamera.destroy();
        new java.io.File(System.getProperty("java.io.tmpdir")
                + "/lumenx-uniforms-" + ProcessHandle.current().pid() + ".bin").delete();
    }

    /** Draws one frame and returns the centre pixel as 0xAARRGGBB. */
    private int frame() {
        mCamera.preDraw();
        mCamera.setActiveCameraPass(0);
        mShape.draw(0, mCamera.getNativeHandle());
        mCamera.postDraw();
        assertEquals(0, HeadlessGl.getError());
        return HeadlessGl.pixel(32, 32);
    }

    // 0.25, 0.5 and 0.75 of 255, rounded as GL converts to 8 bits.
    private static final int RED = 64;
    private static final int GREEN = 128;
    private static final int BLUE = 191;

    private static int argb(int r, int g, int b) {
        return 0xff000000 | (r << 16) | (g << 8) | b;
    }

    @Test
    void valuesOfEveryNativeReachThePixels() {
        // Trailing elements past the count are not read.
        mShader.setUniformf("u_Color", 4, new float[] {0.25f, 0.5f, 0.75f, 1, 99}, false);
        mShader.setUniformf("u_Swizzle", 4, new float[] {1, 0, 0, 1}, true);
        mShader.setUniformi("u_On", 1, new int[] {1, 5});
        assertEquals(argb(RED, GREEN, BLUE), frame());

        // Column-major: the first column (0, 1) takes r to g.
        mShader.setUniformf("u_Swizzle", 4, new float[] {0, 1, 1, 0}, true);
        assertEquals(argb(GREEN, RED, BLUE), frame());

        mShader.setUniformi("u_On", 1, new int[] {0});
        assertEquals(argb(0, 0, 0), frame());
    }

    @Test
    void clearedUniformKeepsItsLastValue() {
        mShader.setUniformf("u_Color", 4, new float[] {0.25f, 0.5f, 0.75f, 1}, false);
        mShader.setUniformf("u_Swizzle", 4, new float[] {1, 0, 0, 1}, true);
        mShader.setUniformi("u_On", 1, new int[] {1});
        assertEquals(argb(RED, GREEN, BLUE), frame());

        mShader.clearUniform("u_Color");
        mShader.clearUniform("u_NeverSet");
        assertEquals(argb(RED, GREEN, BLUE), frame());
    }

    @Test
    void badInputIsRefusedAndChangesNothing() {
        mShader.setUniformf("u_Color", 4, new float[] {0.25f, 0.5f, 0.75f, 1}, false);
        mShader.setUniformf("u_Swizzle", 4, new float[] {1, 0, 0, 1}, true);
        mShader.setUniformi("u_On", 1, new int[] {1});

        assertThrows(IllegalArgumentException.class,
                () -> mShader.setUniformf("u_Color", 5, new float[] {1, 1, 1, 1}, false));
        assertThrows(NullPointerException.class, () -> mShader.setUniformf("u_Color", 1, null, false));
        assertThrows(IllegalArgumentException.class,
                () -> mShader.setUniformi("u_On", 2, new int[] {0}));
        assertThrows(NullPointerException.class, () -> mShader.setUniformi("u_On", 1, null));
        mShader.setUniformf(null, 4, new float[] {1, 1, 1, 1}, false);
        mShader.setUniformi(null, 1, new int[] {0});
        mShader.clearUniform(null);
        assertEquals(argb(RED, GREEN, BLUE), frame());
    }
}
