package com.veltrano.lumenx.examples;

import com.veltrano.lumenx.android.renderer.Es2FboTextureBuffer;
import com.veltrano.lumenx.examples.RenderDemoSupport.Texture;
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
import java.util.ArrayList;
import java.util.List;

/**
 * The default scene's extras, drawn over the 3D scene like a user interface: three translucent
 * textured cards (quads with packed ARGB corner colours) in the top-left corner, and in the
 * top-right corner a render-to-texture inset (the scene seen from its front right, drawn each
 * frame into a texture by a second camera) inside a nine-patch panel. They sit in front of the
 * camera, with depth testing off, in a transparency bin whose render offsets fix their order:
 * panel, inset, cards.
 */
final class RenderDemoOverlay {
    /** A rectangle in fractions of the picture, origin top left. */
    static final class Rect {
        final float left, top, right, bottom;

        Rect(float left, float top, float right, float bottom) {
            this.left = left;
            this.top = top;
            this.right = right;
            this.bottom = bottom;
        }
    }

    /** The cards, drawn in this order (the last on top), with their colours. */
    static final Rect[] CARDS = {
        new Rect(0.03f, 0.04f, 0.13f, 0.17f),
        new Rect(0.08f, 0.065f, 0.18f, 0.195f),
        new Rect(0.13f, 0.09f, 0.23f, 0.22f),
    };
    /** Packed ARGB, top and bottom corners of each card. */
    static final int[][] CARD_COLORS = {
        {0xB3FF5A4A, 0xB3C8283C},
        {0xB35AE070, 0xB31E9646},
        {0xB35AA0FF, 0xB32846C8},
    };
    /** Margin of the nine-patch frame round the inset, as a fraction of the width. */
    static final float PANEL_MARGIN = 0.018f;
    /** Clear colour of the second view: its sky, above the floor's far edge. */
    static final float[] SECOND_VIEW_BACKGROUND = {0.34f, 0.27f, 0.38f};
    static final int SECOND_VIEW_WIDTH = 256;
    static final int SECOND_VIEW_HEIGHT = 192;

    /** Where the second view is shown: 0.26 of the width, in the view's own 4:3 shape. */
    static Rect inset(int width, int height) {
        float h = 0.26f * width / height * SECOND_VIEW_HEIGHT / SECOND_VIEW_WIDTH;
        return new Rect(0.70f, 0.05f, 0.96f, 0.05f + h);
    }

    /** The nine-patch panel: the inset and a frame of PANEL_MARGIN all round (in pixels alike). */
    static Rect panel(int width, int height) {
        Rect inset = inset(width, height);
        float vertical = PANEL_MARGIN * width / height;
        return new Rect(inset.left - PANEL_MARGIN, inset.top - vertical,
                inset.right + PANEL_MARGIN, inset.bottom + vertical);
    }

    private final RenderDemoScene mScene;
    private final Es2RenderManager mRenderManager;
    private final Es2RenderBin mBin = new Es2RenderBin(Es2RenderBin.PARALLAX_TRANSPARENCY, 0);
    private final List<Es2Shape3D> mShapes = new ArrayList<>();
    private final List<float[]> mPlacements = new ArrayList<>();  // camera-space translations
    private final List<Es2GeometryBuffers> mGeometry = new ArrayList<>();
    private final List<Es2State> mStates = new ArrayList<>();
    private final List<Texture> mTextures = new ArrayList<>();

    private final Es2FboRenderTarget mSecondTarget = new Es2FboRenderTarget();
    private final Es2FboTextureBuffer mSecondBuffer = new Es2FboTextureBuffer();
    private final Es2Camera mSecondCamera = new Es2Camera();
    private final Es2Texture2DState mSecondTexture = new Es2Texture2DState();

