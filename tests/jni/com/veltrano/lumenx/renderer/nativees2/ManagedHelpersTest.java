package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.testing.HeadlessGl;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The peers' helpers against what they stand for: lookAt's local transform for eyes on two
 * axes, the bin's pick choosing the nearest shape in front of the eye (not the first added,
 * not one behind the eye) and forgetting removed ones, and placeStates refusing what has no
 * slot of its own. The example app's test shows them drawing and picking a real model.
 */
class ManagedHelpersTest {
    private static Es2RenderManager sRenderManager;
    private final List<Runnable> mCleanUp = new ArrayList<>();

    @BeforeAll
    static void context() {
        sRenderManager = HeadlessGl.startRenderManager(16, 16);
    }

    @AfterAll
    static void release() {
        HeadlessGl.destroy();
    }

    @AfterEach
    void destroy() {
        for (int i = mCleanUp.size() - 1; i >= 0; i--) mCleanUp.get(i).run();
    }

    // The camera's view is the inverse of its placement: rotation transposed, and the eye
    // carried to the origin. Column-major, element 4 * column + row.
    private static void assertLookAt(float[] eye, float[] rotation) {
        Es2Camera camera = new Es2Camera();
        camera.lookAt(eye, new float[] {0, 0, 0}, new float[] {0, 1, 0});
        camera.computeTransform();
        float[] view = new float[16];
        camera.getWorldTransform(view);
        float[] expected = new float[16];
        expected[15] = 1;
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) expected[4 * c + r] = rotation[3 * r + c];
            for (int k = 0; k < 3; k++) expected[12 + r] -= rotation[3 * r + k] * eye[k];
        }
        assertArrayEquals(expected, view, 1e-5f);
        camera.destroy();
    }

    @Test
    void lookAtTurnsTheCamerasMinusZTowardsTheCentre() {
        // From +x: the camera's x (right) is -z, its y is y, its z (backwards) is +x.
        assertLookAt(new float[] {3, 0, 0}, new float[] {0, 0, -1, 0, 1, 0, 1, 0, 0});
        // From +y +z at 45 degrees: backwards is (0, s, s), right x, up (0, s, -s).
        float s = (float) Math.sqrt(0.5);
        assertLookAt(new float[] {0, 4, 4}, new float[] {1, 0, 0, 0, s, -s, 0, s, s});
    }

    private Es2Shape3D quadAt(float z) {
        Es2InterleavedGeometryBuffers quad = new Es2InterleavedGeometryBuffers();
        quad.createQuad(2, 2, 0, 0, 1, 1, -1, -1, -1, -1);
        quad.setLive(true);
        Es2Shape3D shape = new Es2Shape3D();
        shape.setGeometryBuffers(quad);
        shape.setLocalTranslation(0, 0, z);
        shape.computeTransform();
        mCleanUp.add(() -> {
            shape.destroy();
            quad.setLive(false);
            quad.destroy();
        });
        return shape;
    }

    @Test
    void pickAnswersTheNearestShapeInFrontOfTheEye() {
        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        target.setSize(16, 16);
        Es2Camera camera = HeadlessGl.cameraOnAxis(target, sRenderManager, 5, 1.5f, 1, 1);
        mCleanUp.add(camera::destroy);
        Es2RenderBin bin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0);
        mCleanUp.add(bin::destroy);
        Es2Shape3D behind = quadAt(8), far = quadAt(-1), near = quadAt(1);
        for (Es2Shape3D shape : new Es2Shape3D[] {behind, far, near}) bin.add(shape);
        assertSame(near, bin.pick(camera, 8, 8));
        bin.remove(near);
        assertSame(far, bin.pick(camera, 8, 8));
        bin.remove(far);
        assertNull(bin.pick(camera, 8, 8), "the quad behind the eye is not picked");
    }

    @Test
    void placeStatesRefusesStatesWithoutASlotOfTheirOwn() {
        Es2Shape3D shape = new Es2Shape3D();
        Es2BlendState blend = new Es2BlendState();
        Es2Texture2DState[] textures = new Es2Texture2DState[5];
        for (int i = 0; i < 5; i++) textures[i] = new Es2Texture2DState();
        mCleanUp.add(() -> {
            shape.destroy();
            blend.destroy();
            for (Es2Texture2DState texture : textures) texture.destroy();
        });
        assertThrows(IllegalArgumentException.class, () -> shape.placeStates(0, blend));
        assertThrows(IllegalArgumentException.class, () -> shape.placeStates(0, textures));
    }
}
