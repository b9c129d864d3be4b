package com.veltrano.lumenx.testing;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/** The real POD files kept outside the project: ../shared/realdata/pod from its root. */
public final class RealPodFiles {
    private RealPodFiles() {}

    /** The named file, or null where the folder (or the build folder's cache) is absent. */
    public static Path find(String name) throws IOException {
        Path cache = Paths.get(System.getProperty("nr.build.dir", "."), "CMakeCache.txt");
        if (!Files.exists(cache)) return null;
        for (String line : Files.readAllLines(cache)) {
            if (line.startsWith("CMAKE_HOME_DIRECTORY:INTERNAL=")) {
                Path file = Paths.get(line.substring(line.indexOf('=') + 1))
                                    .resolve("../shared/realdata/pod")
                                    .resolve(name)
                                    .normalize();
                return Files.isRegularFile(file) ? file : null;
            }
        }
        return null;
    }
}
