package com.veltrano.lumenx.examples;

import com.veltrano.lumenx.GLException;
import com.veltrano.lumenx.World3D;
import com.veltrano.lumenx.examples.RenderDemoScene.DemoException;
import com.veltrano.lumenx.host.HeadlessSurface;
import com.veltrano.lumenx.host.NativeLog;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.utils.podloader.PodLoader;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.io.InputStream;
import java.io.PrintStream;
import java.nio.file.AccessDeniedException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.NotDirectoryException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Iterator;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.TimeUnit;
import javax.imageio.IIOImage;
import javax.imageio.ImageIO;
import javax.imageio.ImageTypeSpecifier;
import javax.imageio.ImageWriter;
import javax.imageio.metadata.IIOMetadata;
import javax.imageio.metadata.IIOMetadataNode;
import javax.imageio.stream.ImageOutputStream;

/**
 * Renders a POD scene headless into PNG images, through the library's JNI peers only.
 *
 * <pre>
 * RenderDemo [scene.pod] [--frame N | --frames A-B] [--size WxH] [--out DIR]
 *            [--gif FILE] [--view AZIMUTH,ELEVATION] [--lose-context-at N]
 * </pre>
 *
 * One PNG per frame (frame 0 by default, 640x480, into out/), with a progress line each:
 * {@code NAME.png} for a single frame, {@code NAME-NNNN.png} for a range, NAME being the
 * file's name without extension. Textures are looked for beside the file (the name given, then
 * the same stem with .ktx, then .png, .jpg, .tga, ...); a texture that cannot be read is drawn
 * white, with a line that says why (not found, cannot be decoded, or the library's reason for
 * refusing a KTX file).
 *
 * <p>{@code --gif FILE} writes the frames (the range given, else the whole animation) into one
 * looping animated GIF at 30 frames a second instead of PNG images. {@code --view A,E} turns
 * the demo's own camera, for a file without one, round the scene's centre: azimuth A degrees
 * (0 looks from +z, 90 from +x) and elevation E (-89 to 89); without it the view is the usual
 * one, from the front and a little above.
 *
 * <p>Without a file it renders the built-in default scene, which the tool
 * write_default_scene writes at run time (the file named by -Dlumenx.defaultScene when given,
 * else written by the tool at -Dlumenx.sceneWriter, default build/bin/write_default_scene,
 * into DIR/default-scene/), with the extras of the first rendered image on top: translucent
 * textured cards, a nine-patch panel and a render-to-texture inset; its frame 0 goes to
 * DIR/demo.png.
 *
 * <p>With {@code --lose-context-at N} the GL context is destroyed before frame N is drawn, as
 * when an Android activity is paused, and the scene is brought back in a new one through the
 * library's context-loss protocol; the frames are the same as without the option.
 *
 * <p>A file that cannot be read or is not a POD scene ends the run with one line on stderr
 * that names what was wrong, and exit status 1; bad options with status 2. Only regular files
 * of at most {@link #MAX_SCENE_BYTES} (256 MiB) are read.
 */
public final class RenderDemo implements AutoCloseable {
    /** Scene files larger than this are refused unread (the largest real ones are far smaller). */
    static final int MAX_SCENE_BYTES = 256 << 20;

    static final String USAGE =
            "usage: RenderDemo [scene.pod] [--frame N | --frames A-B] [--size WxH] [--out DIR]"
            + " [--gif FILE] [--view AZIMUTH,ELEVATION] [--lose-context-at N]";

    /** Parsed command line. */
    static final class Options {
        Path scene;  // null: the default scene
        int first;
        int last;
        boolean range;
        int width = 640;
        int height = 480;
        Path out = Paths.get("out");
        boolean framesGiven;
        Path gif;  // null: PNG images
        float[] view;  // null: the usual view
        int loseContextAt = -1;  // no loss
        boolean help;

