package com.veltrano.lumenx.examples;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.veltrano.lumenx.testing.HeadlessGl;
import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.HashMap;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import javax.imageio.ImageIO;

/**
 * The default demo scene (framebuffer target with a bitmap buffer, a second camera drawing into
 * a texture buffer, bitmap textures, the skinned character with its custom program, the
 * nine-patch panel, both bins, cached programs) through a loss of its GL context, from the
 * managed peers:
 * <ul>
 *   <li>brought back with {@code World3D.contextLost()}, {@code init()} and {@code setLive(true)}
 *       it draws the same pixels, with as many GL objects in the new context as its first build
 *       made in a fresh one;
 *   <li>an app that discards the old scene instead and builds a new one: destroying the old
 *       objects deletes none of the new context's, and the new scene draws the same pixels;
 *   <li>the demo's {@code --lose-context-at N} gives the frames of a run without it;
 *   <li>100 losses in a row ({@link ContextLossRun}, in a process of its own): the same pixels
 *       every time, no growth of live GL names or of resident memory. The recovery time with
 *       and without program binaries in the cache is printed.
 * </ul>
 */
class ContextLossTest {
    private static final int W = 96;
    private static final int H = 72;
    private static final int NAMES = 4096;
    private static final Path BUILD = Paths.get(System.getProperty("nr.build.dir", "build"));

    @TempDir Path mWork;
    private RenderDemo mDemo;

    @BeforeAll
    static void useTheBuiltSceneWriter() {
        System.setProperty(
                "lumenx.sceneWriter", BUILD.resolve("bin/write_default_scene").toString());
    }

    @AfterEach
    void release() {
        if (mDemo != null) mDemo.close();
        mDemo = null;
    }

    private static int[] pixels(BufferedImage image) {
        return ContextLossRun.pixels(image);
    }

    private static int total(int[] names) {
        return Arrays.stream(names).sum();
    }

    @Test
    void broughtBackItDrawsTheSamePixelsWithAsManyGlObjectsAsAFreshBuild() throws Exception {
        mDemo = new RenderDemo(null, W, H, mWork);
        int[] before = pixels(mDemo.render(3));
        int[] freshNames = HeadlessGl.liveNames(NAMES);
        assertTrue(freshNames[4] >= 4 && freshNames[2] == 2, Arrays.toString(freshNames));

        mDemo.loseContext();
        assertArrayEquals(before, pixels(mDemo.render(3)));
        assertArrayEquals(freshNames, HeadlessGl.liveNames(NAMES));
        assertEquals(0, HeadlessGl.getError());
        assertEquals(mDemo.totalShapes(), mDemo.drawnShapes());
    }

    @Test
    void discardingTheOldSceneLeavesTheNewContextsObjectsAlone() throws Exception {
        RenderDemo old = new RenderDemo(null, W, H, mWork);
        int[] before = pixels(old.render(3));
        old.dropContext();  // the library is told before anything new is made
        try {
            mDemo = new RenderDemo(null, W, H, mWork);
            int[] newNames = HeadlessGl.liveNames(NAMES);
            old.close();
            old = null;
            assertArrayEquals(newNames, HeadlessGl.liveNames(NAMES));
            assertArrayEquals(before, pixels(mDemo.render(3)));
            assertEquals(0, HeadlessGl.getError());
        } finally {
            if (old != null) old.close();
        }
    }

    @Test
    void theDemosLoseContextOptionChangesNoFrame() throws Exception {
        String[] frames = {"--frames", "2-4", "--size", W + "x" + H};
        Path plain = mWork.resolve("plain");
        Path lost = mWork.resolve("lost");
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        PrintStream print = new PrintStream(out, true, StandardCharsets.UTF_8);
        assertEquals(0, RenderDemo.run(concat(frames, "--out", plain.toString()), print, print));
        assertEquals(0, RenderDemo.run(
                concat(frames, "--out", lost.toString(), "--lose-context-at", "3"), print, print));
        assertTrue(out.toString(StandardCharsets.UTF_8).contains("context lost before frame 3"));
        for (int frame = 2; frame <= 4; frame++) {
            String name = String.format(Locale.ROOT, "demo-%04d.png", frame);
            assertArrayEquals(pixels(ImageIO.read(plain.resolve(name).toFile())),
                    pixels(ImageIO.read(lost.resolve(name).toFile())), name);
        }
    }

    private static String[] concat(String[] a, String... b) {
        String[] all = Arrays.copyOf(a, a.length + b.length);
        System.arraycopy(b, 0, all, a.length, b.length);
        return all;
    }

    @Test
    void aHundredLossesInARowChangeNothing() throws Exception {
        // A process of its own, with a small fixed heap: resident memory then shows the native
        // side, not the JVM growing its heap with the frames' images.
        Path build = BUILD.toAbsolutePath();
        String classPath = Stream.of("lumenx.jar", "lumenx-host.jar", "lumenx_tests.jar")
                .map(jar -> build.resolve("java").resolve(jar).toString())
                .collect(Collectors.joining(":"));
        Process run = new ProcessBuilder(
                Paths.get(System.getProperty("java.home"), "bin", "java").toString(),
                "-Xms48m", "-Xmx48m", "-XX:+AlwaysPreTouch", "-XX:+UseSerialGC",
                "-Djava.library.path=" + build.resolve("lib"),
                "-Dlumenx.sceneWriter=" + build.resolve("bin/write_default_scene"),
                "-cp", classPath, ContextLossRun.class.getName(), mWork.toString(), "100")
                .redirectErrorStream(true)
                .start();
        String output = new String(run.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertTrue(run.waitFor(120, TimeUnit.SECONDS));
        assertEquals(0, run.exitValue(), output);
        Map<String, String> result = new HashMap<>();
        for (String line : output.split("\n")) {
            if (!line.startsWith("differentPixels=")) continue;
            for (String pair : line.trim().split(" ")) {
                String[] kv = pair.split("=");
                result.put(kv[0], kv[1]);
            }
        }
        assertEquals("0", result.get("differentPixels"), output);
        assertEquals("0", result.get("differentNames"), output);
        assertEquals("0", result.get("glError"), output);
        // Measured here: 1.4 to 3.4 MB over 100 losses and 1.4 MB over 300, so not per loss (the
        // JVM's own code and metadata). A leak of the demo's 192 x 144 colour buffer at each
        // loss alone would be 100 * 108 KB.
        long grown = Long.parseLong(result.get("rssGrownKB"));
        // Under the address sanitizer freed memory waits in its quarantine, so resident memory
        // grows by design there; leaks are the native suites' to find with LeakSanitizer.
        boolean sanitized = String.valueOf(System.getenv("LD_PRELOAD")).contains("libasan");
        assertTrue(sanitized || grown < 8 * 1024, "resident memory grew by " + grown + " KB in 100 losses");
        System.out.printf(Locale.ROOT,
                "ContextLossTest: 100 losses, recovery %s ms with the program-binary cache, %s ms"
                        + " without; resident memory %+d KB%n",
                result.get("withCacheMs"), result.get("withoutCacheMs"), grown);
    }
}
