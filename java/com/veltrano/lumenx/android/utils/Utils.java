package com.veltrano.lumenx.android.utils;

/**
 * Leak hunting in the native heap. Both dumps need the C library's heap debugging switched on
 * (system property {@code libc.debug.malloc} non-zero); otherwise they only log that it is off
 * and write nothing. Failures are logged under the tag "Utils", never thrown.
 */
public final class Utils {
    static {
        System.loadLibrary("native_renderer");
    }

    private Utils() {}

    /** Writes a readable report of every live native allocation, largest first, to path. */
    public static native void dumpNativeAllocations(String path);

    /**
     * Writes a binary dump of every live native allocation, with the process's memory map for
     * resolving the stack addresses, to exactly path.
     */
    public static native void dumpNativeAllocationData(String path);
}