    RenderDemoOverlay(RenderDemoScene scene) {
        mScene = scene;
        mRenderManager = scene.renderManager;

        // The second view: its own framebuffer target with a texture buffer, its own camera.
        mSecondBuffer.attachTo(mSecondTarget);
        mSecondTarget.setSize(SECOND_VIEW_WIDTH, SECOND_VIEW_HEIGHT);
        mSecondTarget.setBackgroundColor(SECOND_VIEW_BACKGROUND[0], SECOND_VIEW_BACKGROUND[1],
                SECOND_VIEW_BACKGROUND[2], 1f);
        float[] ambient = new float[3];
        scene.loader().getAmbientColor(ambient);
        mSecondTarget.setAmbientColor(ambient[0], ambient[1], ambient[2]);
        mSecondCamera.setRenderTarget(mSecondTarget);
        mSecondCamera.setFrustum(1f, 60f, 0.9f);
        mSecondCamera.setPickRegionSize(RenderDemoScene.PICK_ROWS, RenderDemoScene.PICK_COLUMNS);
        mSecondTarget.setLive(true);
        mSecondCamera.setLive(true, mRenderManager);
        mSecondCamera.setWorldTransform(RenderDemoSupport.lookAt(new float[] {5.6f, 2.9f, 4.2f},
                new float[] {-0.4f, 0.8f, -0.6f}, new float[] {0, 1, 0}));
        mSecondTexture.setTexture(mSecondBuffer.getTextureHandle());
        mSecondTexture.setLive(true, mRenderManager);
        mStates.add(mSecondTexture);

        float distance = scene.near() * 2f;
        float[] half = halfExtents(distance);

        Es2BlendState blend = new Es2BlendState();
        blend.setBlendFunc(RenderDemoSupport.GL_SRC_ALPHA, RenderDemoSupport.GL_ONE_MINUS_SRC_ALPHA,
                RenderDemoSupport.GL_ONE, RenderDemoSupport.GL_ONE_MINUS_SRC_ALPHA);
        blend.setBlendOp(RenderDemoSupport.GL_FUNC_ADD, RenderDemoSupport.GL_FUNC_ADD);
        live(blend);

        // The nine-patch panel: its texture is painted for the panel's own border fractions.
        Rect panel = panel(scene.width, scene.height);
        Rect insetRect = inset(scene.width, scene.height);
        float panelWidth = (panel.right - panel.left) * 2 * half[0];
        float panelHeight = (panel.bottom - panel.top) * 2 * half[1];
        float border = 2.2f * PANEL_MARGIN * 2 * half[0];
        Es2NinePatchGeometryBuffers ninePatch = new Es2NinePatchGeometryBuffers(border, border,
                panelWidth, panelHeight, 0f, 0f, 1f, 1f);
        ninePatch.setLive(true);
        Texture panelTexture = texture(panelPainting(border / panelWidth, border / panelHeight));
        add(ninePatch, panel, distance, half, 30f, blend,
                shader(Es2ShaderState.NINEPATCH, "ninepatch"), panelTexture.state);

        // The inset: the second view's texture, whose rows start at the bottom as GL drew them.
        Es2InterleavedGeometryBuffers inset = new Es2InterleavedGeometryBuffers();
        inset.createQuad((insetRect.right - insetRect.left) * 2 * half[0],
                (insetRect.bottom - insetRect.top) * 2 * half[1], 0f, 1f, 1f, 0f,
                -1, -1, -1, -1);
        inset.setLive(true);
        add(inset, insetRect, distance, half, 20f, null,
                shader(Es2ShaderState.NOLITNOMAT, "nolitnomat"), mSecondTexture);

        // The cards: a rounded white card texture tinted by the corner colours.
        Texture card = texture(RenderDemoSupport.paint(64, 64, (u, v) -> {
            float dx = Math.max(0, Math.abs(u - 0.5f) - 0.3f);
            float dy = Math.max(0, Math.abs(v - 0.5f) - 0.3f);
            float outside = RenderDemoSupport.smooth(0.18f, 0.2f, (float) Math.hypot(dx, dy));
            return RenderDemoSupport.argb(1 - outside, 1, 1, 1);
        }));
        Es2ShaderState unlit = shader(Es2ShaderState.DEFAULT, "default");
        for (int i = 0; i < CARDS.length; i++) {
            Rect r = CARDS[i];
            Es2InterleavedGeometryBuffers quad = new Es2InterleavedGeometryBuffers();
            int top = CARD_COLORS[i][0], bottom = CARD_COLORS[i][1];
            quad.createQuad((r.right - r.left) * 2 * half[0], (r.bottom - r.top) * 2 * half[1],
                    0f, 0f, 1f, 1f, bottom, bottom, top, top);
            quad.setLive(true);
            add(quad, r, distance, half, 12f - i, blend, unlit, card.state);
        }
    }

    /** Half width and half height of the view at a distance in front of the camera. */
    private float[] halfExtents(float distance) {
        float t = (float) Math.tan(mScene.fieldOfView() / 2) * distance;
        float w = mScene.width, h = mScene.height;
        return w > h ? new float[] {t, t * h / w} : new float[] {t * w / h, t};
    }