        static Options parse(String[] args) {
            Options o = new Options();
            boolean framesGiven = false;
            for (int i = 0; i < args.length; i++) {
                String a = args[i];
                switch (a) {
                    case "--frame":
                    case "--frames": {
                        if (framesGiven) throw bad("frames given twice");
                        framesGiven = true;
                        o.framesGiven = true;
                        String value = value(args, ++i, a);
                        if (a.equals("--frame")) {
                            o.first = o.last = number(value, a);
                        } else {
                            String[] ends = value.split("-", -1);
                            if (ends.length != 2) {
                                throw bad("--frames takes A-B, not " + value);
                            }
                            o.first = number(ends[0], a);
                            o.last = number(ends[1], a);
                            o.range = true;
                            if (o.last < o.first) {
                                throw bad("--frames " + value + " runs backwards");
                            }
                        }
                        break;
                    }
                    case "--size": {
                        String value = value(args, ++i, a);
                        String[] wh = value.toLowerCase(Locale.ROOT).split("x", -1);
                        if (wh.length != 2) {
                            throw bad("--size takes WxH, not " + value);
                        }
                        o.width = number(wh[0], a);
                        o.height = number(wh[1], a);
                        if (o.width < 1 || o.height < 1 || o.width > 8192 || o.height > 8192) {
                            throw bad("--size " + value + " is outside 1x1..8192x8192");
                        }
                        break;
                    }
                    case "--out":
                        o.out = Paths.get(value(args, ++i, a));
                        break;
                    case "--gif":
                        o.gif = Paths.get(value(args, ++i, a));
                        break;
                    case "--view": {
                        String value = value(args, ++i, a);
                        String[] ae = value.split(",", -1);
                        if (ae.length != 2) throw bad("--view takes AZIMUTH,ELEVATION, not " + value);
                        o.view = new float[] {degrees(ae[0], a), degrees(ae[1], a)};
                        if (Math.abs(o.view[1]) > 89) {
                            throw bad("--view: elevation " + ae[1] + " is outside -89..89");
                        }
                        break;
                    }
                    case "--lose-context-at":
                        o.loseContextAt = number(value(args, ++i, a), a);
                        break;
                    case "-h":
                    case "--help":
                        o.help = true;
                        break;
                    default:
                        if (a.startsWith("-")) throw bad("unknown option " + a);
                        if (o.scene != null) throw bad("more than one scene file");
                        o.scene = Paths.get(a);
                }
            }
            return o;
        }

        private static IllegalArgumentException bad(String message) {
            return new IllegalArgumentException(message);
        }

        private static String value(String[] args, int i, String option) {
            if (i >= args.length) throw bad(option + " needs a value");
            return args[i];
        }

        private static float degrees(String s, String option) {
            try {
                float v = Float.parseFloat(s.trim());
                if (!Float.isFinite(v)) throw new NumberFormatException();
                return v;
            } catch (NumberFormatException e) {
                throw bad(option + ": '" + s + "' is not a number of degrees");
            }
        }

        private static int number(String s, String option) {
            try {
                int n = Integer.parseInt(s.trim());
                if (n < 0) throw new NumberFormatException();
                return n;
            } catch (NumberFormatException e) {
                throw bad(option + ": '" + s + "' is not a number >= 0");
            }
        }
    }

    private HeadlessSurface mSurface;
    private final RenderDemoScene mScene;
    private final RenderDemoOverlay mOverlay;
    private final String mDescription;
    private List<String> mHeldLog;  // the library's start-up lines, shown once the run goes on

    /**
     * Sets the scene up for drawing at width x height.
     *
     * @param sceneFile a POD file, or null for the default scene with the extras
     * @param workDirectory where the default scene is written and the shader cache kept
     */
    RenderDemo(Path sceneFile, int width, int height, Path workDirectory)
            throws IOException, DemoException {
        this(sceneFile, width, height, workDirectory, null);
    }

    /**
     * @param view azimuth and elevation (degrees) of the demo's own camera for a file without
     *     a camera; null for the usual view
     */
    RenderDemo(Path sceneFile, int width, int height, Path workDirectory, float[] view)
            throws IOException, DemoException {
        Path file = sceneFile != null ? sceneFile : defaultScene(workDirectory);
        byte[] bytes = readScene(file);
        Path cache = workDirectory.resolve(".shader-cache");
        Files.createDirectories(cache);

        HeadlessSurface surface;
        try {
            surface = new HeadlessSurface(16, 16);
        } catch (IllegalStateException e) {
            throw new DemoException("no headless GL ES 2.0 context: " + e.getMessage());
        }
        RenderDemoScene scene = null;
        PodLoader loader = null;
        List<String> held = new ArrayList<>();
        try {
            // The library's start-up lines are held back until the file proves readable and
            // the frames fit, so that a refused run ends with one line.
            Es2RenderManager renderManager = new Es2RenderManager(false);
            NativeLog.startCapture();
            try {
                renderManager.init();
            } finally {
                held.addAll(Arrays.asList(NativeLog.stopCapture()));
            }
            loader = RenderDemoScene.load(file, bytes, held);
            Path directory = file.toAbsolutePath().getParent();
            // Building the shaders may report how the driver is used: held back as well.
            NativeLog.startCapture();
            try {
                scene = new RenderDemoScene(
                        loader, directory, width, height, renderManager, cache, view);
                mOverlay = sceneFile == null ? new RenderDemoOverlay(scene) : null;
            } finally {
                held.addAll(Arrays.asList(NativeLog.stopCapture()));
            }
        } catch (DemoException | RuntimeException e) {
            if (scene != null) {
                scene.destroy();
            } else if (loader != null) {
                loader.destroy();
            }
            surface.close();
            throw e;
        }
        mHeldLog = held;
        mSurface = surface;
        mScene = scene;
        PodLoader l = scene.loader();
        mDescription = String.format(Locale.ROOT,
                "%s: %d shapes, %d meshes, %d lights, %d cameras, %d frames",
                sceneFile != null ? file : "default scene", l.getNumShapes(), l.getNumMeshes(),
                l.getNumLights(), l.getNumCameras(), l.getNumFrames());
    }

