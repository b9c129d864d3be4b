package com.veltrano.lumenx.shrinktest;

import com.example.shrinkapp.ShrinkApp;
import com.veltrano.lumenx.host.HeadlessSurface;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * Runs the shrunk app on a headless context, as its activity would on a device, and checks its
 * frame. Not shrunk itself: it stands for the platform that starts the app.
 *
 * <p>usage: ShrinkRun SCENE.pod SHADER_CACHE_FILE; exit status 0 when the frame is right, 1 when
 * it is not; an error the app meets (a JNI lookup that fails) ends the JVM with its stack trace.
 *
 * <p>The frame: the plane z = 0 spans x, y in -5..5 over 32 pixels, 3.2 pixels a unit. The quad
 * covers x 0..5 (its group moves it 2.5 to the right), y -2.5..2.5: pixels 16..31 by 8..23.
 */
public final class ShrinkRun {
    private ShrinkRun() {}

    public static void main(String[] args) throws Exception {
        byte[] pod = Files.readAllBytes(Paths.get(args[0]));
        Path cache = Paths.get(args[1]);
        // Pixel centres: (24, 16) at x = 2.66, inside the moved quad; (10, 16) at x = -1.72,
        // inside where the quad would be without its group's move, background here.
        int[][] points = {{24, 16}, {10, 16}};
        int[] result;
        try (HeadlessSurface surface = new HeadlessSurface(ShrinkApp.SIZE, ShrinkApp.SIZE)) {
            result = ShrinkApp.drawFrame(pod, cache.toString(), points);
        }
        // Red from the vertex colours times the white default material; the background
        // (0.2, 0.4, 0.6) is stored as round(c * 255) = (51, 102, 153).
        int red = 0xffff0000;
        int background = 0xff336699;
        boolean right = result[0] == red && result[1] == background && result[2] == 1
                && result[3] == 1 && result[4] > 0 && result[5] == 1;
        System.out.printf("ShrinkRun: inside %08x (want %08x), outside %08x (want %08x),"
                        + " transformChanged %d (want 1), drawn %d (want 1), POD shapes %d,"
                        + " GLException %d (want 1)%n",
                result[0], red, result[1], background, result[2], result[3], result[4],
                result[5]);
        System.exit(right ? 0 : 1);
    }
}