    private void add(Es2GeometryBuffers geometry, Rect r, float distance, float[] half,
            float order, Es2BlendState blend, Es2ShaderState shader, Es2Texture2DState texture) {
        Es2RenderState render = new Es2RenderState();
        render.setDepthTest(false, RenderDemoSupport.GL_LEQUAL);
        render.setRenderOffset(order);
        live(render);
        Es2Shape3D shape = new Es2Shape3D();
        shape.setGeometryBuffers(geometry.getNativeHandle());
        shape.setState(texture, Es2Shape3D.SLOT_TEXTURE0, Es2Shape3D.PASS_MONO);
        shape.setState(shader, Es2Shape3D.SLOT_SHADER, Es2Shape3D.PASS_MONO);
        shape.setState(render, Es2Shape3D.SLOT_RENDER, Es2Shape3D.PASS_MONO);
        if (blend != null) shape.setState(blend, RenderDemoScene.SLOT_BLEND, Es2Shape3D.PASS_MONO);
        shape.setLive(true, mRenderManager);
        mBin.add(shape);
        mShapes.add(shape);
        mGeometry.add(geometry);
        mPlacements.add(new float[] {
            (r.left + r.right - 1f) * half[0], (1f - r.top - r.bottom) * half[1], -distance
        });
    }

    private Es2ShaderState shader(int type, String name) {
        return mScene.shaderState(type, name);
    }

    private void live(Es2State state) {
        state.setLive(true, mRenderManager);
        mStates.add(state);
    }

    private Texture texture(byte[] rgba) {
        int size = (int) Math.sqrt(rgba.length / 4);
        Texture texture = new Texture(size, size, rgba, mRenderManager);
        mTextures.add(texture);
        return texture;
    }

    /** A steel frame with rounded corners round a dark translucent middle. */
    private static byte[] panelPainting(float borderU, float borderV) {
        return RenderDemoSupport.paint(256, 256, (u, v) -> {
            float bu = Math.min(u, 1 - u) / borderU, bv = Math.min(v, 1 - v) / borderV;
            float edge = Math.min(bu, bv);  // 0 at the outside, 1 where the middle starts
            float cu = Math.max(0, 1 - bu), cv = Math.max(0, 1 - bv);
            float corner = (float) Math.hypot(cu, cv);
            float alpha = 1 - RenderDemoSupport.smooth(0.92f, 1.0f, corner);
            if (edge >= 1f) return RenderDemoSupport.argb(0.55f, 0.05f, 0.07f, 0.11f);
            float bevel = 0.75f + 0.25f * (1 - Math.abs(edge - 0.5f) * 2);
            float lip = RenderDemoSupport.smooth(0.8f, 1.0f, edge);
            return RenderDemoSupport.argb(alpha, 0.78f * bevel * (1 - 0.5f * lip),
                    0.82f * bevel * (1 - 0.5f * lip), 0.9f * bevel * (1 - 0.4f * lip));
        });
    }

    /** Draws the second view into its texture, after the frame's transforms are computed. */
    void drawSecondView() {
        mSecondCamera.preDraw();
        mSecondCamera.setActiveCameraPass(Es2Shape3D.PASS_MONO);
        mScene.drawBins(mSecondCamera);
        mSecondCamera.postDraw();
    }

    /** Puts every element in front of the camera as it stands now. */
    void follow(float[] view) {
        float[] cameraToWorld = RenderDemoSupport.inverseAffine(view);
        for (int i = 0; i < mShapes.size(); i++) {
            float[] p = mPlacements.get(i);
            mShapes.get(i).setWorldTransformMatrix(RenderDemoSupport.multiply(cameraToWorld,
                    RenderDemoSupport.translation(p[0], p[1], p[2])));
        }
    }

    /**
     * After the scene's {@link RenderDemoScene#bringBack}: the overlay's own states, textures
     * and geometry, then the second view's framebuffer target (with its texture buffer) and camera. The
     * shader states are the scene's and came back with it.
     */
    void bringBack() {
        for (Es2State state : mStates) state.setLive(true, mRenderManager);
        for (Texture texture : mTextures) texture.bringBack();
        for (Es2GeometryBuffers geometry : mGeometry) geometry.setLive(true);
        for (Es2Shape3D shape : mShapes) shape.setLive(true, mRenderManager);
        mSecondTarget.setLive(true);
        mSecondCamera.setLive(true, mRenderManager);
    }

    Es2RenderBin bin() {
        return mBin;
    }

    void destroy() {
        for (Es2Shape3D shape : mShapes) {
            mBin.remove(shape);
            shape.setLive(false, mRenderManager);
            shape.destroy();
        }
        mBin.destroy();
        for (Es2GeometryBuffers geometry : mGeometry) {
            geometry.setLive(false);
            geometry.destroy();
        }
        for (Es2State state : mStates) {
            state.setLive(false, mRenderManager);
            state.destroy();
        }
        for (Texture texture : mTextures) texture.destroy(mRenderManager);
        mSecondCamera.setLive(false, mRenderManager);
        mSecondTarget.setLive(false);
        mSecondBuffer.destroy();
        mSecondCamera.destroy();
    }
}
