package com.veltrano.lumenx;

/**
 * Base of every managed peer: the handle of its native object, and the one check that keeps a
 * destroyed object from reaching the native side. {@code destroy} (or, for the objects of a
 * loaded model, the loader's {@code destroy}) sets the handle to 0; from then on every method
 * that would call a native throws {@link IllegalStateException}, where the native side would
 * otherwise follow a null or freed address and end the process.
 */
public abstract class NativePeer {
    private long mNativeHandle;

    protected NativePeer(long nativeHandle) {
        mNativeHandle = nativeHandle;
    }

    /** The native object's handle; 0 once it is destroyed (or was never made). */
    public long getNativeHandle() {
        return mNativeHandle;
    }

    /** The handle to hand a native: refuses a peer whose native object is gone. */
    protected final long handle() {
        if (mNativeHandle == 0) {
            throw new IllegalStateException(getClass().getSimpleName() + " used after destroy");
        }
        return mNativeHandle;
    }

    /** The handle of a peer passed as an argument: null throws NullPointerException. */
    protected static long handleOf(NativePeer peer) {
        return peer.handle();
    }

    /** As {@link #handleOf}, with 0 for a null peer, for the natives that take 0 as none. */
    protected static long handleOrZero(NativePeer peer) {
        return peer == null ? 0 : peer.handle();
    }

    /**
     * Forgets the handle and returns it, 0 when already forgotten: a destroy frees the object
     * once, and a second destroy does nothing.
     */
    protected final long release() {
        long handle = mNativeHandle;
        mNativeHandle = 0;
        return handle;
    }

    /** Forgets the handles of peers whose native objects their owner has freed. */
    protected static void forgetAll(Iterable<? extends NativePeer> peers) {
        for (NativePeer peer : peers) peer.release();
    }
}
