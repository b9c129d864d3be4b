package com.veltrano.lumenx.examples;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.veltrano.lumenx.renderer.nativees2.Es2Shape3D;
import com.veltrano.lumenx.testing.RealPodFiles;
import com.veltrano.lumenx.utils.podloader.PodShape;
import java.awt.image.BufferedImage;
import java.nio.file.Files;
import java.nio.file.Path;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The example app on BoxCharacter.pod: its command writes the four PNG files, and the app's
 * pictures and pick answers are checked where its parts project: the orange quad and the blue
 * panel in their exact colours, the model's largest part covered and picked as a model shape,
 * the background in a corner and no pick there; the animation moves the model; the side camera
 * sees the model too.
 */
class AppExampleTest {
    @TempDir Path mWork;

    private static int[] rgb(BufferedImage image, float[] window) {
        int c = image.getRGB((int) window[0], (int) window[1]);
        return new int[] {(c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff};
    }

    private static void assertColor(int[] expected, int[] actual, String what) {
        for (int k = 0; k < 3; k++) {
            assertTrue(Math.abs(expected[k] - actual[k]) <= 1,
                    what + ": " + java.util.Arrays.toString(actual));
        }
    }

    /** Where a shape's object-space origin lands in a camera's picture. */
    private static float[] onScreen(AppExample app, int camera, Es2Shape3D shape) {
        float[] window = new float[3];
        assertTrue(shape.project(app.cameras[camera], new float[] {0, 0, 0}, window));
        return window;
    }

    @Test
    void theCommandWritesBothViewsOfBothFrames() throws Exception {
        Path pod = RealPodFiles.find("BoxCharacter.pod");
        assumeTrue(pod != null, "no real POD files");
        AppExample.main(new String[] {pod.toString(), mWork.resolve("out").toString()});
        for (String name : new String[] {"front-0", "front-16", "side-0", "side-16"}) {
            BufferedImage image = ImageIO.read(mWork.resolve("out/" + name + ".png").toFile());
            assertEquals(AppExample.W, image.getWidth(), name);
            assertEquals(AppExample.H, image.getHeight(), name);
        }
    }

    @Test
    void picturesAndPicksShowWhatStandsWhere() throws Exception {
        Path pod = RealPodFiles.find("BoxCharacter.pod");
        assumeTrue(pod != null, "no real POD files");
        try (AppExample app = new AppExample(pod, mWork.resolve("app"))) {
            BufferedImage[] frame0 = app.render(0);
            // Background (0.1, 0.1, 0.12) in 8 bits; nothing to pick in the corner.
            assertColor(new int[] {26, 26, 31}, rgb(frame0[0], new float[] {1, 1}), "corner");
            assertNull(app.pick(app.cameras[0], 1, 1));
            // The quad samples its 1 x 1 texture unlit: (255, 128, 32) exactly. The panel is its
            // white vertices times the material: (0.2, 0.4, 0.9) x 255.
            float[] quad = onScreen(app, 0, app.quad), panel = onScreen(app, 0, app.panel);
            assertColor(new int[] {255, 128, 32}, rgb(frame0[0], quad), "quad");
            assertColor(new int[] {51, 102, 230}, rgb(frame0[0], panel), "panel");
            assertSame(app.quad, app.pick(app.cameras[0], (int) quad[0], (int) quad[1]));
            assertSame(app.panel, app.pick(app.cameras[0], (int) panel[0], (int) panel[1]));
            // The model's largest part, through the centre of its world bound, in both views.
            float[] bound = new float[4], best = {0, 0, 0, 0};
            for (int i = 0; i < app.model.getNumShapes(); i++) {
                PodShape shape = app.model.getShape(i);
                assertTrue(shape.getWorldBound(bound));
                if (bound[3] > best[3]) best = bound.clone();
            }
            for (int c = 0; c < 2; c++) {
                float[] window = new float[3];
                assertTrue(app.cameras[c].project(new float[] {best[0], best[1], best[2]}, window));
                assertNotEquals(frame0[c].getRGB(1, 1), frame0[c].getRGB((int) window[0],
                        (int) window[1]), "camera " + c + ": the model's largest part");
                assertInstanceOf(PodShape.class,
                        app.pick(app.cameras[c], (int) window[0], (int) window[1]));
            }
            // The animation moves the model: the front view changes between frames 0 and 16.
            BufferedImage[] frame16 = app.render(16);
            int changed = 0;
            for (int y = 0; y < AppExample.H; y++) {
                for (int x = 0; x < AppExample.W; x++) {
                    if (frame0[0].getRGB(x, y) != frame16[0].getRGB(x, y)) changed++;
                }
            }
            assertTrue(changed > AppExample.W * AppExample.H / 50, changed + " pixels changed");
            assertColor(new int[] {255, 128, 32}, rgb(frame16[0], quad), "quad at frame 16");
        }
    }
}
