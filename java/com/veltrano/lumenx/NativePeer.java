package com.veltrano.lumenx;

import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;

/**
 * Base of every managed peer: the handle of its native object, and the one check that keeps a
 * destroyed object from reaching the native side. {@code destroy} (or, for the objects of a
 * loaded model, the loader's {@code destroy}) sets the handle to 0; from then on every method
 * that would call a native throws {@link IllegalStateException}, where the native side would
 * otherwise follow a null or freed address and end the process.
 */
public abstract class NativePeer {
    // Handles of native objects that a peer owns and lends out as plain longs (a loaded model's
    // mesh loaders), from lend until the owner ends the loans as it frees them. A cleaner may
    // free the owner on another thread.
    private static final Set<Long> sLentHandles = ConcurrentHashMap.newKeySet();

    private long mNativeHandle;

    /** @param nativeHandle the native object's handle, 0 for none */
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

    /**
     * The handle of a peer passed as an argument to another peer's method, the one check for
     * them all: a null peer throws NullPointerException and a destroyed one
     * IllegalStateException, each naming the argument, where the native would be handed 0 and
     * follow it.
     */
    protected static long handleOf(NativePeer peer, String argument) {
        if (peer == null) throw new NullPointerException(argument + " is null");
        return handleArgument(peer.mNativeHandle, argument);
    }

    /** As {@link #handleOf}, with 0 for a null peer, for the natives that take 0 as none. */
    protected static long handleOrZero(NativePeer peer, String argument) {
        return peer == null ? 0 : handleOf(peer, argument);
    }

    /**
     * A peer's handle passed as a long where 0 does not mean none: 0 is what a destroyed peer
     * hands out, so it throws IllegalStateException naming the argument.
     */
    protected static long handleArgument(long handle, String argument) {
        if (handle == 0) {
            throw new IllegalStateException(
                    argument + " has handle 0: its peer was destroyed (or never made)");
        }
        return handle;
    }

    /** Records a handle lent out as a long (0 is not recorded) and returns it. */
    protected static long lend(long handle) {
        if (handle != 0) sLentHandles.add(handle);
        return handle;
    }

    /** The owner frees the objects behind these lent handles. */
    protected static void endLoans(Iterable<Long> handles) {
        for (Long handle : handles) sLentHandles.remove(handle);
    }

    /**
     * A lent handle passed as an argument: 0, or one whose owner freed its object (or that was
     * never lent), throws IllegalStateException naming the argument, where the native would
     * follow a freed address.
     */
    protected static long lentHandleArgument(long handle, String argument) {
        handleArgument(handle, argument);
        if (!sLentHandles.contains(handle)) {
            throw new IllegalStateException(
                    argument + " is no live handle: its owner was destroyed (or never lent it)");
        }
        return handle;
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
