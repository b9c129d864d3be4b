package com.veltrano.lumenx.examples;

import static com.veltrano.lumenx.renderer.nativees2.Es2Shape3D.*;

import android.graphics.Bitmap;
import com.veltrano.lumenx.android.renderer.*;
import com.veltrano.lumenx.host.FrameImage;
import com.veltrano.lumenx.host.HeadlessSurface;
import com.veltrano.lumenx.renderer.nativees2.*;
import com.veltrano.lumenx.utils.podloader.*;
import java.awt.image.BufferedImage;
import java.nio.ByteBuffer;
import java.nio.file.*;
import java.util.*;

/**
 * A small app on the managed API alone: a skinned POD model with its KTX texture, animated; a
 * textured quad and a nine-patch panel in front of it; two cameras, each rendering off-screen
 * into a bitmap written as a PNG; and picking at window pixels. The model's texture is the KTX
 * file beside it of the same stem.
 *
 * <pre>
 * java -Djava.library.path=build/lib -cp build/java/lumenx.jar:build/java/lumenx-host.jar \
 *     com.veltrano.lumenx.examples.AppExample ../shared/realdata/pod/BoxCharacter.pod out
 * </pre>
 */
public final class AppExample implements AutoCloseable {
    static final int W = 320, H = 240;
    final HeadlessSurface surface = new HeadlessSurface(16, 16);  // a GL context, current here
    final Es2RenderManager manager = new Es2RenderManager(false);
    final Es2RenderBin bin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, PASS_MONO);
    final List<Es2Shape3D> shapes = new ArrayList<>();
    final List<Es2State> states = new ArrayList<>();
    final Es2Node root = new Es2Node();
    final Es2Camera[] cameras = {new Es2Camera(), new Es2Camera()};  // front (+z), side (+x)
    final Es2FboBitmapBuffer[] buffers = {new Es2FboBitmapBuffer(), new Es2FboBitmapBuffer()};
    final PodLoader model;
    final Es2Shape3D quad, panel;
    final Path out;  // the PNG files and the shaders' program-binary cache files

    AppExample(Path podFile, Path outFolder) throws Exception {
        out = Files.createDirectories(outFolder);
        manager.init();
        model = new PodLoader(Files.readAllBytes(podFile));
        if (model.getReadFailure() != null) throw new Exception(model.getReadFailure());
        model.attachTo(root);
        float[] b = new float[4];  // the model's sphere at frame 0: centre x, y, z, radius
        model.getSceneBound(0, b);
        float r = b[3];
        Path ktxFile = Paths.get(podFile.toString().replaceFirst("\\.[^.]*$", ".ktx"));
        Es2CompressedTextureImage ktx =
                Es2CompressedTextureImage.fromKtx(ByteBuffer.wrap(Files.readAllBytes(ktxFile)));
        Es2Texture2DState skin = live(ktx.newTextureState());  // the filter its mip levels suit
        Es2LightState lights = live(new Es2LightState(Es2Light.pointAt(  // at the front camera
                new float[] {b[0], b[1], b[2] + 3 * r}, new float[] {0.7f, 0.7f, 0.7f},
                new float[] {0.1f, 0.1f, 0.1f})));
        Es2ShaderState skinned = shader(Es2ShaderState.PHONG_SKINNED);  // rigid meshes too
        Es2MaterialState white = live(new Es2MaterialState(1, 1, 1));
        for (int i = 0; i < model.getNumShapes(); i++) {
            Es2InterleavedGeometryBuffers mesh = new Es2InterleavedGeometryBuffers();
            mesh.setInterleavedBuffer(model.getMeshLoader(model.getShape(i).getMeshId()));
            add(model.getShape(i), mesh, skinned, skin, white, lights);
        }
        // A quad with a solid orange texture and a nine-patch panel, white vertices times the
        // blue material, low left and low right in front of the model.
        Bitmap orange = Bitmap.createBitmap(new int[] {0xffff8020}, 1, 1, Bitmap.Config.ARGB_8888);
        Es2Texture2DState plain = live(Es2BitmapTextureImage.fromBitmap(orange).newTextureState());
        Es2InterleavedGeometryBuffers quadMesh = new Es2InterleavedGeometryBuffers();
        quadMesh.createQuad(0.5f * r, 0.5f * r, 0, 0, 1, 1, -1, -1, -1, -1);
        quad = add(new Es2Shape3D(), quadMesh, shader(Es2ShaderState.NOLITNOMAT), plain);
        panel = add(new Es2Shape3D(), new Es2NinePatchGeometryBuffers(0.1f * r, 0.1f * r,
                0.6f * r, 0.4f * r, 0, 0, 1, 1), shader(Es2ShaderState.NINEPATCHNOTEXTURE),
                live(new Es2MaterialState(0.2f, 0.4f, 0.9f)));
        quad.setLocalTranslation(b[0] - 0.6f * r, b[1] - 0.3f * r, b[2] + r);
        panel.setLocalTranslation(b[0] + 0.6f * r, b[1] - 0.3f * r, b[2] + r);
        root.addChild(quad);
        root.addChild(panel);
        for (int c = 0; c < 2; c++) {
            cameras[c].setRenderTarget(buffers[c].newTarget(W, H, 0.1f, 0.1f, 0.12f, 1));
            cameras[c].setFrustum(r, 5 * r, 0.8f);  // radians, across the width
            cameras[c].setPickRegionSize(1, 1);  // without pick regions the bins draw nothing
            cameras[c].lookAt(new float[] {b[0] + 3 * r * c, b[1], b[2] + 3 * r * (1 - c)}, b,
                    new float[] {0, 1, 0});
            root.addChild(cameras[c]);  // its view follows from root.computeTransform
            cameras[c].setLive(true, manager);
        }
    }

    private Es2Shape3D add(Es2Shape3D shape, Es2GeometryBuffers mesh, Es2State... states) {
        mesh.setLive(true);
        shape.setGeometryBuffers(mesh);
        shape.placeStates(PASS_MONO, states);  // each into the slot of its kind
        shape.setLive(true, manager);
        bin.add(shape);
        shapes.add(shape);
        return shape;
    }

    private <T extends Es2State> T live(T state) {
        state.setLive(true, manager);
        states.add(state);
        return state;
    }

    private Es2ShaderState shader(int type) {  // with its program-binary cache file
        return live(new Es2ShaderState(type, out.resolve("shader-" + type + ".bin").toString()));
    }

    /** Both cameras' pictures of an animation frame, front first. */
    BufferedImage[] render(int frame) {
        model.setFrame(frame);
        root.computeTransform();  // the model's nodes, the quad, the panel and the cameras
        BufferedImage[] pictures = new BufferedImage[2];
        for (int c = 0; c < 2; c++) {
            cameras[c].drawFrame(bin);
            pictures[c] = FrameImage.of(buffers[c].readFrame(), 1);
        }
        return pictures;
    }

    /** The shape a camera sees at a window pixel (origin top left), or null. */
    Es2Shape3D pick(Es2Camera camera, int x, int y) {
        return bin.pick(camera, x + 0.5f, y + 0.5f);  // through the pixel's centre
    }

    @Override
    public void close() {  // shapes before their states; the model's own go with the model
        bin.destroy();
        for (Es2Shape3D shape : shapes) shape.destroy();
        model.destroy();
        for (Es2State state : states) state.destroy();
        surface.close();
    }

    public static void main(String[] args) throws Exception {
        try (AppExample app = new AppExample(Paths.get(args[0]), Paths.get(args[1]))) {
            for (int frame : new int[] {0, 16}) {
                BufferedImage[] pictures = app.render(frame);
                for (int c = 0; c < 2; c++) javax.imageio.ImageIO.write(pictures[c], "png",
                        app.out.resolve((c == 0 ? "front-" : "side-") + frame + ".png").toFile());
            }
            System.out.println("front centre: " + app.pick(app.cameras[0], W / 2, H / 2));
        }
    }
}
