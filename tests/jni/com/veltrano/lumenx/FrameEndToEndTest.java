package com.veltrano.lumenx;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.graphics.Bitmap;
import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.android.renderer.Es2BitmapTextureImage;
import com.veltrano.lumenx.android.renderer.Es2FboBitmapBuffer;
import com.veltrano.lumenx.android.renderer.Es2FboTextureBuffer;
import com.veltrano.lumenx.renderer.nativees2.Es2BlendState;
import com.veltrano.lumenx.renderer.nativees2.Es2Camera;
import com.veltrano.lumenx.renderer.nativees2.Es2FboRenderTarget;
import com.veltrano.lumenx.renderer.nativees2.Es2GeometryBuffers;
import com.veltrano.lumenx.renderer.nativees2.Es2InterleavedGeometryBuffers;
import com.veltrano.lumenx.renderer.nativees2.Es2NinePatchGeometryBuffers;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderBin;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderState;
import com.veltrano.lumenx.renderer.nativees2.Es2ShaderState;
import com.veltrano.lumenx.renderer.nativees2.Es2Shape3D;
import com.veltrano.lumenx.renderer.nativees2.Es2State;
import com.veltrano.lumenx.renderer.nativees2.Es2Texture2DState;
import com.veltrano.lumenx.testing.HeadlessGl;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * Whole frames driven through the managed peers only, the way the managed framework drives
 * them: render manager, a framebuffer target with a bitmap buffer, a camera with pick regions,
 * shapes with interleaved quads and nine-patch panels, per-pass states, a shader-state bin and
 * a transparency bin, then preDraw, the pass, the bins, postDraw and a read into a bitmap.
 * Covered:
 *  - a quad's packed ARGB corner colours, interpolated across it;
 *  - a textured quad showing the texels of its bitmap, upright;
 *  - depth order: the nearer opaque quad wins whichever is drawn first (and, without the
 *    depth test, the last drawn wins, so the order really differed);
 *  - the nine-patch joining triangles culled;
 *  - blending in the transparency bin over an opaque quad;
 *  - stereo: the two eyes side by side on the window, each offset as the eye separation says;
 *  - render to texture: a frame into a 5-6-5 texture buffer sampled by the next frame.
 *
 * The scene: a 64 x 64 target, the camera at (0, 0, 5) looking down -z with a 90 degree field
 * of view, so the plane z = 0 spans x, y in -5..5 and one unit there is 6.4 pixels.
 */
class FrameEndToEndTest {
    private static final int SIZE = 64;
    private static final float EYE_Z = 5;
    private static final float FIELD_OF_VIEW = (float) (Math.PI / 2);

    private static final int GL_ONE = 1;
    private static final int GL_SRC_ALPHA = 0x0302;
    private static final int GL_ONE_MINUS_SRC_ALPHA = 0x0303;
    private static final int GL_FUNC_ADD = 0x8006;
    private static final int GL_LEQUAL = 0x0203;
    private static final int GL_BACK = 0x0405;
    private static final int GL_NEAREST = 0x2600;
    private static final int GL_RGBA = 0x1908;
    private static final int GL_UNSIGNED_BYTE = 0x1401;

    private static final int SLOT_TEXTURE0 = 0;
    private static final int SLOT_BLEND = 4;
    private static final int SLOT_SHADER = 6;
    private static final int SLOT_RENDER = 9;

    private static final float[] IDENTITY = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    private static final float[] UNIT_SCALE = {1, 1, 1};
    private static final int BACKGROUND = 0xff202020;  // (32, 32, 32)

    private static Es2RenderManager sRenderManager;
    private static Path sShaderCache;
    private static Es2ShaderState sVertexColour;  // vertex colour x Material (white)
    private static Es2ShaderState sTextureOnly;   // the texel, nothing else
    private static Es2ShaderState sNinePatchColour;
    private static Es2RenderState sOpaque;
    private static Es2BlendState sOver;

    private final List<Runnable> mCleanUp = new ArrayList<>();
    private Es2FboRenderTarget mTarget;
    private Es2FboBitmapBuffer mBuffer;
    private Es2Camera mCamera;
    private Es2RenderBin mOpaqueBin;
    private Es2RenderBin mTransparentBin;

