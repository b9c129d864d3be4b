package com.veltrano.lumenx.utils.podloader;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.veltrano.lumenx.renderer.nativees2.Es2Node;
import com.veltrano.lumenx.testing.RealPodFiles;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.Test;

/**
 * PodLoader and its peers from Java: a file that is not a POD file gives a loader without
 * objects whose getters answer "none" for every index, and the real POD files kept outside the
 * project (../shared/realdata/pod from its root; skipped where absent) load, build their
 * hierarchy and animate through every frame. Scenes written with the project's own writer are
 * driven through these peers by the native tests (unit/podscene), which can write them.
 */
class PodLoaderTest {
    @Test
    void aDamagedFileGivesALoaderWithoutObjects() {
        PodLoader loader = new PodLoader(new byte[] {'P', 'O', 'D', 0, 1, 2, 3, 4});
        assertEquals(0, loader.getNumShapes());
        assertEquals(0, loader.getNumMeshes());
        assertEquals(0, loader.getNumFrames());
        assertEquals(0, loader.getNumTextures());
        assertEquals(0, loader.getNumGroups());
        assertEquals(0, loader.getNumLights());
        assertEquals(0, loader.getNumCameras());
        assertEquals(0, loader.getNumMaterials());
        assertNull(loader.getShape(0));
        assertNull(loader.getLight(0));
        assertNull(loader.getCamera(0));
        assertNull(loader.getGroup(0));
        assertNull(loader.getGroupAt(0));
        assertNull(loader.getTextureName(0));
        assertEquals(0, loader.getMeshLoader(0));
        assertEquals(-1, loader.getLightType(0));
        float[] material = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        loader.getMaterialData(0, material);
        assertArrayEquals(new float[] {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, material, 0f);
        int[] blend = {5, 5, 5, 5, 5, 5};
        assertFalse(loader.getBlendData(0, blend));
        assertArrayEquals(new int[] {5, 5, 5, 5, 5, 5}, blend);
        float[] color = {1, 1, 1};
        loader.getBackgroundColor(color);
        assertArrayEquals(new float[] {0, 0, 0}, color, 0f);
        loader.setFrame(3);
        loader.destroy();
    }

    @Test
    void anEmptyArrayIsDamagedToo() {
        PodLoader loader = new PodLoader(new byte[0]);
        assertEquals(0, loader.getNumShapes());
        loader.destroy();
    }

    private static boolean finite(float[] values) {
        for (float v : values) {
            if (!Float.isFinite(v)) return false;
        }
        return true;
    }

    @Test
    void realFilesLoadBuildTheirHierarchyAndAnimate() throws IOException {
        Path folder = RealPodFiles.folder();
        assumeTrue(folder != null, "no real POD files beside the project");
        List<Path> files = RealPodFiles.podFiles(folder);
        assertFalse(files.isEmpty(), "no .pod file in " + folder);
        for (Path file : files) {
            String name = file.getFileName().toString();
            PodLoader loader = new PodLoader(Files.readAllBytes(file));
            assertTrue(loader.getNumShapes() + loader.getNumGroups() > 0, name);
            Es2Node scene = new Es2Node();
            loader.attachTo(scene);
            for (int i = 0; i < loader.getNumShapes(); ++i) {
                PodShape shape = loader.getShape(i);
                assertSame(shape, loader.getShape(i), name);
                assertTrue(shape.getMeshId() >= 0 && shape.getMeshId() < loader.getNumMeshes(),
                        name);
                assertTrue(loader.getMeshLoader(shape.getMeshId()) != 0, name);
                assertEquals(i, shape.getPodNode().getPodId(), name);
            }
            for (int i = 0; i < loader.getNumCameras(); ++i) {
                PodCamera camera = loader.getCamera(i);
                assertTrue(camera.getFieldOfView() > 0, name);
                assertTrue(camera.getNearPlane() < camera.getFarPlane(), name);
            }
            for (int i = 0; i < loader.getNumLights(); ++i) {
                float[] data = new float[6];
                loader.getLight(i).getLightData(data);
                assertTrue(finite(data), name);
            }
            for (int i = 0; i < loader.getNumTextures(); ++i) {
                String texture = loader.getTextureName(i);
                if (texture != null) assertFalse(texture.isEmpty(), name);
            }
            int frames = Math.max(1, loader.getNumFrames());
            float[] world = new float[16];
            for (int f = 0; f < frames; ++f) {
                loader.setFrame(f);
                scene.computeTransform();
                for (int i = 0; i < loader.getNumShapes(); ++i) {
                    loader.getShape(i).getWorldTransform(world);
                    assertTrue(finite(world), name + " shape " + i + " frame " + f);
                }
                for (int i = 0; i < loader.getNumCameras(); ++i) {
                    loader.getCamera(i).getWorldTransform(world);
                    assertTrue(finite(world), name + " camera " + i + " frame " + f);
                }
            }
            PodNode first = loader.getNumShapes() > 0 ? loader.getShape(0).getPodNode()
                                                       : loader.getGroupAt(0).getPodNode();
            assertNotNull(first);
            assertEquals(loader.getNumFrames(), first.getNumFrames(), name);
            loader.destroy();
            scene.destroy();
        }
    }
}
