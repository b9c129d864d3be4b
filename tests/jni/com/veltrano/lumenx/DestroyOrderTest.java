package com.veltrano.lumenx;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.renderer.nativees2.Es2Camera;
import com.veltrano.lumenx.renderer.nativees2.Es2InterleavedGeometryBuffers;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.renderer.nativees2.Es2ShaderState;
import com.veltrano.lumenx.renderer.nativees2.Es2Shape3D;
import com.veltrano.lumenx.testing.HeadlessGl;
import com.veltrano.lumenx.testing.RealPodFiles;
import com.veltrano.lumenx.utils.podloader.PodLoader;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Comparator;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * Peers destroyed in the order a cleaner picks, objects before what holds them, on the window
 * of a headless context:
 *  - a shape's geometry, then draw, hit tests, frustum test, a context loss and draw again: the
 *    frames are the empty background;
 *  - a shape's shader state, then draw: nothing drawn, also once a new state took its memory;
 *  - a camera, then its target sized and framed through another camera's draw: no crash;
 *  - a loaded model, after its mesh filled a geometry: the geometry draws the same pixels,
 *    also after going live again and after a context loss; its mesh-loader handle is refused.
 * The sanitizer build runs these too, where a read of a freed object fails the run.
 */
class DestroyOrderTest {
    private static final int SIZE = 32;
    private static final float[] IDENTITY = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    private static final int SLOT_SHADER = 6;

    private static Es2RenderManager sRenderManager;
    private static Path sShaderCache;

    private Es2ActivityNativeRenderTarget mTarget;
    private Es2Camera mCamera;
    private Es2ShaderState mShader;

    @BeforeAll
    static void context() throws IOException {
        sRenderManager = HeadlessGl.startRenderManager(SIZE, SIZE);
        sShaderCache = Files.createTempDirectory("lumenx-destroy-order");
    }

    @AfterAll
    static void release() throws IOException {
        HeadlessGl.destroy();
        try (Stream<Path> files = Files.walk(sShaderCache)) {
            for (Path p : files.sorted(Comparator.reverseOrder()).toList()) Files.delete(p);
        }
    }

    @BeforeEach
    void frame() {
        mTarget = new Es2ActivityNativeRenderTarget();
        mTarget.setSize(SIZE, SIZE);
        mTarget.setBackgroundColor(0.5f, 0.5f, 0.5f, 1);
        mCamera = HeadlessGl.cameraOnAxis(mTarget, sRenderManager, 3, (float) (Math.PI / 2), 1, 1);
        mShader = new Es2ShaderState(sShaderCache.resolve("unlit.bin").toString());
        mShader.setShaderProgram(Es2ShaderState.NOLITNOTEXTURE);
        mShader.setLive(true, sRenderManager);
    }

    @AfterEach
    void noErrorLeft() {
        mShader.destroy();
        mCamera.destroy();
        assertEquals(0, HeadlessGl.getError());
    }

    private byte[] draw(Es2Shape3D shape) {
        mCamera.preDraw();
        mCamera.setActiveCameraPass(0);
        shape.draw(0, mCamera);
        mCamera.postDraw();
        return HeadlessGl.readPixels(0, 0, SIZE, SIZE);
    }

    private byte[] background() {
        mCamera.preDraw();
        mCamera.postDraw();
        return HeadlessGl.readPixels(0, 0, SIZE, SIZE);
    }

    private Es2Shape3D shapeAtOrigin(long geometry, float scale, float[] translation) {
        Es2Shape3D shape = new Es2Shape3D();
        shape.setGeometryBuffers(geometry);
        shape.setState(mShader, SLOT_SHADER, 0);
        shape.setLocalTransform(IDENTITY, translation, new float[] {scale, scale, scale});
        shape.computeTransform();
        shape.setLive(true, sRenderManager);
        return shape;
    }

    private static Es2InterleavedGeometryBuffers redQuad() {
        Es2InterleavedGeometryBuffers quad = new Es2InterleavedGeometryBuffers();
        quad.createQuad(2, 2, 0, 0, 1, 1, 0xffff0000, 0xffff0000, 0xffff0000, 0xffff0000);
        quad.setLive(true);
        return quad;
    }

    @Test
    void aGeometryDestroyedUnderItsShapeLeavesTheEmptyFrame() {
        Es2InterleavedGeometryBuffers quad = redQuad();
        Es2Shape3D shape = shapeAtOrigin(quad.getNativeHandle(), 1, new float[] {0, 0, 0});
        byte[] empty = background();
        assertFalse(Arrays.equals(empty, draw(shape)), "the quad shows before");
        float[] origin = {0, 0, 0, 1};
        float[] ahead = {0, 0, -1};
        assertTrue(shape.hitTestTriangle(mCamera, origin, ahead, new float[3], new float[3]));

        quad.destroy();
        assertArrayEquals(empty, draw(shape));
        assertFalse(shape.hitTestTriangle(mCamera, origin, ahead, new float[3], new float[3]));
        assertFalse(shape.hitTest(mCamera, origin, ahead));
        shape.getFrustumState(mCamera);
        World3D.contextLost();
        sRenderManager.init();
        mCamera.setLive(true, sRenderManager);
        mShader.setLive(true, sRenderManager);
        shape.setLive(true, sRenderManager);
        assertArrayEquals(empty, draw(shape));
        shape.destroy();
    }

