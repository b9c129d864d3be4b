package com.veltrano.lumenx.examples;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.veltrano.lumenx.examples.RenderDemoOverlay.Rect;
import com.veltrano.lumenx.testing.RealPodFiles;
import com.veltrano.lumenx.utils.podloader.PodLoader;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.io.RandomAccessFile;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The demo end to end, on the default scene that write_default_scene writes at run time:
 * <ul>
 *   <li>the picture holds the colours the scene places where it places them: the clear colour
 *       where nothing is drawn, the translucent cards blended over it in their order (evaluated
 *       from their corner colours and alpha), the second camera's sky inside the inset, the
 *       nine-patch frame round it, and the lit surfaces at the points the camera projects them
 *       to;
 *   <li>frames differ where the animation moves (character, turntable, inset) and are equal
 *       pixel for pixel where nothing moves;
 *   <li>the real command refuses damaged or unreadable files, and frames past the animation,
 *       with exit status 1 and one line naming the problem, without a crash or an image; the
 *       line says what is wrong (a folder, a FIFO or a device for the scene, a file past the
 *       size limit, a file where the output or cache folder goes);
 *   <li>real POD files (where present) render from their own camera and draw something; car1
 *       is textured from the KTX file beside it (the red paint of its body).
 * </ul>
 */
class RenderDemoTest {
    private static final int W = 320;
    private static final int H = 240;
    private static final Path BUILD = Paths.get(System.getProperty("nr.build.dir", "build"));

    @TempDir static Path sWork;
    private static RenderDemo sDemo;
    private static BufferedImage sFrame0;
    private static BufferedImage sFrame6;
    private static float[] sBackground = new float[3];

    @BeforeAll
    static void renderTheDefaultScene() throws Exception {
        System.setProperty(
                "lumenx.sceneWriter", BUILD.resolve("bin/write_default_scene").toString());
        sDemo = new RenderDemo(null, W, H, sWork);
        sFrame0 = sDemo.render(0);
        sFrame6 = sDemo.render(6);
        sDemo.render(0);  // leaves the camera's projection at frame 0 for the checks below
        PodLoader scene = new PodLoader(
                Files.readAllBytes(sWork.resolve("default-scene/default_scene.pod")));
        scene.getBackgroundColor(sBackground);
        scene.destroy();
    }

    @AfterAll
    static void release() {
        if (sDemo != null) sDemo.close();
        System.clearProperty("lumenx.sceneWriter");
    }

    // ---------------------------------------------------------------- helpers

