package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.graphics.Bitmap;
import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.android.renderer.Es2BitmapTextureImage;
import com.veltrano.lumenx.android.renderer.Es2CompressedTextureImage;
import com.veltrano.lumenx.android.renderer.Es2FboBitmapBuffer;
import com.veltrano.lumenx.testing.HeadlessGl;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The peers' helpers against what they stand for: lookAt's local transform for eyes on two
 * axes, the bin's pick choosing the nearest shape in front of the eye (not the first added,
 * not one behind the eye) and forgetting removed ones, and placeStates refusing what has no
 * slot of its own. The set-up helpers, each through the pixels it leads to: bitmap images
 * uploaded with the format and type of their config; KTX images whose texture state samples
 * level 0 after a single level or a partial chain and the small levels after a full chain;
 * a point light lighting a quad facing it and not one facing away, through a light state
 * built with it, on an opaque material; and an off-screen target read back whole at each size
 * it is given. The example app's test shows them drawing and picking a real model.
 */
class ManagedHelpersTest {
    private static Es2RenderManager sRenderManager;
    @TempDir static Path sShaderCache;
    private final List<Runnable> mCleanUp = new ArrayList<>();

    @BeforeAll
    static void context() {
        sRenderManager = HeadlessGl.startRenderManager(16, 16);
    }

    @AfterAll
    static void release() {
        HeadlessGl.destroy();
    }

    @AfterEach
    void destroy() {
        for (int i = mCleanUp.size() - 1; i >= 0; i--) mCleanUp.get(i).run();
    }

