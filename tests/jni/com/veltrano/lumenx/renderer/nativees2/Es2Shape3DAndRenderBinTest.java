package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.testing.HeadlessGl;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Shapes and render bins driven from Java as the managed framework drives them, on a headless
 * GL context: per-pass states through handles, frustum masks against a camera with pick regions,
 * the counts of the three bins, picking and projection without a camera's render target, and a
 * frame whose clear colour reaches the surface.
 */
class Es2Shape3DAndRenderBinTest {
    private static Es2RenderManager sRenderManager;

    @BeforeAll
    static void context() {
        sRenderManager = HeadlessGl.startRenderManager(64, 64);
    }

    @AfterAll
    static void release() {
        HeadlessGl.destroy();
    }

    /** A camera at (0, 0, 5) looking down -z, one pick region, on a 64x64 window target. */
    private static Es2Camera camera(Es2ActivityNativeRenderTarget target) {
        target.setSize(64, 64);
        return HeadlessGl.cameraOnAxis(target, sRenderManager, 5, (float) (Math.PI / 2), 1, 1);
    }

    private static Es2Shape3D shape(Es2State... statesOfPass0) {
        Es2Shape3D shape = new Es2Shape3D();
        long[] handles = new long[statesOfPass0.length];
        for (int i = 0; i < handles.length; i++) handles[i] = statesOfPass0[i].getNativeHandle();
        shape.setStates(handles, handles.length, 0);
        shape.setLive(true, sRenderManager);
        shape.computeTransform();
        return shape;
    }

    @Test
    void binsCountWhatTheyDrawAgainstTheCamerasPickRegions() {
        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        Es2Camera camera = camera(target);
        Es2RenderState renderState = new Es2RenderState();
        renderState.setLive(true, sRenderManager);
        Es2Shape3D a = shape(renderState), b = shape(renderState);

        assertEquals(1, a.getFrustumState(camera.getNativeHandle()));
        assertEquals(1, a.getRegionMask());

        Es2RenderBin shaderBin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0);
        Es2RenderBin transparency = new Es2RenderBin(Es2RenderBin.PARALLAX_TRANSPARENCY, 0);
        Es2RenderBin pickOnly = new Es2RenderBin(Es2RenderBin.PICK_ONLY, 0);
        for (Es2RenderBin bin : new Es2RenderBin[] {shaderBin, transparency, pickOnly}) {
            bin.add(a);
            bin.add(b);
            bin.add(b);
            bin.remove(b);
            camera.preDraw();
            camera.setActiveCameraPass(0);
            bin.draw(0, camera.getNativeHandle());
            camera.postDraw();
            assertEquals(2, bin.getTotalShapeCount());
        }
        assertEquals(2, shaderBin.getRenderedShapeCount());
        assertEquals(2, transparency.getRenderedShapeCount());
        assertEquals(0, pickOnly.getRenderedShapeCount());
        assertEquals(0, HeadlessGl.getError());

        b.setVisibility(false);
        shaderBin.draw(0, camera.getNativeHandle());
        assertEquals(1, shaderBin.getRenderedShapeCount());
        shaderBin.clear();
        assertEquals(0, shaderBin.getTotalShapeCount());

        assertEquals(0, new Es2RenderBin(3, 0).getNativeHandle());
        for (Es2RenderBin bin : new Es2RenderBin[] {shaderBin, transparency, pickOnly}) {
            bin.destroy();
        }
        renderState.setLive(false, sRenderManager);
        a.destroy();
        b.destroy();
        renderState.destroy();
        camera.destroy();
    }

    @Test
    void preDrawClearsToTheBackgroundColour() {
        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        target.setBackgroundColor(0, 1, 0, 1);
        Es2Camera camera = camera(target);
        camera.preDraw();
        camera.postDraw();
        assertEquals(0xff00ff00, HeadlessGl.pixel(10, 10));
        camera.destroy();
    }

    @Test
    void shapeQueriesWithoutGeometryOrTarget() {
        Es2Shape3D s = shape();
        Es2Camera bare = new Es2Camera();
        float[] result = {7, 7, 7};
        assertFalse(s.project(bare.getNativeHandle(), new float[] {0, 0, 0}, result));
        assertArrayEquals(new float[] {7, 7, 7}, result, 0f);
        float[] r1 = {1, 2, 3}, r2 = {4, 5, 6};
        assertFalse(s.hitTestTriangle(bare.getNativeHandle(), new float[] {0, 0, 0, 1},
                new float[] {0, 0, -1}, r1, r2));
        assertArrayEquals(new float[] {1, 2, 3}, r1, 0f);
        assertFalse(s.hitTest(bare.getNativeHandle(), new float[] {0, 0, 0, 1},
                new float[] {0, 0, -1}));
        // A camera without pick regions leaves the mask of a new shape at 0.
        assertEquals(0, s.getFrustumState(bare.getNativeHandle()));
        s.setGeometryBuffers(0);
        s.setWorldTransformMatrix(new float[] {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1});
        s.setState(null, 9, 0);
        s.draw(1, bare.getNativeHandle());  // no states for pass 1: logged, nothing drawn
        bare.destroy();
        s.destroy();
    }
}
