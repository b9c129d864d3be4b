package com.veltrano.lumenx.host;

/**
 * Holds back the lines the native libraries write to the Android log (on the host: stderr)
 * between {@link #startCapture} and {@link #stopCapture}, so that an expected failure can be
 * reported as one message. One capture at a time.
 */
public final class NativeLog {
    static {
        System.loadLibrary("nr_host_gl");
    }

    private NativeLog() {}

    public static native void startCapture();

    /** Ends the capture; the lines held back, each "tag: text". */
    public static native String[] stopCapture();
}
