package com.veltrano.lumenx.examples;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.testing.RealPodFiles;
import java.awt.image.BufferedImage;
import java.lang.reflect.Field;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Lean drawing against the default over the demo's frames, pixel for pixel:
 * <ul>
 *   <li>the default scene: its opaque and translucent (blended) bins, the skinned character,
 *       the nine-patch frame and the inset drawn into a framebuffer texture, the whole frame
 *       drawn into a framebuffer and read back; at the first frame and one the animation moves;
 *   <li>every real POD file present (skinned characters, the textured car), at their first and
 *       last frames.
 * </ul>
 * Each frame is drawn without lean drawing, then twice with it (the second on what the first
 * left), and the three pictures must be equal.
 */
class LeanDrawingFramesTest {
    private static final Path BUILD = Paths.get(System.getProperty("nr.build.dir", "build"));

    @TempDir static Path sWork;

    @BeforeAll
    static void findTheSceneWriter() {
        System.setProperty(
                "lumenx.sceneWriter", BUILD.resolve("bin/write_default_scene").toString());
    }

    @AfterAll
    static void forgetTheSceneWriter() {
        System.clearProperty("lumenx.sceneWriter");
    }

    // The demo keeps its render manager to itself; the comparison needs to switch it.
    private static Es2RenderManager renderManagerOf(RenderDemo demo) throws Exception {
        Field scene = RenderDemo.class.getDeclaredField("mScene");
        scene.setAccessible(true);
        return ((RenderDemoScene) scene.get(demo)).renderManager;
    }

    private static int[] pixels(BufferedImage image) {
        return image.getRGB(0, 0, image.getWidth(), image.getHeight(), null, 0, image.getWidth());
    }

    private static void assertLeanFramesEqualDefault(RenderDemo demo, String what, int... frames)
            throws Exception {
        Es2RenderManager renderManager = renderManagerOf(demo);
        for (int frame : frames) {
            String name = what + " frame " + frame;
            renderManager.setLeanDrawing(false);
            int[] reference = pixels(demo.render(frame));
            assertTrue(Arrays.stream(reference).distinct().count() > 1, name + " draws nothing");
            renderManager.setLeanDrawing(true);
            int[] first = pixels(demo.render(frame));
            int[] second = pixels(demo.render(frame));
            renderManager.setLeanDrawing(false);
            assertEquals(0, differing(reference, first), name + ": pixels of the first lean frame");
            assertEquals(0, differing(reference, second), name + ": pixels of a later lean frame");
        }
    }

    private static int differing(int[] a, int[] b) {
        int n = 0;
        for (int i = 0; i < a.length; i++) n += a[i] != b[i] ? 1 : 0;
        return n;
    }

    @Test
    void defaultSceneDrawsTheSamePixelsLean() throws Exception {
        try (RenderDemo demo = new RenderDemo(null, 320, 240, sWork)) {
            assertTrue(demo.frameCount() > 6, "the default scene is animated");
            assertLeanFramesEqualDefault(demo, "default scene", 0, 6);
        }
    }

    @Test
    void realFilesDrawTheSamePixelsLean() throws Exception {
        Path folder = RealPodFiles.folder();
        assumeTrue(folder != null, "no real POD files beside the project");
        List<Path> files = RealPodFiles.podFiles(folder);
        assumeTrue(!files.isEmpty(), "no .pod file in " + folder);
        for (Path file : files) {
            try (RenderDemo demo = new RenderDemo(file, 96, 72, sWork)) {
                int last = Math.max(demo.frameCount() - 1, 0);
                assertLeanFramesEqualDefault(demo, file.getFileName().toString(), 0, last);
            }
        }
    }
}