    /**
     * The context goes, as when an activity is paused: the surface is destroyed, a new one made
     * current, the library told, and the scene brought back in the order an app would: render
     * manager, then the scene's and the overlay's states, textures (with their pixels again),
     * geometry, shapes and cameras with their targets.
     */
    void loseContext() {
        dropContext();
        mSurface = new HeadlessSurface(16, 16);
        mScene.renderManager.init();
        mScene.bringBack();
        if (mOverlay != null) mOverlay.bringBack();
    }

    /**
     * The first half of {@link #loseContext}: the context is destroyed and the library told; no
     * context of the demo's is current until a new one is made.
     */
    void dropContext() {
        mSurface.close();
        mSurface = null;
        World3D.contextLost();
    }

    /** Frames of the animation; 0 for a still scene (frame 0 still renders). */
    int frameCount() {
        return mScene.loader().getNumFrames();
    }

    /** Renders one frame and returns the picture, top row first. */
    BufferedImage render(int frame) {
        showHeldLog();
        mScene.setFrame(frame);
        if (mOverlay == null) return mScene.drawFrame();
        mOverlay.follow(mScene.viewMatrix());
        mOverlay.drawSecondView();
        return mScene.drawFrame(mOverlay.bin());
    }

    /** Window coordinates (origin top left) and depth of a world point, or null. */
    float[] project(float x, float y, float z) {
        return mScene.project(x, y, z);
    }

    /** The point the demo's own camera looks at; null for a file with its own camera. */
    float[] viewCentre() {
        return mScene.viewCentre();
    }

    /** The camera's view matrix (column-major), as the last frame left it. */
    float[] viewMatrix() {
        return mScene.viewMatrix();
    }

    /** Shapes the scene's bins drew in the last frame, and how many they hold. */
    int drawnShapes() {
        return mScene.drawnShapeCount();
    }

    /** Texture names of the scene that could not be used (drawn white). */
    List<String> missingTextures() {
        return mScene.missingTextures();
    }

    int totalShapes() {
        return mScene.shapeCount();
    }

    @Override
    public void close() {
        if (mOverlay != null) mOverlay.destroy();
        mScene.destroy();
        if (mSurface != null) mSurface.close();
    }

    // ---------------------------------------------------------------- command line

    public static void main(String[] args) {
        System.exit(run(args, System.out, System.err));
    }

    /** The whole run; returns the exit status. */
    static int run(String[] args, PrintStream out, PrintStream err) {
        Options o;
        try {
            o = Options.parse(args);
        } catch (IllegalArgumentException e) {
            err.println("RenderDemo: " + e.getMessage() + "\n" + USAGE);
            return 2;
        }
        if (o.help) {
            out.println(USAGE);
            return 0;
        }
        try {
            Files.createDirectories(o.out);
            try (RenderDemo demo = new RenderDemo(o.scene, o.width, o.height, o.out, o.view)) {
                demo.renderFrames(o, out);
            }
            return 0;
        } catch (DemoException e) {
            err.println("RenderDemo: " + e.getMessage());
        } catch (IOException e) {
            err.println("RenderDemo: " + describe(e));
        } catch (GLException e) {
            err.println("RenderDemo: " + e.getMessage().trim().replace('\n', ' '));
        } catch (RuntimeException e) {
            err.println("RenderDemo: " + e);
        } catch (OutOfMemoryError e) {
            err.println("RenderDemo: out of memory: " + e.getMessage());
        }
        return 1;
    }