    @BeforeAll
    static void context() throws IOException {
        sRenderManager = HeadlessGl.startRenderManager(SIZE, SIZE);
        sShaderCache = Files.createTempDirectory("lumenx-frame");
        sVertexColour = shader(Es2ShaderState.NOLITNOTEXTURE, "colour");
        sTextureOnly = shader(Es2ShaderState.NOLITNOMAT, "texture");
        sNinePatchColour = shader(Es2ShaderState.NINEPATCHNOTEXTURE, "ninepatch");
        sOpaque = renderState(true, true);
        sOver = new Es2BlendState();
        sOver.setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        sOver.setBlendOp(GL_FUNC_ADD, GL_FUNC_ADD);
        sOver.setLive(true, sRenderManager);
    }

    @AfterAll
    static void release() throws IOException {
        for (Es2State state :
                new Es2State[] {sVertexColour, sTextureOnly, sNinePatchColour, sOpaque, sOver}) {
            state.setLive(false, sRenderManager);
            state.destroy();
        }
        HeadlessGl.destroy();
        try (Stream<Path> files = Files.walk(sShaderCache)) {
            for (Path p : files.sorted(Comparator.reverseOrder()).toList()) Files.delete(p);
        }
    }

    @BeforeEach
    void frameTarget() {
        mTarget = new Es2FboRenderTarget();
        mBuffer = new Es2FboBitmapBuffer();
        mBuffer.attachTo(mTarget);
        mTarget.setSize(SIZE, SIZE);
        mTarget.setBackgroundColor(32 / 255f, 32 / 255f, 32 / 255f, 1);
        mCamera = camera(mTarget);
        mOpaqueBin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0);
        mTransparentBin = new Es2RenderBin(Es2RenderBin.PARALLAX_TRANSPARENCY, 0);
    }

    @AfterEach
    void releaseFrame() {
        mOpaqueBin.destroy();
        mTransparentBin.destroy();
        for (int i = mCleanUp.size() - 1; i >= 0; i--) mCleanUp.get(i).run();
        mCamera.setLive(false, sRenderManager);
        mTarget.setLive(false);
        mCamera.destroy();
        mBuffer.destroy();
        assertEquals(0, HeadlessGl.getError());
    }

    // ---------------------------------------------------------------- fixture

    private static Es2ShaderState shader(int type, String name) {
        Es2ShaderState state = new Es2ShaderState(sShaderCache.resolve(name + ".bin").toString());
        state.setShaderProgram(type);
        state.setLive(true, sRenderManager);
        return state;
    }

    private static Es2RenderState renderState(boolean depthTest, boolean cullBack) {
        Es2RenderState state = new Es2RenderState();
        state.setDepthTest(depthTest, GL_LEQUAL);
        state.setCullFace(cullBack, GL_BACK);
        state.setLive(true, sRenderManager);
        return state;
    }

    /** At (0, 0, EYE_Z) looking down -z, with a 2 x 2 grid of pick regions. */
    private static Es2Camera camera(
            com.veltrano.lumenx.renderer.nativees2.Es2RenderTarget target) {
        return HeadlessGl.cameraOnAxis(target, sRenderManager, EYE_Z, FIELD_OF_VIEW, 2, 2);
    }

    /** A width x height quad; corners packed ARGB, bottom-left first, counter-clockwise. */
    private Es2InterleavedGeometryBuffers quad(float width, float height, int bottomLeft,
            int bottomRight, int topRight, int topLeft) {
        Es2InterleavedGeometryBuffers quad = new Es2InterleavedGeometryBuffers();
        quad.createQuad(width, height, 0, 0, 1, 1, bottomLeft, bottomRight, topRight, topLeft);
        quad.setLive(true);
        mCleanUp.add(() -> {
            quad.setLive(false);
            quad.destroy();
        });
        return quad;
    }

    private Es2InterleavedGeometryBuffers quad(float width, float height, int colour) {
        return quad(width, height, colour, colour, colour, colour);
    }

    /** A live shape at (x, 0, z) with the states in the slots of their kind, passes 0 and 1. */
    private Es2Shape3D shape(Es2GeometryBuffers geometry, float x, float z, Es2State... states) {
        Es2Shape3D shape = new Es2Shape3D();
        shape.setGeometryBuffers(geometry.getNativeHandle());
        for (int pass = 0; pass < 2; pass++) {
            for (Es2State state : states) shape.setState(state, slotOf(state), pass);
        }
        shape.setLocalTransform(IDENTITY, new float[] {x, 0, z}, UNIT_SCALE);
        shape.setLive(true, sRenderManager);
        shape.computeTransform();
        mCleanUp.add(() -> {
            shape.setLive(false, sRenderManager);
            shape.setGeometryBuffers(0);
            shape.destroy();
        });
        return shape;
    }

    private static int slotOf(Es2State state) {
        if (state instanceof Es2ShaderState) return SLOT_SHADER;
        if (state instanceof Es2RenderState) return SLOT_RENDER;
        if (state instanceof Es2BlendState) return SLOT_BLEND;
        if (state instanceof Es2Texture2DState) return SLOT_TEXTURE0;
        throw new IllegalArgumentException(state.getClass().getName());
    }

    private static Es2RenderBin bin(Es2Shape3D... shapes) {
        Es2RenderBin bin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0);
        for (Es2Shape3D s : shapes) bin.add(s);
        return bin;
    }

    /** preDraw, each pass with each bin in order, postDraw. */
    private static void drawFrame(Es2Camera camera, int passes, Es2RenderBin... bins) {
        camera.preDraw();
        for (int pass = 0; pass < passes; pass++) {
            camera.setActiveCameraPass(pass);
            for (Es2RenderBin bin : bins) bin.draw(pass, camera.getNativeHandle());
        }
        camera.postDraw();
    }

    /** The main target's frame as RGBA bytes, bottom row first. */
    private byte[] readFrame() {
        Bitmap bitmap = Bitmap.createBitmap(SIZE, SIZE, Bitmap.Config.ARGB_8888);
        mBuffer.readIntoBitmap(bitmap);
        ByteBuffer bytes = ByteBuffer.allocate(bitmap.getByteCount());
        bitmap.copyPixelsToBuffer(bytes);
        return bytes.array();
    }

    /** Pixel (x, y), origin bottom left, as 0xAARRGGBB. */
    private static int pixel(byte[] frame, int x, int y) {
        int i = (y * SIZE + x) * 4;
        return ((frame[i + 3] & 0xff) << 24) | ((frame[i] & 0xff) << 16)
                | ((frame[i + 1] & 0xff) << 8) | (frame[i + 2] & 0xff);
    }

    /**
     * Tolerance in 8-bit levels: colours interpolated across a triangle or blended are quantised
     * and rounded by each rasterizer its own way (llvmpipe and softpipe both come within 0.5);
     * the callers allow 1 for one rounding, 2 or 3 where interpolation and blending add up.
     */
    private static void assertRgb(double r, double g, double b, int argb, double tolerance,
            String where) {
        assertEquals(r, (argb >> 16) & 0xff, tolerance, where + " red");
        assertEquals(g, (argb >> 8) & 0xff, tolerance, where + " green");
        assertEquals(b, argb & 0xff, tolerance, where + " blue");
        assertEquals(255, (argb >>> 24), where + " alpha");
    }

    /** A bitmap-backed texture state, nearest filtering, from RGBA rows (top row first). */
    private Es2Texture2DState bitmapTexture(int width, int height, byte[] rgba) {
        Bitmap bitmap = Bitmap.createBitmap(width, height, Bitmap.Config.ARGB_8888);
        bitmap.copyPixelsFromBuffer(ByteBuffer.wrap(rgba));
        Es2BitmapTextureImage image = new Es2BitmapTextureImage();
        image.setLive(true);
        image.bindImage(bitmap, GL_RGBA, GL_UNSIGNED_BYTE);
        Es2Texture2DState state = nearestTexture(image.getNativeHandle());
        mCleanUp.add(() -> {
            image.setLive(false);
            image.destroy();
        });
        return state;
    }

    private Es2Texture2DState nearestTexture(long imageHandle) {
        Es2Texture2DState state = new Es2Texture2DState();
        state.setTexture(imageHandle);
        state.setMagFilter(GL_NEAREST);
        state.setMinFilter(GL_NEAREST);
        state.setLive(true, sRenderManager);
        mCleanUp.add(() -> {
            state.setLive(false, sRenderManager);
            state.destroy();
        });
        return state;
    }

    // ---------------------------------------------------------------- tests

    @Test
    void quadShowsItsCornerColoursAndATexturedQuadItsTexels() {
        // 10 x 10 at z = 0 fills the frame exactly. Black, red, yellow, green from the bottom
        // left: red grows with x and green with y, the same plane in both triangles, so the
        // pixel (x, y) holds red 255 * s, green 255 * t with s = (x + 0.5) / 64, t likewise.
        Es2Shape3D gradient = shape(quad(10, 10, 0xff000000, 0xffff0000, 0xffffff00, 0xff00ff00),
                0, 0, sVertexColour, sOpaque);
        mOpaqueBin.add(gradient);
        drawFrame(mCamera, 1, mOpaqueBin);
        assertEquals(1, mOpaqueBin.getRenderedShapeCount());
        // The frame-filling quad falls into all four pick regions.
        assertEquals(0b1111, gradient.getRegionMask());
        byte[] frame = readFrame();
        for (int[] p : new int[][] {{3, 5}, {20, 50}, {32, 32}, {47, 12}, {60, 60}}) {
            double s = (p[0] + 0.5) / SIZE, t = (p[1] + 0.5) / SIZE;
            assertRgb(255 * s, 255 * t, 0, pixel(frame, p[0], p[1]), 2,
                    "gradient at " + p[0] + "," + p[1]);
        }

        // A 2 x 2 bitmap, top row red, green; bottom row blue, white; drawn over the whole
        // frame with nearest filtering: each quarter of the frame shows one texel, upright.
        byte[] texels = {
            -1, 0, 0, -1,   0, -1, 0, -1,
            0, 0, -1, -1,   -1, -1, -1, -1,
        };
        mOpaqueBin.remove(gradient);
        mOpaqueBin.add(shape(quad(10, 10, 0xffffffff), 0, 0,
                sTextureOnly, sOpaque, bitmapTexture(2, 2, texels)));
        drawFrame(mCamera, 1, mOpaqueBin);
        frame = readFrame();
        assertEquals(0xffff0000, pixel(frame, 16, 48), "top left texel");
        assertEquals(0xff00ff00, pixel(frame, 48, 48), "top right texel");
        assertEquals(0xff0000ff, pixel(frame, 16, 16), "bottom left texel");
        assertEquals(0xffffffff, pixel(frame, 48, 16), "bottom right texel");
    }

    @Test
    void nearerOpaqueQuadHidesAFartherOneWhateverTheDrawOrder() {
        // Red 2 x 2 at z = 1 (4 units away: 8 pixels a unit, x in 24..40); blue 8 x 8 at
        // z = -1 (6 away: 32 / 6 pixels a unit, x in 10.7..53.3). The shader-state bin keeps
        // the order of adding among shapes of one shader.
        Es2Shape3D near = shape(quad(2, 2, 0xffff0000), 0, 1, sVertexColour, sOpaque);
        Es2Shape3D far = shape(quad(8, 8, 0xff0000ff), 0, -1, sVertexColour, sOpaque);
        for (Es2Shape3D[] order : new Es2Shape3D[][] {{near, far}, {far, near}}) {
            Es2RenderBin bin = bin(order);
            drawFrame(mCamera, 1, bin);
            assertEquals(2, bin.getRenderedShapeCount());
            byte[] frame = readFrame();
            String drawn = order[0] == near ? "near first" : "far first";
            assertEquals(0xffff0000, pixel(frame, 32, 32), drawn + ": centre");
            assertEquals(0xff0000ff, pixel(frame, 15, 32), drawn + ": far only");
            assertEquals(BACKGROUND, pixel(frame, 5, 32), drawn + ": outside both");
            bin.destroy();
        }

        // Without the depth test the later of the two covers the centre: the orders above
        // really were different.
        Es2RenderState noDepth = renderState(false, true);
        mCleanUp.add(() -> {
            noDepth.setLive(false, sRenderManager);
            noDepth.destroy();
        });
        Es2Shape3D nearNoDepth = shape(quad(2, 2, 0xffff0000), 0, 1, sVertexColour, noDepth);
        Es2Shape3D farNoDepth = shape(quad(8, 8, 0xff0000ff), 0, -1, sVertexColour, noDepth);
        Es2RenderBin bin = bin(nearNoDepth, farNoDepth);
        drawFrame(mCamera, 1, bin);
        assertEquals(0xff0000ff, pixel(readFrame(), 32, 32));
        bin.destroy();
    }

    @Test
    void ninePatchJoiningTrianglesAreCulled() {
        // 8 x 8 with a 2 x 2 border at z = 0: columns at x = -4, -2, 2, 4, rows at y = 4, 2,
        // -2, -4. The strip's first joining triangle has the vertices 3 (4, 4), 7 (4, 2) and
        // 4 (-4, 2) and lies over the top row of cells; every joining triangle lies over
        // cells, so where it is culled the cell shows, not the background. Vertex 3 is red,
        // the others blue: the top middle cell (vertices 1, 2, 5, 6) is pure blue, while the
        // joining triangle would put 255 * w3 of red there, w3 = (y - 2) / 2 its weight of
        // vertex 3. No depth test, so a triangle drawn later would cover the cell.
        float[] colours = new float[Es2NinePatchGeometryBuffers.COLOR_ARRAY_LENGTH];
        for (int vertex = 0; vertex < 16; vertex++) {
            colours[4 * vertex] = vertex == 3 ? 1 : 0;
            colours[4 * vertex + 2] = vertex == 3 ? 0 : 1;
            colours[4 * vertex + 3] = 1;
        }
        Es2NinePatchGeometryBuffers panel =
                new Es2NinePatchGeometryBuffers(2, 2, 8, 8, 0, 0, 1, 1);
        panel.setLive(true);
        panel.setColorArray(colours);
        panel.setSize(2, 2, 8, 8, 0, 0, 1, 1);  // the colours reach the buffer at an upload
        mCleanUp.add(() -> {
            panel.setLive(false);
            panel.destroy();
        });
        Es2RenderState culled = renderState(false, true);
        Es2RenderState unculled = renderState(false, false);
        mCleanUp.add(() -> {
            for (Es2RenderState s : new Es2RenderState[] {culled, unculled}) {
                s.setLive(false, sRenderManager);
                s.destroy();
            }
        });

        // Pixel (41, 48): x = (41.5 - 32) / 6.4 = 1.48, y = (48.5 - 32) / 6.4 = 2.58, below
        // the edge from vertex 4 to vertex 3 (y = 2 + (x + 4) / 4 = 3.37): in the triangle.
        double x = (41.5 - 32) / 6.4, y = (48.5 - 32) / 6.4;
        assertTrue(y > 2 && y < 2 + (x + 4) / 4);
        double w3 = (y - 2) / 2;

        Es2RenderBin bin = bin(shape(panel, 0, 0, sNinePatchColour, culled));
        drawFrame(mCamera, 1, bin);
        byte[] frame = readFrame();
        assertEquals(0xff0000ff, pixel(frame, 41, 48), "culled: the cell's own blue");
        assertEquals(BACKGROUND, pixel(frame, 3, 3), "outside the panel");
        bin.destroy();

        bin = bin(shape(panel, 0, 0, sNinePatchColour, unculled));
        drawFrame(mCamera, 1, bin);
        assertRgb(255 * w3, 0, 255 * (1 - w3), pixel(readFrame(), 41, 48), 3,
                "not culled: the joining triangle");
        bin.destroy();
    }

    @Test
    void halfTransparentQuadBlendsOverAnOpaqueOne() {
        // Blue fills the frame at z = 0; red with alpha 0x80 (a = 128 / 255), 4 x 4 at z = 1,
        // blends over it: src * a + dst * (1 - a).
        mOpaqueBin.add(shape(quad(10, 10, 0xff0000ff), 0, 0, sVertexColour, sOpaque));
        mTransparentBin.add(shape(quad(4, 4, 0x80ff0000), 0, 1, sVertexColour, sOpaque, sOver));
        drawFrame(mCamera, 1, mOpaqueBin, mTransparentBin);
        assertEquals(1, mTransparentBin.getRenderedShapeCount());
        byte[] frame = readFrame();
        double a = 128 / 255.0;
        assertRgb(255 * a, 0, 255 * (1 - a), pixel(frame, 32, 32), 1, "blended");
        assertEquals(0xff0000ff, pixel(frame, 4, 4), "opaque only");
    }

    @Test
    void stereoPassesDrawTheEyesSideBySide() {
        // The framebuffer target is one eye wide, so the pair goes to the window: a 64 x 64
        // surface whose target is one eye's 32 x 64 half.
        Es2ActivityNativeRenderTarget window = new Es2ActivityNativeRenderTarget();
        window.setSize(SIZE / 2, SIZE);
        window.setBackgroundColor(32 / 255f, 32 / 255f, 32 / 255f, 1);
        Es2Camera stereo = camera(window);
        stereo.setStereoscopicRendering(true, 0, 0, true);
        // A green 1 x 2 quad at the origin.
        Es2RenderBin bin = bin(shape(quad(1, 2, 0xff00ff00), 0, 0, sVertexColour, sOpaque));
        drawFrame(stereo, 2, bin);
        assertEquals(0, HeadlessGl.getError());

        // Default stereo on a 32 x 64 half, near 1, tan(fov / 2) = 1: screen distance
        // d = 64 / 2 = 32, separation d / 20, convergence d; each eye moves the world by
        // +-separation / 2 and shears its frustum by +-2 * shift / nearWidth, shift =
        // separation / 2 * near / d, nearWidth = 32 / 64 * 2. The x scale is 2 * near / nearWidth.
        double d = 32, separation = d / 20, shift = 0.5 * separation / d, nearWidth = 1;
        double xScale = 2 / nearWidth, z = -EYE_Z;
        for (int eye = 0; eye < 2; eye++) {
            double side = eye == 0 ? 1 : -1;
            double ndc = (xScale * side * separation / 2 + side * 2 * shift / nearWidth * z) / -z;
            double centre = (ndc + 1) / 2 * (SIZE / 2) + eye * (SIZE / 2);
            double halfWidth = xScale * 0.5 / -z * (SIZE / 4);  // quad half width in pixels
            int inside = (int) Math.floor(centre);
            // Where the other eye puts the quad within its own half.
            double mirrored = (-ndc + 1) / 2 * (SIZE / 2) + eye * (SIZE / 2);
            assertTrue(Math.abs(mirrored - centre) > halfWidth + 1);
            assertTrue(inside >= eye * SIZE / 2 && inside < (eye + 1) * SIZE / 2);
            assertEquals(0xff00ff00, HeadlessGl.pixel(inside, 32), "eye " + eye + " at "
                    + centre);
            assertEquals(BACKGROUND, HeadlessGl.pixel((int) Math.floor(mirrored), 32),
                    "eye " + eye + " at the other eye's place " + mirrored);
            assertEquals(BACKGROUND, HeadlessGl.pixel(inside, 60), "eye " + eye + " above");
        }
        bin.destroy();
        stereo.setLive(false, sRenderManager);
        stereo.destroy();
    }

    @Test
    void frameRenderedIntoATextureIsSampledByTheNextFrame() {
        // First frame: a 16 x 16 target into a 5-6-5 texture, background (0.2, 0.4, 0.6), a
        // red quad over its left half (x in -5..0 at z = 0).
        Es2FboRenderTarget offscreen = new Es2FboRenderTarget();
        Es2FboTextureBuffer texture = new Es2FboTextureBuffer();
        texture.attachTo(offscreen);
        offscreen.setSize(16, 16);
        offscreen.setBackgroundColor(0.2f, 0.4f, 0.6f, 1);
        Es2Camera offscreenCamera = camera(offscreen);
        Es2RenderBin first = bin(shape(quad(5, 10, 0xffff0000), -2.5f, 0, sVertexColour,
                sOpaque));
        drawFrame(offscreenCamera, 1, first);
        assertEquals(1, first.getRenderedShapeCount());

        // Second frame: the texture over the whole main target, nearest filtering.
        mOpaqueBin.add(shape(quad(10, 10, 0xffffffff), 0, 0, sTextureOnly, sOpaque,
                nearestTexture(texture.getTextureHandle())));
        drawFrame(mCamera, 1, mOpaqueBin);
        byte[] frame = readFrame();

        // Stored as round(c * 31), round(c * 63), round(c * 31), read back as n / 31 (or 63)
        // and written as round(255 * that): 0.2 -> 6 -> 49, 0.4 -> 25 -> 101, 0.6 -> 19 -> 156;
        // alpha 1. Red 1, 0, 0 is exact.
        double r = Math.round(Math.round(0.2 * 31) * 255 / 31.0);
        double g = Math.round(Math.round(0.4 * 63) * 255 / 63.0);
        double b = Math.round(Math.round(0.6 * 31) * 255 / 31.0);
        assertRgb(r, g, b, pixel(frame, 48, 32), 1, "background of the first frame");
        assertEquals(0xffff0000, pixel(frame, 16, 32), "red half of the first frame");

        first.destroy();
        offscreenCamera.setLive(false, sRenderManager);
        offscreen.setLive(false);
        offscreenCamera.destroy();
        texture.setLive(false);
        texture.destroy();
    }
}
