package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.testing.HeadlessGl;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Nine-patch panels from Java: the managed order of the texture rectangle (uLeft, vTop, uRight,
 * vBottom) seen through a triangle pick, also after setSize; colour arrays that are too short or
 * missing; and a frame drawn through a shader-state bin with the untextured nine-patch shader,
 * read back pixel by pixel.
 */
class Es2NinePatchGeometryBuffersTest {
    private static Es2RenderManager sRenderManager;

    @BeforeAll
    static void context() {
        sRenderManager = HeadlessGl.startRenderManager(64, 64);
    }

    @AfterAll
    static void release() {
        HeadlessGl.destroy();
    }

    /** A camera at (0, 0, 5) looking down -z, 90 degrees, one pick region, on a 64x64 target. */
    private static Es2Camera camera(Es2ActivityNativeRenderTarget target) {
        target.setSize(64, 64);
        return HeadlessGl.cameraOnAxis(target, sRenderManager, 5, (float) (Math.PI / 2), 1, 1);
    }

    @Test
    void aPickReportsTheCoordinateInsideTheTextureRectangle() {
        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        Es2Camera camera = camera(target);
        // 100 x 200, border 10 x 20; texture rectangle u 0.25 .. 0.75, v 0.5 .. 1.
        Es2NinePatchGeometryBuffers panel =
                new Es2NinePatchGeometryBuffers(10, 20, 100, 200, 0.25f, 0.5f, 0.75f, 1);
        assertTrue(panel.hasVertexColor());
        Es2Shape3D shape = new Es2Shape3D();
        shape.setGeometryBuffers(panel.getNativeHandle());
        shape.computeTransform();

        // Eye space: the panel lies 5 units down -z. At (-20, 50) the first triangle met joins
        // two rows of cells; u = 0.25 + 0.5 * 30 / 100, v = 0.5 + 0.5 * 50 / 200.
        float[] uvt = new float[3];
        float[] point = new float[3];
        assertTrue(shape.hitTestTriangle(camera.getNativeHandle(), new float[] {-20, 50, 0, 1},
                new float[] {0, 0, -1}, uvt, point));
        assertArrayEquals(new float[] {0.4f, 0.625f, 5}, uvt, 1e-5f);
        assertArrayEquals(new float[] {-20, 50, 0}, point, 1e-4f);
        assertFalse(shape.hitTestTriangle(camera.getNativeHandle(), new float[] {60, 0, 0, 1},
                new float[] {0, 0, -1}, uvt, point));

        // Wider, with the whole texture: (60, 0) is on the panel now.
        panel.setSize(10, 20, 150, 200, 0, 0, 1, 1);
        assertTrue(shape.hitTestTriangle(camera.getNativeHandle(), new float[] {60, 0, 0, 1},
                new float[] {0, 0, -1}, uvt, point));
        assertArrayEquals(new float[] {0.9f, 0.5f, 5}, uvt, 1e-5f);

        shape.destroy();
        panel.destroy();
        assertEquals(0, panel.getNativeHandle());
        camera.destroy();
    }

    @Test
    void aColourArrayShorterThan64FloatsOrMissingIsRefused() {
        Es2NinePatchGeometryBuffers panel =
                new Es2NinePatchGeometryBuffers(1, 1, 4, 4, 0, 0, 1, 1);
        panel.setLive(true);
        float[] shortArray = new float[Es2NinePatchGeometryBuffers.COLOR_ARRAY_LENGTH - 1];
        assertThrows(IllegalArgumentException.class, () -> panel.setColorArray(shortArray));
        assertThrows(NullPointerException.class, () -> panel.setColorArray(null));
        panel.setColorArray(new float[Es2NinePatchGeometryBuffers.COLOR_ARRAY_LENGTH]);
        assertEquals(0, HeadlessGl.getError());
        panel.setLive(false);
        panel.destroy();
    }

    @Test
    void aPanelDrawnThroughABinShowsItsVertexColours() throws IOException {
        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        target.setBackgroundColor(0, 1, 0, 1);
        Es2Camera camera = camera(target);
        Path cache = Files.createTempFile("lumenx-ninepatch", ".bin");
        Files.delete(cache);
        Es2ShaderState shader = new Es2ShaderState(cache.toString());
        shader.setShaderProgram(Es2ShaderState.NINEPATCHNOTEXTURE);
        shader.setLive(true, sRenderManager);

        // 8 x 8 with a 2 x 2 border, 5 units away: 6.4 pixels a unit, the columns at pixel
        // x = 6.4, 19.2, 44.8, 57.6 and the rows likewise.
        Es2NinePatchGeometryBuffers panel =
                new Es2NinePatchGeometryBuffers(2, 2, 8, 8, 0, 0, 1, 1);
        panel.setLive(true);
        // The four vertices around the centre cell red, the twelve outer ones blue.
        float[] colors = new float[64];
        for (int vertex = 0; vertex < 16; vertex++) {
            int row = vertex / 4, column = vertex % 4;
            boolean inner = row >= 1 && row <= 2 && column >= 1 && column <= 2;
            colors[4 * vertex] = inner ? 1 : 0;
            colors[4 * vertex + 2] = inner ? 0 : 1;
            colors[4 * vertex + 3] = 1;
        }
        panel.setColorArray(colors);
        // The colours reach the vertex buffer with the next upload.
        panel.setSize(2, 2, 8, 8, 0, 0, 1, 1);

        Es2Shape3D shape = new Es2Shape3D();
        shape.setGeometryBuffers(panel.getNativeHandle());
        shape.setState(shader, 6, 0);
        shape.setLive(true, sRenderManager);
        shape.computeTransform();
        Es2RenderBin bin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0);
        bin.add(shape);

        camera.preDraw();
        camera.setActiveCameraPass(0);
        bin.draw(0, camera.getNativeHandle());
        camera.postDraw();
        assertEquals(1, bin.getRenderedShapeCount());
        assertEquals(0, HeadlessGl.getError());

        // Untextured nine-patch: vertex colour times Material, white without a material.
        // The centre cell has only red corners.
        assertEquals(0xffff0000, HeadlessGl.pixel(32, 32));
        // Pixel (8, 32) lies in the left border cell at x = (8.5 - 32) / 6.4 = -3.672, a share
        // s = (x + 4) / 2 = 0.164 of the way from its blue outer edge to its red inner one.
        double s = ((8.5 - 32) / 6.4 + 4) / 2;
        int pixel = HeadlessGl.pixel(8, 32);
        assertEquals(255 * s, (pixel >> 16) & 0xff, 2.5);
        assertEquals(0, (pixel >> 8) & 0xff, 1);
        assertEquals(255 * (1 - s), pixel & 0xff, 2.5);
        // Outside the panel the background stays.
        assertEquals(0xff00ff00, HeadlessGl.pixel(3, 3));

        bin.destroy();
        shape.destroy();
        panel.setLive(false);
        panel.destroy();
        shader.setLive(false, sRenderManager);
        shader.destroy();
        camera.destroy();
        Files.deleteIfExists(cache);
    }
}