    private void renderFrames(Options o, PrintStream out) throws IOException, DemoException {
        int frames = frameCount();
        int lastValid = Math.max(frames - 1, 0);
        // An animated picture without a range shows the whole animation.
        if (o.gif != null && !o.framesGiven) o.last = lastValid;
        if (o.last > lastValid) {
            throw new DemoException(frames == 0
                    ? "the scene is not animated: frame 0 is its only frame"
                    : "frame " + o.last + " is past the scene's frames 0-" + lastValid);
        }
        showHeldLog();
        out.println(mDescription + "; " + mSurface.describe());
        List<String> missing = mScene.missingTextures();
        for (int i = 0; i < missing.size(); i++) {
            String problem = mScene.textureProblems().get(i);
            out.println("texture " + missing.get(i)
                    + (problem.startsWith("not found") ? " " : ": ") + problem + ": drawn white");
        }
        if (o.view != null && mScene.viewCentre() == null) {
            out.println("the scene has its own camera: --view is not used");
        }
        String stem = o.scene == null ? "demo" : stemOf(o.scene);
        int count = o.last - o.first + 1;
        try (GifSequence gif = o.gif != null ? new GifSequence(o.gif, GIF_DELAY_CS) : null) {
            for (int frame = o.first; frame <= o.last; frame++) {
                if (frame == o.loseContextAt) {
                    long lost = System.nanoTime();
                    loseContext();
                    out.printf(Locale.ROOT,
                            "context lost before frame %d: brought back in %d ms%n", frame,
                            TimeUnit.NANOSECONDS.toMillis(System.nanoTime() - lost));
                }
                long start = System.nanoTime();
                BufferedImage image = render(frame);
                Path file = o.gif;
                if (gif != null) {
                    gif.add(image);
                } else {
                    file = o.out.resolve(o.range
                            ? String.format(Locale.ROOT, "%s-%04d.png", stem, frame)
                            : stem + ".png");
                    if (!ImageIO.write(image, "png", file.toFile())) {
                        throw new IOException(file + ": no PNG writer");
                    }
                }
                out.printf(Locale.ROOT, "frame %d (%d/%d) -> %s: %d of %d shapes drawn, %d ms%n",
                        frame, frame - o.first + 1, count, file, drawnShapes(), totalShapes(),
                        TimeUnit.NANOSECONDS.toMillis(System.nanoTime() - start));
            }
        }
    }

    /** 30 frames a second, as near as GIF's hundredths of a second come. */
    static final int GIF_DELAY_CS = 3;

    /** An animated GIF written frame by frame, looping for ever. */
    static final class GifSequence implements AutoCloseable {
        private final ImageWriter mWriter;
        private final ImageOutputStream mStream;
        private final int mDelay;
        private boolean mFirst = true;

        GifSequence(Path file, int delayCentiseconds) throws IOException {
            Iterator<ImageWriter> writers = ImageIO.getImageWritersByFormatName("gif");
            if (!writers.hasNext()) throw new IOException(file + ": no GIF writer");
            Files.deleteIfExists(file);
            mStream = ImageIO.createImageOutputStream(file.toFile());
            if (mStream == null) throw new IOException(file + ": cannot be written");
            mWriter = writers.next();
            mWriter.setOutput(mStream);
            mWriter.prepareWriteSequence(null);
            mDelay = delayCentiseconds;
        }

        void add(BufferedImage image) throws IOException {
            IIOMetadata metadata = mWriter.getDefaultImageMetadata(
                    ImageTypeSpecifier.createFromRenderedImage(image), null);
            String format = metadata.getNativeMetadataFormatName();
            IIOMetadataNode root = (IIOMetadataNode) metadata.getAsTree(format);
            IIOMetadataNode control = child(root, "GraphicControlExtension");
            control.setAttribute("disposalMethod", "none");
            control.setAttribute("userInputFlag", "FALSE");
            control.setAttribute("transparentColorFlag", "FALSE");
            control.setAttribute("transparentColorIndex", "0");
            control.setAttribute("delayTime", Integer.toString(mDelay));
            if (mFirst) {
                // The NETSCAPE2.0 extension with a loop count of 0: play for ever.
                IIOMetadataNode loop = new IIOMetadataNode("ApplicationExtension");
                loop.setAttribute("applicationID", "NETSCAPE");
                loop.setAttribute("authenticationCode", "2.0");
                loop.setUserObject(new byte[] {1, 0, 0});
                child(root, "ApplicationExtensions").appendChild(loop);
                mFirst = false;
            }
            metadata.setFromTree(format, root);
            mWriter.writeToSequence(new IIOImage(image, null, metadata), null);
        }

