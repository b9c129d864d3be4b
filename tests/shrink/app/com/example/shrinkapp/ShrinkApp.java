package com.example.shrinkapp;

import android.graphics.Bitmap;
import com.veltrano.lumenx.GLException;
import com.veltrano.lumenx.android.renderer.Es2BitmapTextureImage;
import com.veltrano.lumenx.android.renderer.Es2FboBitmapBuffer;
import com.veltrano.lumenx.renderer.nativees2.Es2Camera;
import com.veltrano.lumenx.renderer.nativees2.Es2FboRenderTarget;
import com.veltrano.lumenx.renderer.nativees2.Es2InterleavedGeometryBuffers;
import com.veltrano.lumenx.renderer.nativees2.Es2Node;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderBin;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderState;
import com.veltrano.lumenx.renderer.nativees2.Es2ShaderState;
import com.veltrano.lumenx.renderer.nativees2.Es2Shape3D;
import com.veltrano.lumenx.utils.podloader.PodLoader;
import java.nio.ByteBuffer;

/**
 * A small app as a shrinker sees it: one entry point its own rules keep, and through it the
 * library's peers that a frame needs. On the GL thread with a context current, it draws one
 * frame into a bitmap: a red 5 x 5 quad, the child of a group node moved 2.5 to the right, seen
 * by a camera at (0, 0, 5) looking down -z with a 90 degree field of view and pick regions, from
 * a shader-state bin; it also loads a POD file and computes its hierarchy, and meets a GL error
 * (a texture wider than any the driver takes), which the library throws as GLException.
 */
public final class ShrinkApp {
    public static final int SIZE = 32;

    private static final int GL_LEQUAL = 0x0203;
    private static final int GL_ALPHA = 0x1906;
    private static final int GL_UNSIGNED_BYTE = 0x1401;
    private static final int GL_BACK = 0x0405;
    private static final int SLOT_SHADER = 6;
    private static final int SLOT_RENDER = 9;
    private static final float[] IDENTITY = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    private static final float[] UNIT_SCALE = {1, 1, 1};

    /** A group that counts the library's calls back into it, as an app's node would. */
    static final class Group extends Es2Node {
        int mTransformChanges;

        @Override
        public void transformChanged() {
            mTransformChanges++;
        }
    }

    private ShrinkApp() {}

    /**
     * Draws the frame; returns the pixel at (x, y) (origin bottom left) of each point as
     * 0xAARRGGBB, then the group's transformChanged calls, the shapes the bin drew, the POD
     * file's shapes and 1 when the GL error came as a GLException of the library's message.
     */
    public static int[] drawFrame(byte[] podFile, String shaderCache, int[][] points) {
        Es2RenderManager renderManager = new Es2RenderManager(false);
        renderManager.init();

        Es2FboRenderTarget target = new Es2FboRenderTarget();
        Es2FboBitmapBuffer buffer = new Es2FboBitmapBuffer();
        buffer.attachTo(target);
        target.setSize(SIZE, SIZE);
        target.setBackgroundColor(0.2f, 0.4f, 0.6f, 1);
        Es2Camera camera = new Es2Camera();
        camera.setRenderTarget(target);
        camera.setFrustum(1, 100, (float) (Math.PI / 2));
        camera.setPickRegionSize(2, 2);
        camera.setLocalTransform(IDENTITY, new float[] {0, 0, 5}, UNIT_SCALE);
        camera.computeTransform();
        target.setLive(true);
        camera.setLive(true, renderManager);

        Es2ShaderState shader = new Es2ShaderState(shaderCache);
        shader.setShaderProgram(Es2ShaderState.NOLITNOTEXTURE);
        shader.setLive(true, renderManager);
        Es2RenderState opaque = new Es2RenderState();
        opaque.setDepthTest(true, GL_LEQUAL);
        opaque.setCullFace(true, GL_BACK);
        opaque.setLive(true, renderManager);

        Es2InterleavedGeometryBuffers quad = new Es2InterleavedGeometryBuffers();
        quad.createQuad(5, 5, 0, 0, 1, 1, 0xffff0000, 0xffff0000, 0xffff0000, 0xffff0000);
        quad.setLive(true);
        Group group = new Group();
        group.setLocalTransform(IDENTITY, new float[] {2.5f, 0, 0}, UNIT_SCALE);
        group.setTransformCallbackEnabled(true);
        Es2Shape3D shape = new Es2Shape3D();
        shape.setGeometryBuffers(quad);
        shape.setState(shader, SLOT_SHADER, 0);
        shape.setState(opaque, SLOT_RENDER, 0);
        shape.setLive(true, renderManager);
        group.addChild(shape);
        group.computeTransform();
        Es2RenderBin bin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0);
        bin.add(shape);

        camera.preDraw();
        camera.setActiveCameraPass(0);
        bin.draw(0, camera);
        camera.postDraw();
        Bitmap bitmap = Bitmap.createBitmap(SIZE, SIZE, Bitmap.Config.ARGB_8888);
        buffer.readIntoBitmap(bitmap);
        ByteBuffer frame = ByteBuffer.allocate(bitmap.getByteCount());
        bitmap.copyPixelsToBuffer(frame);

        PodLoader loader = new PodLoader(podFile);
        Es2Node scene = new Es2Node();
        loader.attachTo(scene);
        loader.setFrame(0);
        scene.computeTransform();
        int podShapes = loader.getNumShapes();

        int glException = 0;
        Es2BitmapTextureImage image = new Es2BitmapTextureImage();
        image.setLive(true);
        try {
            image.bindImage(Bitmap.createBitmap(1 << 16, 1, Bitmap.Config.ALPHA_8), GL_ALPHA,
                    GL_UNSIGNED_BYTE);
        } catch (GLException e) {
            if (e.getMessage().startsWith("GL_ERROR TextureImage.bindImage()")) glException = 1;
        }
        image.setLive(false);
        image.destroy();

        int[] result = new int[points.length + 4];
        for (int i = 0; i < points.length; i++) {
            int at = (points[i][1] * SIZE + points[i][0]) * 4;
            result[i] = ((frame.get(at + 3) & 0xff) << 24) | ((frame.get(at) & 0xff) << 16)
                    | ((frame.get(at + 1) & 0xff) << 8) | (frame.get(at + 2) & 0xff);
        }
        result[points.length] = group.mTransformChanges;
        result[points.length + 1] = bin.getRenderedShapeCount();
        result[points.length + 2] = podShapes;
        result[points.length + 3] = glException;

        loader.destroy();
        scene.destroy();
        bin.destroy();
        group.destroy();
        shape.setLive(false, renderManager);
        shape.destroy();
        quad.setLive(false);
        quad.destroy();
        shader.setLive(false, renderManager);
        shader.destroy();
        opaque.setLive(false, renderManager);
        opaque.destroy();
        camera.setLive(false, renderManager);
        target.setLive(false);
        camera.destroy();
        buffer.destroy();
        return result;
    }
}
