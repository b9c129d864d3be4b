package com.veltrano.lumenx.testing;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/** The real POD files kept outside the project: ../shared/realdata/pod from its root. */
public final class RealPodFiles {
    private RealPodFiles() {}

    /** The named file, or null where the folder (or the build folder's cache) is absent. */
    public static Path find(String name) throws IOException {
        Path folder = folder();
        if (folder == null) return null;
        Path file = folder.resolve(name);
        return Files.isRegularFile(file) ? file : null;
    }

    /** Every .pod file of the folder (any case), sorted by path. */
    public static List<Path> podFiles(Path folder) throws IOException {
        try (Stream<Path> listing = Files.list(folder)) {
            return listing.filter(f -> f.toString().toLowerCase().endsWith(".pod"))
                    .sorted()
                    .collect(Collectors.toList());
        }
    }

    /**
     * The folder, from the project's root that the build folder's cache names (the build folder
     * may be anywhere), or null where it or the cache is absent.
     */
    public static Path folder() throws IOException {
        Path cache = Paths.get(System.getProperty("nr.build.dir", "."), "CMakeCache.txt");
        if (!Files.exists(cache)) return null;
        for (String line : Files.readAllLines(cache)) {
            if (line.startsWith("CMAKE_HOME_DIRECTORY:INTERNAL=")) {
                Path folder = Paths.get(line.substring(line.indexOf('=') + 1))
                                      .resolve("../shared/realdata/pod")
                                      .normalize();
                return Files.isDirectory(folder) ? folder : null;
            }
        }
        return null;
    }
}