        private static IIOMetadataNode child(IIOMetadataNode parent, String name) {
            for (int i = 0; i < parent.getLength(); i++) {
                if (parent.item(i).getNodeName().equals(name)) {
                    return (IIOMetadataNode) parent.item(i);
                }
            }
            IIOMetadataNode node = new IIOMetadataNode(name);
            parent.appendChild(node);
            return node;
        }

        @Override
        public void close() throws IOException {
            try {
                mWriter.endWriteSequence();
            } finally {
                mStream.close();
                mWriter.dispose();
            }
        }
    }

    private void showHeldLog() {
        if (mHeldLog == null) return;
        for (String line : mHeldLog) System.err.println(line);
        mHeldLog = null;
    }

    private static String stemOf(Path file) {
        String name = file.getFileName().toString();
        int dot = name.lastIndexOf('.');
        return dot > 0 ? name.substring(0, dot) : name;
    }

    /**
     * The whole scene file, read only when it is a regular file of at most MAX_SCENE_BYTES: a
     * device or a FIFO would be read forever (or block), and a huge (or sparse) file would
     * exhaust the heap before the library saw a byte of it.
     */
    static byte[] readScene(Path file) throws IOException, DemoException {
        if (!Files.exists(file)) throw new NoSuchFileException(file.toString());
        if (Files.isDirectory(file)) {
            throw new DemoException(file + ": is a directory, not a POD file");
        }
        if (!Files.isRegularFile(file)) {
            throw new DemoException(file + ": is not a regular file (a device, FIFO or socket)");
        }
        long size = Files.size(file);
        if (size > MAX_SCENE_BYTES) throw tooLarge(file, size);
        byte[] bytes;
        try (InputStream in = Files.newInputStream(file)) {
            // The file may have grown since its size was taken: never read past the limit.
            bytes = in.readNBytes(MAX_SCENE_BYTES + 1);
        }
        if (bytes.length > MAX_SCENE_BYTES) throw tooLarge(file, bytes.length);
        if (bytes.length == 0) throw new DemoException(file + ": empty file, not a POD file");
        return bytes;
    }

    private static DemoException tooLarge(Path file, long size) {
        return new DemoException(String.format(Locale.ROOT,
                "%s: %d bytes is larger than the %d MiB a scene file may have", file, size,
                MAX_SCENE_BYTES >> 20));
    }

    /** One line naming the file and what was wrong with it. */
    static String describe(IOException e) {
        if (e instanceof NoSuchFileException) return what(e) + ": no such file";
        if (e instanceof AccessDeniedException) return what(e) + ": permission denied";
        if (e instanceof FileAlreadyExistsException) {
            return what(e) + ": exists and is not a folder (a folder is needed there)";
        }
        if (e instanceof NotDirectoryException) return what(e) + ": is not a folder";
        if (e instanceof FileSystemException) {
            String reason = ((FileSystemException) e).getReason();
            return what(e) + ": " + (reason != null ? reason : e.getClass().getSimpleName());
        }
        String message = e.getMessage();
        return message != null ? e.getClass().getSimpleName() + ": " + message : e.toString();
    }

    // The file (and the other file, when there is one) of a file-system error.
    private static String what(IOException e) {
        if (!(e instanceof FileSystemException)) return String.valueOf(e.getMessage());
        FileSystemException f = (FileSystemException) e;
        return f.getOtherFile() != null ? f.getFile() + " -> " + f.getOtherFile() : f.getFile();
    }

    /** The default scene's file: given with -Dlumenx.defaultScene, or written now. */
    private static Path defaultScene(Path workDirectory) throws IOException, DemoException {
        String given = System.getProperty("lumenx.defaultScene");
        if (given != null) return Paths.get(given);
        String writer = System.getProperty("lumenx.sceneWriter", "build/bin/write_default_scene");
        Path directory = workDirectory.resolve("default-scene");
        Files.createDirectories(directory);
        Path file = directory.resolve("default_scene.pod");
        Process p = new ProcessBuilder(writer, file.toString())
                .redirectOutput(ProcessBuilder.Redirect.DISCARD)
                .redirectError(ProcessBuilder.Redirect.INHERIT)
                .start();
        try {
            if (p.waitFor() != 0) throw new DemoException(writer + " failed to write " + file);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new DemoException("interrupted while writing the default scene");
        }
        return file;
    }
}