    private static int[] rgb(BufferedImage image, float fx, float fy) {
        int c = image.getRGB((int) (fx * image.getWidth()), (int) (fy * image.getHeight()));
        return new int[] {(c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff};
    }

    private static int[] rgbAt(BufferedImage image, float[] window) {
        assertNotNull(window, "point does not project");
        int c = image.getRGB((int) window[0], (int) window[1]);
        return new int[] {(c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff};
    }

    private static void assertColor(float[] expected, int[] actual, int tolerance, String what) {
        for (int k = 0; k < 3; k++) {
            int want = Math.round(expected[k] * 255f);
            assertTrue(Math.abs(want - actual[k]) <= tolerance, what + ": expected "
                    + Arrays.toString(scale(expected)) + ", got " + Arrays.toString(actual));
        }
    }

    private static int[] scale(float[] c) {
        return new int[] {Math.round(c[0] * 255), Math.round(c[1] * 255), Math.round(c[2] * 255)};
    }

    private static float[] unpack(int argb) {
        return new float[] {((argb >> 16) & 0xff) / 255f, ((argb >> 8) & 0xff) / 255f,
                (argb & 0xff) / 255f, (argb >>> 24) / 255f};
    }

    /** The colour of card i at a picture height: its top and bottom colours interpolated. */
    private static float[] cardColor(int i, float fy) {
        Rect r = RenderDemoOverlay.CARDS[i];
        // Pixel centre of the sampled row, as a fraction of the card's height.
        float y = ((int) (fy * H) + 0.5f) / H;
        float t = (y - r.top) / (r.bottom - r.top);
        float[] top = unpack(RenderDemoOverlay.CARD_COLORS[i][0]);
        float[] bottom = unpack(RenderDemoOverlay.CARD_COLORS[i][1]);
        float[] c = new float[4];
        for (int k = 0; k < 4; k++) c[k] = top[k] + (bottom[k] - top[k]) * t;
        return c;
    }

    /** source * alpha + destination * (1 - alpha): the cards' blend function. */
    private static float[] over(float[] source, float[] destination) {
        float a = source[3];
        return new float[] {source[0] * a + destination[0] * (1 - a),
                source[1] * a + destination[1] * (1 - a), source[2] * a + destination[2] * (1 - a)};
    }

    // ---------------------------------------------------------------- colours

    @Test
    void thePictureHoldsTheColoursTheScenePlacesWhereItPlacesThem() {
        // Tolerances in 8-bit levels: 1 for a clear colour (one conversion), 3 where blends and
        // the 2x2 averaging each round once more, in the rasterizer's own way (llvmpipe and
        // softpipe both come within 1).
        // Nothing is drawn at the top centre: the file's background colour.
        assertColor(sBackground, rgb(sFrame0, 0.5f, 0.03f), 1, "background");

        // Card 0 alone over the background, then card 2 over card 1 where they overlap.
        float y0 = 0.105f;
        assertColor(over(cardColor(0, y0), sBackground), rgb(sFrame0, 0.055f, y0), 3, "card 0");
        float y12 = 0.14f;
        float[] twoCards = over(cardColor(2, y12), over(cardColor(1, y12), sBackground));
        float[] reversed = over(cardColor(1, y12), over(cardColor(2, y12), sBackground));
        float apart = 0;
        for (int k = 0; k < 3; k++) {
            apart = Math.max(apart, Math.abs(twoCards[k] - reversed[k]) * 255);
        }
        assertTrue(apart > 20, "the two orders must give different colours");
        assertColor(twoCards, rgb(sFrame0, 0.155f, y12), 3, "card 2 over card 1");

        // The inset's upper part is the second camera's sky: its clear colour, through the
        // 5-6-5 texture the second view is drawn into.
        Rect inset = RenderDemoOverlay.inset(W, H);
        float[] sky = RenderDemoOverlay.SECOND_VIEW_BACKGROUND;
        float[] sky565 = {Math.round(sky[0] * 31) / 31f, Math.round(sky[1] * 63) / 63f,
                Math.round(sky[2] * 31) / 31f};
        float insetX = (inset.left + inset.right) / 2;
        assertColor(sky565, rgb(sFrame0, insetX, inset.top + 0.04f * (inset.bottom - inset.top)),
                3, "inset sky");

        // The nine-patch frame: a light steel band between the panel's edge and the inset.
        Rect panel = RenderDemoOverlay.panel(W, H);
        int[] frame = rgb(sFrame0, (panel.left + inset.left) / 2, (inset.top + inset.bottom) / 2);
        assertTrue(frame[0] > 140 && frame[1] > 140 && frame[2] >= frame[0],
                "frame " + Arrays.toString(frame));

        // Lit surfaces where the scene puts them (positions of DefaultScene.cpp at frame 0).
        int[] crate = rgbAt(sFrame0, sDemo.project(2.0f, 0.95f, 0.05f));  // front face centre
        assertTrue(crate[0] > crate[1] && crate[1] > crate[2] && crate[0] - crate[2] > 40,
                "wood " + Arrays.toString(crate));
        int[] shirt = rgbAt(sFrame0, sDemo.project(-1.55f, 1.33f, 0.49f));  // chest
        assertTrue(shirt[1] > shirt[0] + 30 && shirt[2] > shirt[0] + 30,
                "teal shirt " + Arrays.toString(shirt));
        int[] trousers = rgbAt(sFrame0, sDemo.project(-1.43f, 0.45f, 0.45f));  // left thigh
        assertTrue(trousers[2] > trousers[0] + 30 && trousers[2] > trousers[1],
                "blue trousers " + Arrays.toString(trousers));
    }

    // ---------------------------------------------------------------- animation

    /** The picture rectangle covered by the projections of a world box's corners. */
    private static int[] screenBox(float[] lo, float[] hi) {
        int[] box = {Integer.MAX_VALUE, Integer.MAX_VALUE, Integer.MIN_VALUE, Integer.MIN_VALUE};
        for (int corner = 0; corner < 8; corner++) {
            float[] p = sDemo.project((corner & 1) == 0 ? lo[0] : hi[0],
                    (corner & 2) == 0 ? lo[1] : hi[1], (corner & 4) == 0 ? lo[2] : hi[2]);
            assertNotNull(p);
            box[0] = Math.min(box[0], (int) p[0]);
            box[1] = Math.min(box[1], (int) p[1]);
            box[2] = Math.max(box[2], (int) p[0]);
            box[3] = Math.max(box[3], (int) p[1]);
        }
        return box;
    }

    private static int[] fractionBox(float left, float top, float right, float bottom) {
        return new int[] {(int) (left * W), (int) (top * H), (int) (right * W), (int) (bottom * H)};
    }

    /** Share of the box's pixels that differ by more than 8 in some channel between frames. */
    private static float changed(int[] box) {
        int differing = 0, total = 0;
        for (int y = Math.max(0, box[1]); y < Math.min(H, box[3]); y++) {
            for (int x = Math.max(0, box[0]); x < Math.min(W, box[2]); x++) {
                int a = sFrame0.getRGB(x, y), b = sFrame6.getRGB(x, y);
                total++;
                for (int shift = 0; shift <= 16; shift += 8) {
                    if (Math.abs(((a >> shift) & 0xff) - ((b >> shift) & 0xff)) > 8) {
                        differing++;
                        break;
                    }
                }
            }
        }
        assertTrue(total > 50, "box too small: " + Arrays.toString(box));
        return differing / (float) total;
    }

    private static boolean identical(int[] box) {
        for (int y = box[1]; y < box[3]; y++) {
            for (int x = box[0]; x < box[2]; x++) {
                if (sFrame0.getRGB(x, y) != sFrame6.getRGB(x, y)) return false;
            }
        }
        return true;
    }

    @Test
    void framesDifferWhereTheAnimationMovesAndOnlyThere() {
        int[] character = screenBox(new float[] {-2.2f, 0f, 0f}, new float[] {-0.9f, 2.4f, 0.7f});
        int[] turntable =
                screenBox(new float[] {1.2f, 0.5f, -1.2f}, new float[] {2.9f, 2.0f, 0.6f});
        Rect inset = RenderDemoOverlay.inset(W, H);
        assertTrue(changed(character) > 0.03f, "the character moves");
        assertTrue(changed(turntable) > 0.03f, "the turntable turns");
        assertTrue(changed(fractionBox(inset.left, inset.top, inset.right, inset.bottom)) > 0.03f,
                "the inset shows the same animation");
        assertTrue(identical(fractionBox(0.3f, 0.01f, 0.65f, 0.08f)), "the sky stays");
        assertTrue(identical(fractionBox(0.0f, 0.9f, 0.1f, 1.0f)), "the near floor stays");
    }

    // ---------------------------------------------------------------- refusals

    static Stream<Arguments> refusals() throws IOException {
        byte[] good = Files.readAllBytes(sWork.resolve("default-scene/default_scene.pod"));
        byte[] garbage = new byte[4096];
        new Random(7).nextBytes(garbage);
        byte[] badTag = good.clone();
        badTag[0] = (byte) 0xEE;
        return Stream.of(
                Arguments.of("truncated file", Arrays.copyOf(good, good.length / 2), List.of()),
                Arguments.of("random bytes", garbage, List.of()),
                Arguments.of("damaged first block", badTag, List.of()),
                Arguments.of("empty file", new byte[0], List.of()),
                Arguments.of("missing file", null, List.of()),
                Arguments.of("frame past the animation", good, List.of("--frame", "24")));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refusals")
    void theCommandRefusesWithOneLineAndNoImage(String name, byte[] contents, List<String> options)
            throws Exception {
        Path dir = Files.createTempDirectory(sWork, "refusal");
        Path scene = dir.resolve("scene.pod");
        if (contents != null) Files.write(scene, contents);
        String named = options.isEmpty() ? "scene.pod" : "frame 24";
        String line = refusedLine(name, dir, scene.toString(), dir.resolve("out"), options);
        assertTrue(line.contains(named), line);
    }

    /** What a file is instead of a POD scene, and the words the one line must name it with. */
    interface Setup {
        void make(Path scene, Path out) throws Exception;
    }

    static Stream<Arguments> wrongFiles() {
        Setup fifo = (scene, out) -> {
            Process p = new ProcessBuilder("mkfifo", scene.toString()).inheritIO().start();
            assertEquals(0, p.waitFor(), "mkfifo");
        };
        // Sparse: one byte past the limit costs no disk.
        Setup huge = (scene, out) -> {
            try (RandomAccessFile f = new RandomAccessFile(scene.toFile(), "rw")) {
                f.setLength(RenderDemo.MAX_SCENE_BYTES + 1L);
            }
        };
        Setup cacheIsAFile = (scene, out) -> {
            Files.copy(sWork.resolve("default-scene/default_scene.pod"), scene);
            Files.createDirectories(out);
            Files.write(out.resolve(".shader-cache"), new byte[] {1});
        };
        Setup outIsAFile = (scene, out) -> {
            Files.copy(sWork.resolve("default-scene/default_scene.pod"), scene);
            Files.write(out, new byte[] {1});
        };
        return Stream.of(
                Arguments.of("a folder", (Setup) (scene, out) -> Files.createDirectory(scene),
                        "scene.pod: is a directory"),
                Arguments.of("a FIFO", fifo, "scene.pod: is not a regular file"),
                Arguments.of("a device", null, "/dev/zero: is not a regular file"),
                Arguments.of("a sparse file past the limit", huge,
                        "scene.pod: 268435457 bytes is larger than the 256 MiB"),
                Arguments.of("a file where the cache folder goes", cacheIsAFile,
                        ".shader-cache: exists and is not a folder"),
                Arguments.of("a file where the output folder goes", outIsAFile,
                        "out: exists and is not a folder"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("wrongFiles")
    void theOneLineNamesWhatIsWrong(String name, Setup setup, String named) throws Exception {
        Path dir = Files.createTempDirectory(sWork, "wrong");
        Path scene = dir.resolve("scene.pod");
        Path out = dir.resolve("out");
        if (setup != null) setup.make(scene, out);
        String line = refusedLine(name, dir, setup != null ? scene.toString() : "/dev/zero", out,
                List.of());
        assertTrue(line.contains(named), line);
    }

    /** Runs the real command, which must refuse with one line and no image; the line. */
    private static String refusedLine(String name, Path dir, String scene, Path out,
            List<String> options) throws Exception {
        List<String> command = new ArrayList<>(List.of(
                Paths.get(System.getProperty("java.home"), "bin", "java").toString(),
                "-Djava.library.path=" + BUILD.resolve("lib"),
                "-cp",
                BUILD.resolve("java/lumenx.jar") + ":" + BUILD.resolve("java/lumenx-host.jar"),
                "com.veltrano.lumenx.examples.RenderDemo", scene,
                "--size", "64x48", "--out", out.toString()));
        command.addAll(options);
        Process p = new ProcessBuilder(command).directory(dir.toFile()).start();
        p.getOutputStream().close();
        if (!p.waitFor(60, TimeUnit.SECONDS)) {
            p.destroyForcibly();
            fail(name + ": still running after 60 s");
        }
        String stderr = new String(p.getErrorStream().readAllBytes(), StandardCharsets.UTF_8);

        assertEquals(1, p.exitValue(), name + ": exit status; stderr: " + stderr);
        List<String> lines = stderr.lines().filter(l -> !l.isBlank()).collect(Collectors.toList());
        assertEquals(1, lines.size(), name + ": stderr " + stderr);
        assertTrue(lines.get(0).startsWith("RenderDemo: "), lines.get(0));
        try (Stream<Path> files = Files.list(dir)) {
            assertFalse(files.anyMatch(f -> f.getFileName().toString().startsWith("hs_err")),
                    name + ": the JVM crashed");
        }
        if (Files.isDirectory(out)) {
            try (Stream<Path> images = Files.list(out)) {
                assertFalse(images.anyMatch(f -> f.toString().endsWith(".png")), name + ": image");
            }
        }
        return lines.get(0);
    }

    // ---------------------------------------------------------------- real files

    private static Path realFolder() throws IOException {
        Path folder = RealPodFiles.folder();
        assumeTrue(folder != null, "no real POD files beside the project");
        return folder;
    }

    @Test
    void car1IsARedPickupThroughItsKtxTexture() throws Exception {
        Path car = realFolder().resolve("car1.pod");
        assumeTrue(Files.isRegularFile(car), "no " + car);
        // The scene names sf_vehicles_01.png; only sf_vehicles_01.ktx (ETC1, 10 levels) is there.
        try (RenderDemo demo = new RenderDemo(car, 160, 120, sWork)) {
            BufferedImage image = demo.render(0);
            assertEquals(List.of(), demo.missingTextures());
            // The tailgate's paint below the grille, across the middle of the body. Untextured
            // (white), the lit body would be grey: red, green and blue about equal.
            for (float fx : new float[] {0.45f, 0.5f, 0.55f}) {
                int[] c = rgb(image, fx, 0.55f);
                assertTrue(c[0] > 180 && c[1] < 90 && c[2] < 90,
                        "body at " + fx + " is not red: " + Arrays.toString(c));
            }
        }
    }

    // ---------------------------------------------------------------- animated pictures, views

    @Test
    void gifHoldsEveryFrameOfTheRangeAndLoopsAtThirtyFramesASecond() throws Exception {
        Path out = sWork.resolve("gif-run");
        Path gif = out.resolve("range.gif");
        Files.createDirectories(out);
        java.io.ByteArrayOutputStream printed = new java.io.ByteArrayOutputStream();
        java.io.ByteArrayOutputStream errors = new java.io.ByteArrayOutputStream();
        int status = RenderDemo.run(new String[] {"--frames", "3-6", "--size", "48x36", "--out",
                out.toString(), "--gif", gif.toString(), "--view", "30,10"},
                new java.io.PrintStream(printed, true, StandardCharsets.UTF_8),
                new java.io.PrintStream(errors, true, StandardCharsets.UTF_8));
        String text = printed.toString(StandardCharsets.UTF_8);
        assertEquals(0, status, text + errors.toString(StandardCharsets.UTF_8));
        // The default scene has its own camera: the view option is said to be unused.
        assertTrue(text.contains("the scene has its own camera: --view is not used\n"), text);
        for (int frame = 3; frame <= 6; frame++) {
            String line = "frame " + frame + " (" + (frame - 2) + "/4) -> " + gif + ": ";
            assertTrue(text.contains(line), line + " in " + text);
        }
        try (Stream<Path> files = Files.list(out)) {
            assertEquals(List.of(gif), files.filter(f -> !Files.isDirectory(f))
                    .collect(Collectors.toList()), "only the GIF is written");
        }
        javax.imageio.ImageReader reader =
                javax.imageio.ImageIO.getImageReadersByFormatName("gif").next();
        try (javax.imageio.stream.ImageInputStream in =
                        javax.imageio.ImageIO.createImageInputStream(gif.toFile())) {
            reader.setInput(in);
            assertEquals(4, reader.getNumImages(true));
            for (int i = 0; i < 4; i++) {
                org.w3c.dom.Node root = reader.getImageMetadata(i).getAsTree(
                        "javax_imageio_gif_image_1.0");
                String delay = null;
                boolean loops = false;
                for (org.w3c.dom.Node n = root.getFirstChild(); n != null; n = n.getNextSibling()) {
                    if (n.getNodeName().equals("GraphicControlExtension")) {
                        delay = n.getAttributes().getNamedItem("delayTime").getNodeValue();
                    }
                    if (n.getNodeName().equals("ApplicationExtensions")) {
                        org.w3c.dom.Node app = n.getFirstChild();
                        loops = app.getAttributes().getNamedItem("applicationID").getNodeValue()
                                .equals("NETSCAPE");
                    }
                }
                assertEquals("3", delay, "frame " + i + " delay (hundredths of a second)");
                assertEquals(i == 0, loops, "frame " + i + " loop extension");
            }
            BufferedImage first = reader.read(0);
            BufferedImage last = reader.read(3);
            assertEquals(48, first.getWidth());
            assertEquals(36, first.getHeight());
            int differing = 0;
            for (int y = 0; y < 36; y++) {
                for (int x = 0; x < 48; x++) {
                    if (first.getRGB(x, y) != last.getRGB(x, y)) differing++;
                }
            }
            assertTrue(differing > 10, "the animation moves between frames 3 and 6: " + differing);
        }
    }

    /** The eye of a view matrix (rotation R, translation t): -R^T t. */
    private static float[] eyeOf(float[] v) {
        float[] eye = new float[3];
        for (int i = 0; i < 3; i++) {
            eye[i] = -(v[4 * i] * v[12] + v[4 * i + 1] * v[13] + v[4 * i + 2] * v[14]);
        }
        return eye;
    }

    @Test
    void viewTurnsTheDemosOwnCameraRoundTheSceneCentre() throws Exception {
        Path car = realFolder().resolve("car1.pod");
        assumeTrue(Files.isRegularFile(car), "no " + car);
        // {azimuth, elevation} and the direction from the centre to the eye; null: no option,
        // the usual view from the front and a little above, (0, 0.3, 0.95).
        float[][] views = {null, {0, 0}, {90, 0}, {180, 30}, {-45, -20}};
        for (float[] view : views) {
            try (RenderDemo demo = new RenderDemo(car, 64, 48, sWork, view)) {
                demo.render(0);
                float[] centre = demo.viewCentre();
                assertNotNull(centre);
                float[] eye = eyeOf(demo.viewMatrix());
                float[] d = {eye[0] - centre[0], eye[1] - centre[1], eye[2] - centre[2]};
                double length = Math.sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                double[] want;
                if (view == null) {
                    double n = Math.sqrt(0.3 * 0.3 + 0.95 * 0.95);
                    want = new double[] {0, 0.3 / n, 0.95 / n};
                } else {
                    double a = Math.toRadians(view[0]), e = Math.toRadians(view[1]);
                    want = new double[] {Math.sin(a) * Math.cos(e), Math.sin(e),
                            Math.cos(a) * Math.cos(e)};
                }
                for (int k = 0; k < 3; k++) {
                    assertEquals(want[k], d[k] / length, 1e-4,
                            Arrays.toString(view) + " eye direction " + k);
                }
            }
        }
    }

    /** Models of Debian's assimp-testmodels that pod-convert turns into POD files. */
    private static final String[] CONVERTED = {"glTF2/simple_skin/simple_skin.gltf",
            "glTF2/BoxTextured-glTF/BoxTextured.gltf", "glTF2/cameras/Cameras.gltf",
            "IQM/mrfixit.iqm", "FBX/animation_with_skeleton.fbx", "Collada/duck.dae",
            "3DS/RotatingCube.3DS"};

    @Test
    void convertedModelsRenderSomethingOfSize() throws Exception {
        Path converter = BUILD.resolve("bin/pod-convert");
        Path models = Paths.get("/usr/share/assimp/models");
        assumeTrue(Files.isExecutable(converter), "pod-convert is not built");
        assumeTrue(Files.isDirectory(models), "assimp-testmodels is not installed");
        for (String model : CONVERTED) {
            Path in = models.resolve(model);
            if (!Files.isRegularFile(in)) continue;
            Path out = sWork.resolve(in.getFileName() + ".pod");
            Process p = new ProcessBuilder(converter.toString(), in.toString(), out.toString())
                    .redirectErrorStream(true).start();
            String log = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
            assertEquals(0, p.waitFor(), model + ": " + log);
            try (RenderDemo demo = new RenderDemo(out, 96, 72, sWork)) {
                int last = Math.max(demo.frameCount() - 1, 0);
                for (int frame : new int[] {0, last}) {
                    BufferedImage image = demo.render(frame);
                    assertTrue(demo.drawnShapes() > 0, model + " frame " + frame);
                    // Not empty and not degenerate: drawn pixels (unlike the corner's) cover
                    // some of the picture and span more than a line both ways.
                    int background = image.getRGB(0, 0);
                    int drawn = 0, minX = 96, maxX = -1, minY = 72, maxY = -1;
                    for (int y = 0; y < 72; y++) {
                        for (int x = 0; x < 96; x++) {
                            if (image.getRGB(x, y) == background) continue;
                            drawn++;
                            minX = Math.min(minX, x);
                            maxX = Math.max(maxX, x);
                            minY = Math.min(minY, y);
                            maxY = Math.max(maxY, y);
                        }
                    }
                    String what = model + " frame " + frame + ": " + drawn + " pixels in "
                            + (maxX - minX + 1) + "x" + (maxY - minY + 1);
                    assertTrue(drawn >= 20 && maxX - minX >= 3 && maxY - minY >= 3, what);
                }
            }
        }
    }

    @Test
    void realFilesRenderFromTheirOwnCamera() throws Exception {
        Path folder = realFolder();
        List<Path> files = RealPodFiles.podFiles(folder);
        assumeTrue(!files.isEmpty(), "no .pod file in " + folder);
        for (Path file : files) {
            try (RenderDemo demo = new RenderDemo(file, 96, 72, sWork)) {
                int last = Math.max(demo.frameCount() - 1, 0);
                for (int frame : new int[] {0, last}) {
                    BufferedImage image = demo.render(frame);
                    int first = image.getRGB(0, 0);
                    boolean drawn = false;
                    for (int y = 0; y < image.getHeight() && !drawn; y++) {
                        for (int x = 0; x < image.getWidth() && !drawn; x++) {
                            drawn = image.getRGB(x, y) != first;
                        }
                    }
                    assertTrue(drawn, file.getFileName() + " frame " + frame + " draws nothing");
                    assertTrue(demo.drawnShapes() > 0, file.getFileName() + " frame " + frame);
                }
            }
        }
    }
}
