package com.veltrano.lumenx;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.renderer.nativees2.Es2Camera;
import com.veltrano.lumenx.renderer.nativees2.Es2InterleavedGeometryBuffers;
import com.veltrano.lumenx.renderer.nativees2.Es2Light;
import com.veltrano.lumenx.renderer.nativees2.Es2LightState;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.renderer.nativees2.Es2ShaderState;
import com.veltrano.lumenx.renderer.nativees2.Es2Shape3D;
import com.veltrano.lumenx.testing.HeadlessGl;
import com.veltrano.lumenx.testing.RealPodFiles;
import com.veltrano.lumenx.utils.podloader.PodLight;
import com.veltrano.lumenx.utils.podloader.PodLoader;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * A light destroyed while a light state lists it, the light of a loaded model as its loader is
 * destroyed and a light of the user's own: the state goes on lighting with the lights that are
 * left, read from the pixels of a quad whose colour is the colour of light 0 (the last listed
 * light with id 0 wins). Before, the next draw read the freed light.
 */
class DestroyedLightTest {
    private static final String VERTEX = "attribute vec4 a_Position;\n"
            + "void main() { gl_Position = vec4(a_Position.xy, 0.0, 1.0); }\n";
    private static final String FRAGMENT = "precision mediump float;\n"
            + "uniform vec3 u_LightColor;\n"
            + "uniform vec3 u_LightDirection;\n"
            // The colour is sent with a direction or position only; the step is 1 for a unit
            // direction, and keeps the compiler from dropping the uniform.
            + "void main() { gl_FragColor = vec4(u_LightColor * step(-2.0, u_LightDirection.x), 1.0); }\n";
    private static final int RED = 0xffff0000;
    private static final int WHITE = 0xffffffff;

    private static Es2RenderManager sRenderManager;
    private static String sCachePath;

    @BeforeAll
    static void startGl() {
        sRenderManager = HeadlessGl.startRenderManager(16, 16);
        sCachePath = System.getProperty("java.io.tmpdir") + "/lumenx-destroyed-light-"
                + ProcessHandle.current().pid() + ".bin";
    }

    @AfterAll
    static void stopGl() {
        new File(sCachePath).delete();
        HeadlessGl.destroy();
    }

    @Test
    void lightsDestroyedInAStateLeaveItAndItGoesOnLighting() throws Exception {
        Path file = RealPodFiles.find("Test_ROBOT_ARM.pod");
        assumeTrue(file != null, "no real POD files");
        PodLoader loader = new PodLoader(Files.readAllBytes(file));
        PodLight podLight = loader.getLight(0);
        podLight.setId(0);
        float[] data = new float[6];
        podLight.getLightData(data);
        assertEquals(1f, data[3] * data[4] * data[5], "the file's light is white");

        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        target.setSize(16, 16);
        Es2Camera camera = HeadlessGl.cameraOnAxis(target, sRenderManager, 0, 1.5f, 1, 1);
        Es2InterleavedGeometryBuffers quad = new Es2InterleavedGeometryBuffers();
        quad.createQuad(2, 2, 0, 0, 1, 1, -1, -1, -1, -1);  // the whole surface in clip space
        quad.setLive(true);
        Es2ShaderState shader =
                new Es2ShaderState(VERTEX, FRAGMENT, Es2ShaderState.CUSTOM_LIGHTING, sCachePath);
        shader.setLive(true, sRenderManager);
        Es2Light red = new Es2Light();
        red.setColor(1, 0, 0);
        Es2Light doomed = new Es2Light();
        doomed.setColor(1, 1, 1);
        Es2LightState lights = new Es2LightState();
        lights.addLight(red);
        lights.addLight(podLight);
        Es2LightState other = new Es2LightState();
        other.addLight(doomed);
        other.addLight(red);
        other.addLight(doomed);
        Es2Shape3D shape = new Es2Shape3D();
        shape.setGeometryBuffers(quad.getNativeHandle());
        shape.setState(shader, 6, 0);
        shape.setState(lights, 7, 0);
        shape.setLive(true, sRenderManager);
        shape.computeTransform();

        assertEquals(WHITE, frame(camera, shape));
        loader.destroy();
        assertEquals(RED, frame(camera, shape));

        shape.setState(other, 7, 0);
        assertEquals(WHITE, frame(camera, shape));
        doomed.destroy();
        assertEquals(RED, frame(camera, shape));

        shape.destroy();
        lights.destroy();
        other.destroy();
        red.destroy();
        shader.setLive(false, sRenderManager);
        shader.destroy();
        quad.setLive(false);
        quad.destroy();
        camera.destroy();
    }

    private static int frame(Es2Camera camera, Es2Shape3D shape) {
        camera.preDraw();
        camera.setActiveCameraPass(0);
        shape.draw(0, camera.getNativeHandle());
        camera.postDraw();
        assertEquals(0, HeadlessGl.getError());
        return HeadlessGl.pixel(8, 8);
    }
}
