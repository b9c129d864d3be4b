package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.veltrano.lumenx.World3D;
import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.testing.HeadlessGl;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * Two views, each on a GL thread of its own with its own context and render manager, the way
 * an app with two GL surfaces runs them; one of them loses its context:
 *  - {@code Es2RenderManager.contextLost()} of that view leaves the other one drawing its
 *    picture, its objects still live, and the lost view comes back after {@code init()} and
 *    {@code setLive(true)};
 *  - {@code World3D.contextLost()} forgets the objects of both views.
 */
class Es2RenderManagerContextLostTest {
    private static final int SIZE = 16;
    private static final int GL_LEQUAL = 0x0203;
    private static final int GL_BACK = 0x0405;
    private static final int BACKGROUND = 0xff000000;

    /** One view's scene: a quad of one colour filling the window, on its own thread. */
    private static final class View implements AutoCloseable {
        final ExecutorService thread = Executors.newSingleThreadExecutor();
        final int colour;
        final Path cache;
        Es2RenderManager renderManager;
        Es2ShaderState shader;
        Es2RenderState opaque;
        Es2InterleavedGeometryBuffers quad;
        Es2Shape3D shape;
        Es2ActivityNativeRenderTarget target;
        Es2Camera camera;
        Es2RenderBin bin;

        View(int colour) throws Exception {
            this.colour = colour;
            cache = Files.createTempDirectory("lumenx-views");
            on(() -> {
                renderManager = HeadlessGl.startRenderManager(SIZE, SIZE);
                shader = new Es2ShaderState(cache.resolve("colour.bin").toString());
                shader.setShaderProgram(Es2ShaderState.NOLITNOTEXTURE);
                opaque = new Es2RenderState();
                opaque.setDepthTest(true, GL_LEQUAL);
                opaque.setCullFace(true, GL_BACK);
                quad = new Es2InterleavedGeometryBuffers();
                quad.createQuad(20, 20, 0, 0, 1, 1, colour, colour, colour, colour);
                shape = new Es2Shape3D();
                shape.setGeometryBuffers(quad.getNativeHandle());
                shape.setState(shader, 6, 0);
                shape.setState(opaque, 9, 0);
                shape.setLocalTransform(new float[] {1, 0, 0, 0, 1, 0, 0, 0, 1},
                        new float[] {0, 0, 0}, new float[] {1, 1, 1});
                shape.computeTransform();
                target = new Es2ActivityNativeRenderTarget();
                target.setSize(SIZE, SIZE);
                target.setBackgroundColor(0, 0, 0, 1);
                camera = HeadlessGl.cameraOnAxis(
                        target, renderManager, 5, (float) (Math.PI / 2), 1, 1);
                bin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0);
                bin.add(shape);
                makeLive();
                return null;
            });
        }

        /** With the view's context current: states, geometry, shape. */
        void makeLive() {
            shader.setLive(true, renderManager);
            opaque.setLive(true, renderManager);
            quad.setLive(true);
            shape.setLive(true, renderManager);
            camera.setLive(true, renderManager);
        }

        /** One frame; the centre pixel as 0xAARRGGBB. */
        int frame() throws Exception {
            return on(() -> {
                camera.preDraw();
                camera.setActiveCameraPass(0);
                bin.draw(0, camera.getNativeHandle());
                camera.postDraw();
                return HeadlessGl.pixel(SIZE / 2, SIZE / 2);
            });
        }

        /** The context goes and a new one is current: what a paused view finds. */
        void replaceContext() throws Exception {
            on(() -> {
                HeadlessGl.destroy();
                assertTrue(HeadlessGl.create(SIZE, SIZE));
                return null;
            });
        }

        <T> T on(Callable<T> task) throws Exception {
            return thread.submit(task).get();
        }

        @Override
        public void close() throws Exception {
            on(() -> {
                bin.destroy();
                camera.setLive(false, renderManager);
                shape.setLive(false, renderManager);
                shape.setGeometryBuffers(0);
                shape.destroy();
                quad.setLive(false);
                quad.destroy();
                shader.setLive(false, renderManager);
                shader.destroy();
                opaque.setLive(false, renderManager);
                opaque.destroy();
                camera.destroy();
                HeadlessGl.destroy();
                return null;
            });
            thread.shutdown();
            try (Stream<Path> files = Files.walk(cache)) {
                for (Path p : files.sorted(Comparator.reverseOrder()).toList()) Files.delete(p);
            } catch (IOException ignored) {
                // a leftover temporary folder fails no test
            }
        }
    }

    private View mA;
    private View mB;

    @BeforeEach
    void twoViews() throws Exception {
        mA = new View(0xffff8000);
        mB = new View(0xff0080ff);
        assertEquals(mA.colour, mA.frame());
        assertEquals(mB.colour, mB.frame());
    }

    @AfterEach
    void release() throws Exception {
        mA.close();
        mB.close();
    }

    @Test
    void oneRenderManagersLossLeavesTheOtherViewDrawing() throws Exception {
        mB.replaceContext();
        mB.renderManager.contextLost();

        for (int i = 0; i < 3; i++) assertEquals(mA.colour, mA.frame(), "A's frame " + i);
        assertEquals(BACKGROUND, mB.frame(), "B's lost objects draw nothing");

        mB.on(() -> {
            mB.renderManager.init();
            mB.makeLive();
            return null;
        });
        assertEquals(mB.colour, mB.frame());
        assertEquals(mA.colour, mA.frame());
    }

    @Test
    void theProcessWideLossForgetsBothViews() throws Exception {
        mB.replaceContext();
        World3D.contextLost();

        assertEquals(BACKGROUND, mA.frame(), "A's objects were forgotten too");
        mB.on(() -> {
            mB.renderManager.init();
            return null;
        });
        assertEquals(BACKGROUND, mB.frame());
    }
}
