package com.veltrano.lumenx;

/** Raised by the native renderer when a GL call left an error behind. */
public class GLException extends RuntimeException {
    public GLException(String message) {
        super(message);
    }
}
