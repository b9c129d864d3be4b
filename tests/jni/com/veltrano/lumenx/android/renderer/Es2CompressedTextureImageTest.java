package com.veltrano.lumenx.android.renderer;

import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.veltrano.lumenx.GLException;
import com.veltrano.lumenx.testing.HeadlessGl;
import java.nio.ByteBuffer;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * A compressed texture image from Java: one ETC1 block uploads from a direct buffer and from an
 * array-backed one without a GL error, a size beyond the buffer is refused without an
 * exception, and a GL error of the upload reaches Java as a GLException. What the texture
 * holds is sampled by the native tests.
 */
class Es2CompressedTextureImageTest {
    private static final int GL_ETC1_RGB8_OES = 0x8D64;
    private static final int GL_RGBA = 0x1908;
    /** One 4 x 4 block, individual mode: red left half, blue right half. */
    private static final byte[] BLOCK = {(byte) 0xF0, 0, 0x0F, 0, 0, 0, 0, 0};

    private final Es2CompressedTextureImage mImage = new Es2CompressedTextureImage();

    @BeforeAll
    static void context() {
        HeadlessGl.startRenderManager(8, 8);
    }

    @AfterAll
    static void release() {
        HeadlessGl.destroy();
    }

    @AfterEach
    void destroy() {
        mImage.setLive(false);
        mImage.destroy();
        assertEquals(0, HeadlessGl.getError());
    }

    @Test
    void blockUploadsFromDirectAndArrayBackedBuffers() {
        mImage.setLive(true);
        ByteBuffer direct = ByteBuffer.allocateDirect(8);
        direct.put(BLOCK).flip();
        mImage.bindImage(direct, 8, 4, 4, GL_ETC1_RGB8_OES);
        assertEquals(0, HeadlessGl.getError());
        mImage.bindImage(ByteBuffer.wrap(BLOCK), 8, 4, 4, GL_ETC1_RGB8_OES);
        assertEquals(0, HeadlessGl.getError());
    }

    @Test
    void sizeBeyondTheBufferIsRefusedWithoutAnException() {
        mImage.setLive(true);
        assertDoesNotThrow(() -> mImage.bindImage(ByteBuffer.wrap(BLOCK), 64, 8, 8,
                GL_ETC1_RGB8_OES));
        assertDoesNotThrow(() -> mImage.bindImage(null, 8, 4, 4, GL_ETC1_RGB8_OES));
    }

    @Test
    void glErrorOfTheUploadIsThrown() {
        mImage.setLive(true);
        GLException e = assertThrows(GLException.class,
                () -> mImage.bindImage(ByteBuffer.wrap(BLOCK), 8, 4, 4, GL_RGBA));
        assertEquals("GL_ERROR TextureImage.bindCompressedImage() GL_INVALID_ENUM\n\n",
                e.getMessage());
    }
}
