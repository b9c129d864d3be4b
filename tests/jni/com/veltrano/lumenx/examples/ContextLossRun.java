package com.veltrano.lumenx.examples;

import com.veltrano.lumenx.testing.HeadlessGl;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/**
 * The default demo scene through a number of context losses in a row, in a process of its own
 * so that the JVM's heap is fixed by its command line and resident memory shows the native
 * side: {@code ContextLossRun WORK_DIR LOSSES} prints one line of key=value pairs: the losses
 * whose pixels or live GL names differed from the first frame's, the resident memory grown over
 * the losses (after 30 to warm up), and the mean recovery time with the program-binary cache
 * and, over five more losses with the cache emptied first, without it.
 */
final class ContextLossRun {
    static final int W = 96;
    static final int H = 72;
    static final int NAMES = 4096;

    private ContextLossRun() {}

    public static void main(String[] args) throws Exception {
        Path work = Paths.get(args[0]);
        int losses = Integer.parseInt(args[1]);
        try (RenderDemo demo = new RenderDemo(null, W, H, work)) {
            int[] first = pixels(demo.render(5));
            int[] names = HeadlessGl.liveNames(NAMES);
            for (int i = 0; i < 30; i++) demo.loseContext();
            demo.render(5);
            long rssBefore = residentKilobytes();
            int differentPixels = 0, differentNames = 0;
            long withCache = 0;
            for (int i = 0; i < losses; i++) {
                long start = System.nanoTime();
                demo.loseContext();
                withCache += System.nanoTime() - start;
                if (!Arrays.equals(first, pixels(demo.render(5)))) differentPixels++;
                if (!Arrays.equals(names, HeadlessGl.liveNames(NAMES))) differentNames++;
            }
            long grown = residentKilobytes() - rssBefore;
            int cold = 5;
            long withoutCache = 0;
            for (int i = 0; i < cold; i++) {
                emptyFolder(work.resolve(".shader-cache"));
                long start = System.nanoTime();
                demo.loseContext();
                withoutCache += System.nanoTime() - start;
                if (!Arrays.equals(first, pixels(demo.render(5)))) differentPixels++;
            }
            System.out.printf(Locale.ROOT,
                    "differentPixels=%d differentNames=%d rssGrownKB=%d"
                            + " withCacheMs=%.2f withoutCacheMs=%.2f glError=%d%n",
                    differentPixels, differentNames, grown, withCache / 1e6 / losses,
                    withoutCache / 1e6 / cold, HeadlessGl.getError());
        }
    }

    static int[] pixels(BufferedImage image) {
        return image.getRGB(0, 0, image.getWidth(), image.getHeight(), null, 0, image.getWidth());
    }

    private static long residentKilobytes() throws IOException {
        for (String line : Files.readAllLines(Paths.get("/proc/self/status"))) {
            if (line.startsWith("VmRSS:")) return Long.parseLong(line.replaceAll("[^0-9]", ""));
        }
        throw new IOException("no VmRSS in /proc/self/status");
    }

    private static void emptyFolder(Path folder) throws IOException {
        List<Path> files;
        try (Stream<Path> listing = Files.list(folder)) {
            files = listing.collect(Collectors.toList());
        }
        for (Path file : files) Files.delete(file);
    }
}
