package com.veltrano.lumenx.examples;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.veltrano.lumenx.testing.RealPodFiles;
import java.awt.image.BufferedImage;
import java.nio.file.Path;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The built-in PHONG_SKINNED against the demo's custom skinning program, on the real skinned
 * and animated files: the demo renders frames 0, 8, 16 and 24 once with each (the system
 * property lumenx.skinning=custom selects the custom one), and the pixels the model covers
 * (those that differ from the background) must be the same, intersection over union at least
 * 0.999. The model must cover a good part of the picture and move between frames, so that an
 * empty picture or a bind pose cannot pass.
 */
class PhongSkinnedCoverageTest {
    private static final int W = 200;
    private static final int H = 150;
    private static final int[] FRAMES = {0, 8, 16, 24};

    @TempDir Path mWork;

    private BufferedImage[] render(Path file, boolean custom, String folder) throws Exception {
        if (custom) System.setProperty("lumenx.skinning", "custom");
        try (RenderDemo demo = new RenderDemo(file, W, H, mWork.resolve(folder))) {
            BufferedImage[] frames = new BufferedImage[FRAMES.length];
            for (int i = 0; i < FRAMES.length; i++) frames[i] = demo.render(FRAMES[i]);
            return frames;
        } finally {
            System.clearProperty("lumenx.skinning");
        }
    }

    /** The pixels that differ from the picture's top-left corner, which is background. */
    private static boolean[] covered(BufferedImage image) {
        int background = image.getRGB(0, 0);
        boolean[] mask = new boolean[W * H];
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) mask[y * W + x] = image.getRGB(x, y) != background;
        }
        return mask;
    }

    private static double iou(boolean[] a, boolean[] b) {
        int both = 0, either = 0;
        for (int i = 0; i < a.length; i++) {
            if (a[i] && b[i]) both++;
            if (a[i] || b[i]) either++;
        }
        return either == 0 ? 1.0 : (double) both / either;
    }

    private static int count(boolean[] mask) {
        int n = 0;
        for (boolean m : mask) n += m ? 1 : 0;
        return n;
    }

    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {"BoxCharacter.pod", "Characterwalkanim.POD"})
    void coversThePixelsOfTheCustomSkinningProgram(String name) throws Exception {
        Path file = RealPodFiles.find(name);
        assumeTrue(file != null, "no real POD files");
        BufferedImage[] reference = render(file, true, "custom");
        BufferedImage[] builtIn = render(file, false, "built-in");
        for (int i = 0; i < FRAMES.length; i++) {
            assertEquals(reference[i].getRGB(0, 0), builtIn[i].getRGB(0, 0), "background");
            boolean[] want = covered(reference[i]);
            boolean[] got = covered(builtIn[i]);
            assertTrue(count(want) > W * H / 50, name + " frame " + FRAMES[i] + ": "
                    + count(want) + " pixels covered");
            double overlap = iou(want, got);
            assertTrue(overlap >= 0.999, name + " frame " + FRAMES[i] + ": IoU " + overlap);
        }
        double still = iou(covered(builtIn[0]), covered(builtIn[2]));
        assertTrue(still < 0.99, name + ": frames 0 and 16 cover the same pixels (IoU " + still
                + "): nothing moves");
    }
}