    // The camera's view is the inverse of its placement: rotation transposed, and the eye
    // carried to the origin. Column-major, element 4 * column + row.
    private static void assertLookAt(float[] eye, float[] rotation) {
        Es2Camera camera = new Es2Camera();
        camera.lookAt(eye, new float[] {0, 0, 0}, new float[] {0, 1, 0});
        camera.computeTransform();
        float[] view = new float[16];
        camera.getWorldTransform(view);
        float[] expected = new float[16];
        expected[15] = 1;
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) expected[4 * c + r] = rotation[3 * r + c];
            for (int k = 0; k < 3; k++) expected[12 + r] -= rotation[3 * r + k] * eye[k];
        }
        assertArrayEquals(expected, view, 1e-5f);
        camera.destroy();
    }

    @Test
    void lookAtTurnsTheCamerasMinusZTowardsTheCentre() {
        // From +x: the camera's x (right) is -z, its y is y, its z (backwards) is +x.
        assertLookAt(new float[] {3, 0, 0}, new float[] {0, 0, -1, 0, 1, 0, 1, 0, 0});
        // From +y +z at 45 degrees: backwards is (0, s, s), right x, up (0, s, -s).
        float s = (float) Math.sqrt(0.5);
        assertLookAt(new float[] {0, 4, 4}, new float[] {1, 0, 0, 0, s, -s, 0, s, s});
    }

    private Es2Shape3D quadAt(float z) {
        Es2InterleavedGeometryBuffers quad = new Es2InterleavedGeometryBuffers();
        quad.createQuad(2, 2, 0, 0, 1, 1, -1, -1, -1, -1);
        quad.setLive(true);
        Es2Shape3D shape = new Es2Shape3D();
        shape.setGeometryBuffers(quad);
        shape.setLocalTranslation(0, 0, z);
        shape.computeTransform();
        mCleanUp.add(() -> {
            shape.destroy();
            quad.setLive(false);
            quad.destroy();
        });
        return shape;
    }

    @Test
    void pickAnswersTheNearestShapeInFrontOfTheEye() {
        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        target.setSize(16, 16);
        Es2Camera camera = HeadlessGl.cameraOnAxis(target, sRenderManager, 5, 1.5f, 1, 1);
        mCleanUp.add(camera::destroy);
        Es2RenderBin bin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0);
        mCleanUp.add(bin::destroy);
        Es2Shape3D behind = quadAt(8), far = quadAt(-1), near = quadAt(1);
        for (Es2Shape3D shape : new Es2Shape3D[] {behind, far, near}) bin.add(shape);
        assertSame(near, bin.pick(camera, 8, 8));
        bin.remove(near);
        assertSame(far, bin.pick(camera, 8, 8));
        bin.remove(far);
        assertNull(bin.pick(camera, 8, 8), "the quad behind the eye is not picked");
    }

    @Test
    void placeStatesRefusesStatesWithoutASlotOfTheirOwn() {
        Es2Shape3D shape = new Es2Shape3D();
        Es2BlendState blend = new Es2BlendState();
        Es2Texture2DState[] textures = new Es2Texture2DState[5];
        for (int i = 0; i < 5; i++) textures[i] = new Es2Texture2DState();
        mCleanUp.add(() -> {
            shape.destroy();
            blend.destroy();
            for (Es2Texture2DState texture : textures) texture.destroy();
        });
        assertThrows(IllegalArgumentException.class, () -> shape.placeStates(0, blend));
        assertThrows(IllegalArgumentException.class, () -> shape.placeStates(0, textures));
    }

    // ---------------------------------------------------------------- set-up helpers

    private <T extends Es2State> T live(T state) {
        state.setLive(true, sRenderManager);
        mCleanUp.add(() -> {
            state.setLive(false, sRenderManager);
            state.destroy();
        });
        return state;
    }

    private Es2ShaderState shader(int type) {
        return live(new Es2ShaderState(type, sShaderCache.resolve(type + ".bin").toString()));
    }

    private void release(Es2BitmapTextureImage image) {
        mCleanUp.add(() -> {
            image.setLive(false);
            image.destroy();
        });
    }

    /**
     * Draws a size x size quad facing +z at the origin, white vertices, with the states, seen
     * from (0, 0, 5) across the whole 16 x 16 window, and answers the window's centre pixel
     * (8, 8) as 0xAARRGGBB. The states go last in the clean-up, after the shape.
     */
    private int centreOfQuad(float size, float fieldOfView, Es2State... states) {
        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        target.setSize(16, 16);
        Es2Camera camera = HeadlessGl.cameraOnAxis(target, sRenderManager, 5, fieldOfView, 1, 1);
        Es2InterleavedGeometryBuffers quad = new Es2InterleavedGeometryBuffers();
        quad.createQuad(size, size, 0, 0, 1, 1, -1, -1, -1, -1);
        quad.setLive(true);
        Es2Shape3D shape = new Es2Shape3D();
        shape.setGeometryBuffers(quad);
        shape.placeStates(Es2Shape3D.PASS_MONO, states);
        shape.setLive(true, sRenderManager);
        shape.computeTransform();
        Es2RenderBin bin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, Es2Shape3D.PASS_MONO);
        bin.add(shape);
        camera.drawFrame(bin);
        int pixel = HeadlessGl.pixel(8, 8);
        assertEquals(0, HeadlessGl.getError());
        bin.destroy();
        shape.destroy();
        quad.setLive(false);
        quad.destroy();
        camera.destroy();
        return pixel;
    }

    private static void assertArgb(int expected, int actual, String what) {
        for (int shift = 0; shift < 32; shift += 8) {
            int e = (expected >>> shift) & 0xff, a = (actual >>> shift) & 0xff;
            assertTrue(Math.abs(e - a) <= 2, what + ": " + Integer.toHexString(actual)
                    + ", expected " + Integer.toHexString(expected));
        }
    }

    private static int argb(double r, double g, double b) {
        return 0xff000000 | (int) Math.round(255 * r) << 16 | (int) Math.round(255 * g) << 8
                | (int) Math.round(255 * b);
    }

    private static Bitmap bitmapOf(Bitmap.Config config, byte... bytes) {
        Bitmap bitmap = Bitmap.createBitmap(1, 1, config);
        bitmap.copyPixelsFromBuffer(ByteBuffer.wrap(bytes));
        return bitmap;
    }

    @Test
    void bitmapImagesUploadWithTheFormatAndTypeOfTheirConfig() {
        // NOLITNOMAT shows the texture as it is. RGB_565 0xF810 (bytes in native order): red 31
        // of 31, green 0, blue 16 of 31, which GL widens to 255 * 16 / 31 = 131.6.
        short rgb565 = (short) 0xF810;
        ByteBuffer pixel565 = ByteBuffer.allocate(2).order(ByteOrder.nativeOrder());
        pixel565.putShort(rgb565);
        Object[][] cases = {
            {"ARGB_8888", bitmapOf(Bitmap.Config.ARGB_8888, (byte) 255, (byte) 128, (byte) 32,
                    (byte) 255), argb(1, 128 / 255.0, 32 / 255.0)},
            {"RGB_565", bitmapOf(Bitmap.Config.RGB_565, pixel565.array()),
                argb(1, 0, 16 / 31.0)},
        };
        Es2ShaderState unlit = shader(Es2ShaderState.NOLITNOMAT);
        for (Object[] c : cases) {
            Es2BitmapTextureImage image = Es2BitmapTextureImage.fromBitmap((Bitmap) c[1]);
            release(image);
            Es2Texture2DState texture = live(image.newTextureState());
            assertArgb((int) c[2], centreOfQuad(2, 1.5f, unlit, texture), (String) c[0]);
            image.bindImage((Bitmap) c[1]);  // the same pair again: GL takes it
            assertEquals(0, HeadlessGl.getError(), (String) c[0]);
        }
        Bitmap alpha = Bitmap.createBitmap(1, 1, Bitmap.Config.ALPHA_8);
        assertThrows(IllegalArgumentException.class, () -> Es2BitmapTextureImage.fromBitmap(alpha));
        Es2BitmapTextureImage image = new Es2BitmapTextureImage();
        release(image);
        image.setLive(true);
        assertThrows(IllegalArgumentException.class, () -> image.bindImage(alpha));
    }

    // One ETC1 block of a single colour: individual mode, both halves the colour's 4-bit
    // channels, table 0 and every pixel's index 0, which adds 2 to each channel.
    private static final byte[] ETC1_RED = {(byte) 0xFF, 0, 0, 0, 0, 0, 0, 0};
    private static final byte[] ETC1_BLUE = {0, 0, (byte) 0xFF, 0, 0, 0, 0, 0};

    /** A KTX 1.1 file of a size x size ETC1 texture: level 0 red, the levels below it blue. */
    private static ByteBuffer ktx(int size, int levels) {
        ByteBuffer file = ByteBuffer.allocate(4096).order(ByteOrder.LITTLE_ENDIAN);
        file.put(new byte[] {(byte) 0xAB, 'K', 'T', 'X', ' ', '1', '1', (byte) 0xBB, '\r', '\n',
            0x1A, '\n'});
        // Endianness; type, type size, format (0, 1, 0: compressed); internal and base format;
        // width, height, depth; array elements, faces, levels; key/value bytes.
        for (int word : new int[] {0x04030201, 0, 1, 0, 0x8D64, 0x1907, size, size, 0, 0, 1,
                levels, 0}) {
            file.putInt(word);
        }
        for (int level = 0; level < levels; level++) {
            int blocks = (Math.max(size >> level, 1) + 3) / 4;
            file.putInt(8 * blocks * blocks);
            for (int i = 0; i < blocks * blocks; i++) file.put(level == 0 ? ETC1_RED : ETC1_BLUE);
        }
        file.flip();
        return file;
    }

    @Test
    void aKtxImagesStateSamplesTheLevelsItsChainAllows() {
        // The 16-texel quad covers 3.4 pixels (2 units at 5, 1.5 radians across 16 pixels):
        // minified by 2^2.2. With its full chain of 5 levels the state mipmaps and samples the
        // blue levels 2 and 3; one level, or a chain that stops short, has only level 0 to
        // sample, red (a mipmap filter there would make the texture incomplete: black).
        Object[][] cases = {
            {"one level", 1, argb(1, 2 / 255.0, 2 / 255.0)},
            {"a partial chain", 3, argb(1, 2 / 255.0, 2 / 255.0)},
            {"the full chain", 5, argb(2 / 255.0, 2 / 255.0, 1)},
        };
        Es2ShaderState unlit = shader(Es2ShaderState.NOLITNOMAT);
        for (Object[] c : cases) {
            Es2CompressedTextureImage image = Es2CompressedTextureImage.fromKtx(ktx(16, (int) c[1]));
            mCleanUp.add(() -> {
                image.setLive(false);
                image.destroy();
            });
            Es2Texture2DState texture = live(image.newTextureState());
            assertArgb((int) c[2], centreOfQuad(2, 1.5f, unlit, texture), (String) c[0]);
        }
        ByteBuffer truncated = ktx(16, 5);
        truncated.limit(truncated.limit() - 1);
        assertNull(Es2CompressedTextureImage.fromKtx(truncated));
    }

    @Test
    void aPointLightLightsWhatFacesItAndNotWhatFacesAway() {
        // PERVERTEX on a white texture and white vertices, times the material (1, 0.5, 0.25):
        // the light's colour c times N.L, plus its ambient a, plus the highlight c times
        // (N.H)^16. A 0.2-unit quad seen across 0.2 radians: at the eye N.L and N.H are 1 to
        // within 5e-4; behind the quad N.L is 0 and only the ambient colour is left.
        float[] c = {0.3f, 0.2f, 0.1f}, a = {0.1f, 0.1f, 0.1f}, m = {1, 0.5f, 0.25f};
        Object[][] cases = {
            {"at the eye", new float[] {0, 0, 5}, 2},
            {"behind the quad", new float[] {0, 0, -5}, 0},
        };
        Es2ShaderState perVertex = shader(Es2ShaderState.PERVERTEX);
        Bitmap white = Bitmap.createBitmap(new int[] {-1}, 1, 1, Bitmap.Config.ARGB_8888);
        Es2BitmapTextureImage image = Es2BitmapTextureImage.fromBitmap(white);
        release(image);
        Es2Texture2DState texture = live(image.newTextureState());
        Es2MaterialState material = live(new Es2MaterialState(m[0], m[1], m[2]));
        for (Object[] row : cases) {
            Es2Light light = Es2Light.pointAt((float[]) row[1], c, a);
            // The built-in types light from the light's position whatever its type: the type
            // shows only through the getter.
            assertEquals(Es2Light.LIGHT_POINT, light.getType());
            Es2LightState lights = live(new Es2LightState(light));
            mCleanUp.add(light::destroy);  // after its state, which runs first
            int terms = (int) row[2];  // of the light's colour: N.L and the highlight, or none
            assertArgb(argb(m[0] * (terms * c[0] + a[0]), m[1] * (terms * c[1] + a[1]),
                    m[2] * (terms * c[2] + a[2])), centreOfQuad(0.2f, 0.2f, perVertex, texture,
                    material, lights), (String) row[0]);
        }
        Es2Light destroyed = new Es2Light();
        destroyed.destroy();
        assertThrows(IllegalStateException.class, () -> new Es2LightState(destroyed));
        assertThrows(NullPointerException.class, () -> new Es2LightState((Es2Light) null));
    }

    @Test
    void anOffScreenTargetIsReadBackWholeAtEachSizeItStores() {
        Es2FboBitmapBuffer buffer = new Es2FboBitmapBuffer();
        mCleanUp.add(buffer::destroy);
        assertThrows(IllegalStateException.class, buffer::readFrame, "no target yet");
        assertThrows(IllegalArgumentException.class,
                () -> buffer.newTarget(0, 4, 0, 0, 0, 1));
        Es2FboRenderTarget target = buffer.newTarget(6, 4, 0.2f, 0.4f, 0.6f, 1);
        mCleanUp.add(() -> target.setLive(false));  // before the buffer goes
        // The camera's own live switch leaves the target as newTarget made it.
        Es2Camera camera = new Es2Camera();
        mCleanUp.add(camera::destroy);
        camera.setRenderTarget(target);
        camera.setPickRegionSize(1, 1);
        camera.computeTransform();
        camera.setLive(true, sRenderManager);
        // Each channel stored as round(c * 255); a negative size is refused and the old one
        // kept, a 0 stored as 1.
        int[][] sizes = {{6, 4, 6, 4}, {3, 2, 3, 2}, {-1, 5, 3, 2}, {0, 0, 1, 1}};
        for (int[] size : sizes) {
            if (size[0] != 6) target.setSize(size[0], size[1]);
            camera.drawFrame();
            Bitmap frame = buffer.readFrame();
            String what = size[0] + " x " + size[1];
            assertEquals(size[2], frame.getWidth(), what);
            assertEquals(size[3], frame.getHeight(), what);
            assertEquals(Bitmap.Config.ARGB_8888, frame.getConfig(), what);
            byte[] expected = new byte[4 * size[2] * size[3]];
            for (int i = 0; i < expected.length; i += 4) {
                System.arraycopy(new byte[] {51, 102, (byte) 153, (byte) 255}, 0, expected, i, 4);
            }
            ByteBuffer pixels = ByteBuffer.allocate(expected.length);
            frame.copyPixelsToBuffer(pixels);
            assertArrayEquals(expected, pixels.array(), what + ": " + Arrays.toString(
                    Arrays.copyOf(pixels.array(), 4)));
        }
    }
}
