package com.veltrano.lumenx.android.utils;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.nio.file.Path;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The two dump natives bound and called as the managed side calls them. The test JVM runs
 * without heap debugging, so both must return quietly and leave the folder empty; what the dumps
 * write with it on is shown by the native tests.
 */
class UtilsTest {
    @TempDir Path folder;

    @BeforeEach
    void heapDebuggingIsOff() {
        String value = System.getenv("LIBC_DEBUG_MALLOC");
        assumeTrue(value == null || value.trim().isEmpty() || value.trim().startsWith("0"),
                "LIBC_DEBUG_MALLOC is set for this run");
    }

    @Test
    void eachDumpWithATempPathWritesNothingWhileHeapDebuggingIsOff() {
        Utils.dumpNativeAllocations(folder.resolve("report.txt").toString());
        Utils.dumpNativeAllocationData(folder.resolve("a.dat").toString());
        assertArrayEquals(new String[0], folder.toFile().list());
    }

    @Test
    void nullPathsReturnWithoutCrashing() {
        Utils.dumpNativeAllocations(null);
        Utils.dumpNativeAllocationData(null);
        assertArrayEquals(new String[0], new File(folder.toString()).list());
    }
}
