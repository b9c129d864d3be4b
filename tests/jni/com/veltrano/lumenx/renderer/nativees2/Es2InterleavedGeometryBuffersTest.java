package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.testing.HeadlessGl;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.FloatBuffer;
import java.nio.IntBuffer;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Interleaved geometry from Java: direct buffers with capacities that are not whole vertices,
 * index strips, heap buffers that read as empty, the generated quad's bound and vertex colours,
 * the live switch on a real context, and a triangle pick through a shape and a camera.
 */
class Es2InterleavedGeometryBuffersTest {
    @BeforeAll
    static void context() {
        HeadlessGl.startRenderManager(64, 64);
    }

    @AfterAll
    static void release() {
        HeadlessGl.destroy();
    }

    private static FloatBuffer directFloats(float... values) {
        FloatBuffer buffer = ByteBuffer.allocateDirect(values.length * 4)
                .order(ByteOrder.nativeOrder()).asFloatBuffer();
        buffer.put(values).rewind();
        return buffer;
    }

    private static IntBuffer directInts(int... values) {
        IntBuffer buffer = ByteBuffer.allocateDirect(values.length * 4)
                .order(ByteOrder.nativeOrder()).asIntBuffer();
        buffer.put(values).rewind();
        return buffer;
    }

    @Test
    void boundCoversTheWholeVerticesOfTheBuffer() {
        // Two 12-float vertices at x = 0 and x = 4, then six floats that are no whole vertex.
        float[] values = new float[30];
        values[12] = 4;
        for (int i = 24; i < 30; i++) values[i] = 100;
        Es2InterleavedGeometryBuffers g = new Es2InterleavedGeometryBuffers();
        assertTrue(g.hasVertexColor());
        FloatBuffer vertices = directFloats(values);
        g.setInterleavedBuffer(Es2InterleavedGeometryBuffers.TRIANGLES, vertices);
        assertArrayEquals(new float[] {2, 0, 0, 2}, g.getBoundingSphere(), 1e-6f);

        g.setLive(true);
        IntBuffer strip0 = directInts(0, 1, 0);
        IntBuffer strip1 = directInts(1, 0, 1);
        g.setInterleavedIndexedBuffer(Es2InterleavedGeometryBuffers.TRIANGLE_STRIP, vertices,
                new IntBuffer[] {strip0, strip1});
        assertArrayEquals(new float[] {2, 0, 0, 2}, g.getBoundingSphere(), 1e-6f);
        assertEquals(0, HeadlessGl.getError());

        // A heap buffer has no address for the native side: no vertices, an unbounded sphere.
        g.setInterleavedBuffer(Es2InterleavedGeometryBuffers.TRIANGLES, FloatBuffer.wrap(values));
        assertEquals(Float.POSITIVE_INFINITY, g.getBoundingSphere()[3]);
        g.setLive(false);
        g.destroy();
        assertEquals(0, g.getNativeHandle());
    }

    @Test
    void quadBoundAndColours() {
        Es2InterleavedGeometryBuffers g = new Es2InterleavedGeometryBuffers();
        g.createQuad(2, 1, 0, 0, 1, 1, 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff);
        assertArrayEquals(new float[] {0, 0, 0, (float) Math.sqrt(5) / 2}, g.getBoundingSphere(),
                1e-6f);
        assertTrue(g.hasVertexColor());
        g.destroy();
    }

    @Test
    void aRayThroughTheCameraPicksTheQuad() {
        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        Es2Camera camera = new Es2Camera();
        camera.setFrustum(1, 100, (float) (Math.PI / 2));
        camera.setRenderTarget(target);
        target.setSize(64, 64);
        camera.setLocalTransform(
                new float[] {1, 0, 0, 0, 1, 0, 0, 0, 1}, new float[] {0, 0, 5}, new float[] {1, 1, 1});
        camera.computeTransform();

        Es2InterleavedGeometryBuffers quad = new Es2InterleavedGeometryBuffers();
        quad.createQuad(2, 2, 0, 0, 1, 1, -1, -1, -1, -1);
        Es2Shape3D shape = new Es2Shape3D();
        shape.setGeometryBuffers(quad.getNativeHandle());
        shape.computeTransform();

        // In eye space the camera sits at the origin; the quad lies 5 units down its -z axis.
        float[] uvt = new float[3];
        float[] point = new float[3];
        assertTrue(shape.hitTestTriangle(camera.getNativeHandle(), new float[] {0.5f, 0.5f, 0, 1},
                new float[] {0, 0, -1}, uvt, point));
        assertArrayEquals(new float[] {0.75f, 0.25f, 5}, uvt, 1e-5f);
        assertArrayEquals(new float[] {0.5f, 0.5f, 0}, point, 1e-5f);
        assertFalse(shape.hitTestTriangle(camera.getNativeHandle(), new float[] {1.5f, 0.5f, 0, 1},
                new float[] {0, 0, -1}, uvt, point));

        shape.destroy();
        quad.destroy();
        camera.destroy();
    }
}