    @Test
    void aShaderDestroyedInItsSlotDrawsNothing() {
        Es2InterleavedGeometryBuffers quad = redQuad();
        Es2Shape3D shape = shapeAtOrigin(quad.getNativeHandle(), 1, new float[] {0, 0, 0});
        byte[] empty = background();
        Es2ShaderState own = new Es2ShaderState(sShaderCache.resolve("own.bin").toString());
        own.setShaderProgram(Es2ShaderState.NOLITNOTEXTURE);
        own.setLive(true, sRenderManager);
        shape.setState(own, SLOT_SHADER, 0);
        assertFalse(Arrays.equals(empty, draw(shape)));

        own.destroy();
        assertArrayEquals(empty, draw(shape));
        // A new state is often given the freed one's memory: the shape must not draw with it.
        Es2ShaderState stranger = new Es2ShaderState(sShaderCache.resolve("own.bin").toString());
        stranger.setShaderProgram(Es2ShaderState.NOLITNOTEXTURE);
        stranger.setLive(true, sRenderManager);
        assertArrayEquals(empty, draw(shape));
        stranger.destroy();
        shape.destroy();
        quad.setLive(false);
        quad.destroy();
    }

    @Test
    void aCameraDestroyedBeforeItsTargetLeavesTheTargetUsable() {
        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        Es2Camera camera = HeadlessGl.cameraOnAxis(target, sRenderManager, 3, 1.5f, 1, 1);
        camera.destroy();
        target.setSize(16, 16);
        target.setBackgroundColor(0, 0, 0, 1);
        Es2Camera next = HeadlessGl.cameraOnAxis(target, sRenderManager, 3, 1.5f, 1, 1);
        next.preDraw();
        next.postDraw();
        assertEquals(0xff000000, HeadlessGl.pixel(8, 8));
        next.destroy();
    }

    @Test
    void geometryFromAModelOutlivesItsLoader() throws IOException {
        Path file = RealPodFiles.find("Geosphere_01.pod");
        assumeTrue(file != null, "../shared/realdata/pod/Geosphere_01.pod is absent");
        PodLoader loader = new PodLoader(Files.readAllBytes(file));
        assumeTrue(loader.getNumMeshes() > 0);
        long meshLoader = loader.getMeshLoader(0);
        Es2InterleavedGeometryBuffers geometry = new Es2InterleavedGeometryBuffers();
        geometry.setInterleavedBuffer(meshLoader);
        geometry.setLive(true);
        // Scaled and moved to a unit sphere at the origin, in front of the camera at z = 3.
        float[] sphere = geometry.getBoundingSphere();
        float scale = 1 / sphere[3];
        Es2Shape3D shape = shapeAtOrigin(geometry.getNativeHandle(), scale,
                new float[] {-sphere[0] * scale, -sphere[1] * scale, -sphere[2] * scale});
        byte[] drawn = draw(shape);
        assertFalse(Arrays.equals(background(), drawn), "the model shows");
        float[] origin = {0, 0, 0, 1};
        float[] ahead = {0, 0, -1};
        float[] uvt = new float[3];
        float[] point = new float[3];
        assertTrue(shape.hitTestTriangle(mCamera, origin, ahead, uvt, point));
        float[] hit = point.clone();

        loader.destroy();
        assertThrows(IllegalStateException.class, () -> loader.getMeshLoader(0));
        Es2InterleavedGeometryBuffers other = new Es2InterleavedGeometryBuffers();
        assertThrows(IllegalStateException.class, () -> other.setInterleavedBuffer(meshLoader));
        other.destroy();

        assertArrayEquals(drawn, draw(shape));
        assertTrue(shape.hitTestTriangle(mCamera, origin, ahead, uvt, point));
        assertArrayEquals(hit, point, 0f);
        geometry.setLive(false);
        geometry.setLive(true);
        assertArrayEquals(drawn, draw(shape));
        World3D.contextLost();
        sRenderManager.init();
        mCamera.setLive(true, sRenderManager);
        mShader.setLive(true, sRenderManager);
        geometry.setLive(true);
        shape.setLive(true, sRenderManager);
        assertArrayEquals(drawn, draw(shape));

        shape.destroy();
        geometry.setLive(false);
        geometry.destroy();
    }
}
