package com.veltrano.lumenx;

/** Entry to the native renderer: loads the library and reports its interface version. */
public final class World3D {
    static {
        System.loadLibrary("native_renderer");
    }

    private World3D() {}

    public static native int getApiVersion();
}
