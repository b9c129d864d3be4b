package com.veltrano.lumenx;

/** Raised by the native renderer when a GL call left an error behind. */
public class GLException extends RuntimeException {
    /** @param message "GL_ERROR" with the check's label and the GL error */
    public GLException(String message) {
        super(message);
    }
}
