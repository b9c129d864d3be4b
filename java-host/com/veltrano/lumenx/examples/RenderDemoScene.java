package com.veltrano.lumenx.examples;

import android.graphics.Bitmap;
import com.veltrano.lumenx.android.renderer.Es2FboBitmapBuffer;
import com.veltrano.lumenx.examples.RenderDemoSupport.Texture;
import com.veltrano.lumenx.host.NativeLog;
import com.veltrano.lumenx.renderer.nativees2.Es2BlendState;
import com.veltrano.lumenx.renderer.nativees2.Es2Camera;
import com.veltrano.lumenx.renderer.nativees2.Es2FboRenderTarget;
import com.veltrano.lumenx.renderer.nativees2.Es2InterleavedGeometryBuffers;
import com.veltrano.lumenx.renderer.nativees2.Es2Light;
import com.veltrano.lumenx.renderer.nativees2.Es2LightState;
import com.veltrano.lumenx.renderer.nativees2.Es2MaterialState;
import com.veltrano.lumenx.renderer.nativees2.Es2Node;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderBin;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.renderer.nativees2.Es2ShaderState;
import com.veltrano.lumenx.renderer.nativees2.Es2Shape3D;
import com.veltrano.lumenx.renderer.nativees2.Es2State;
import com.veltrano.lumenx.utils.podloader.PodCamera;
import com.veltrano.lumenx.utils.podloader.PodLight;
import com.veltrano.lumenx.utils.podloader.PodLoader;
import com.veltrano.lumenx.utils.podloader.PodShape;
import java.awt.image.BufferedImage;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;

/**
 * A POD scene turned into renderer objects and drawn frame by frame into a framebuffer whose
 * pixels are read back, the way the managed framework drives the library: render manager,
 * framebuffer target with a bitmap buffer, camera with pick regions (the file's own camera when
 * it has one), a built-in shader state per kind of surface, shapes with their states for pass
 * 0, a shader-state bin for opaque shapes and a transparency bin for blended ones.
 */
final class RenderDemoScene {
    /** A failure to report in one line and end the run with. */
    static final class DemoException extends Exception {
        DemoException(String message) {
            super(message);
        }
    }

    // The demo's blend states go into the first slot free for the app.
    static final int SLOT_BLEND = Es2Shape3D.SLOT_SLOT4;

    static final int MAX_TARGET_SIZE = 8192;
    // Built-in programs take the exponent from the light: a tighter highlight than its 16.
    static final float SPECULAR_EXPONENT = 48f;
    static final int PICK_ROWS = 4;
    static final int PICK_COLUMNS = 4;

    final Es2RenderManager renderManager;
    /** Size of the picture; the framebuffer is `supersample` times larger in each direction. */
    final int width;
    final int height;
    final int supersample;
    final Path shaderCache;

    private final PodLoader mLoader;
    private final Path mSceneDirectory;
    private final Es2Node mRoot = new Es2Node();
    private final Es2FboRenderTarget mTarget = new Es2FboRenderTarget();
    private final Es2FboBitmapBuffer mBitmapBuffer = new Es2FboBitmapBuffer();
    private final Bitmap mBitmap;
    private final Es2Camera mCamera;
    private final boolean mOwnCamera;
    private float mFieldOfView;  // radians, spanning the longer side
    private float mNear;

    final Es2RenderBin opaqueBin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0);
    final Es2RenderBin transparentBin = new Es2RenderBin(Es2RenderBin.PARALLAX_TRANSPARENCY, 0);

    private final Es2ShaderState mPhong;
    private final Es2LightState mLights = new Es2LightState();
    private final List<Es2Light> mOwnLights = new ArrayList<>();
    private final List<PodLight> mPodLights = new ArrayList<>();
    private final Es2BlendState mDefaultBlend = new Es2BlendState();
    private final Es2MaterialState mDefaultMaterial = new Es2MaterialState(1, 1, 1);
    private final Texture mWhite;
    private final Map<Integer, Texture> mTextures = new HashMap<>();
    private final List<String> mMissingTextures = new ArrayList<>();
    private final List<String> mTextureProblems = new ArrayList<>();  // why, by missing texture
    private final float[] mView;
    private float[] mViewCentre;
    private final Map<Integer, Es2MaterialState> mMaterials = new HashMap<>();
    private final Map<Integer, Es2BlendState> mBlends = new HashMap<>();
    private final Map<Integer, Es2InterleavedGeometryBuffers> mGeometry = new HashMap<>();
    private final List<PodShape> mShapes = new ArrayList<>();
    private final List<Es2State> mOwnStates = new ArrayList<>();
    // Skinned meshes are drawn with the built-in PHONG_SKINNED. With the system property
    // lumenx.skinning=custom they get the custom program of RenderDemoSupport instead, one per
    // shape, fed the shape's inverse world matrix each frame: the reference the built-in type
    // is checked against (PhongSkinnedCoverageTest).
    private final boolean mCustomSkinning =
            "custom".equals(System.getProperty("lumenx.skinning"));
    private Es2ShaderState mPhongSkinned;
    private final Map<PodShape, Es2ShaderState> mSkinned = new HashMap<>();

    /**
     * Reads the file's bytes into the library; a file it cannot read is refused with the
     * reader's reason in the message, a scene without meshes with the loader's log lines.
     * Otherwise those lines are added to held, for the caller to show once the run goes ahead.
     */
    static PodLoader load(Path file, byte[] bytes, List<String> held) throws DemoException {
        NativeLog.startCapture();
        PodLoader loader;
        String[] log;
        try {
            loader = new PodLoader(bytes);
        } finally {
            log = NativeLog.stopCapture();
        }
        String failure = loader.getReadFailure();
        if (failure != null) {
            loader.destroy();
            throw new DemoException(file + ": not a readable POD file (" + failure + ")");
        }
        if (loader.getNumShapes() == 0) {
            loader.destroy();
            String detail = log.length > 0 ? " (" + String.join("; ", log) + ")" : "";
            throw new DemoException(file + ": the scene has no meshes" + detail);
        }
        held.addAll(Arrays.asList(log));
        return loader;
    }

    /**
     * @param view azimuth and elevation in degrees of the demo's own camera round the scene's
     *     centre, for a file without a camera; null for the usual view (front, a little above)
     */
    RenderDemoScene(PodLoader loader, Path sceneDirectory, int width, int height,
            Es2RenderManager renderManager, Path shaderCache, float[] view)
            throws DemoException {
        mView = view;
        this.renderManager = renderManager;
        this.width = width;
        this.height = height;
        // Drawn larger and averaged down: the cheapest smooth edges on a software rasteriser.
        this.supersample = Math.max(width, height) * 2 <= MAX_TARGET_SIZE ? 2 : 1;
        this.shaderCache = shaderCache;
        mLoader = loader;
        mSceneDirectory = sceneDirectory;
        mBitmap = Bitmap.createBitmap(width * supersample, height * supersample,
                Bitmap.Config.ARGB_8888);

        float[] background = new float[3];
        float[] ambient = new float[3];
        loader.getBackgroundColor(background);
        loader.getAmbientColor(ambient);
        mBitmapBuffer.attachTo(mTarget);
        mTarget.setSize(width * supersample, height * supersample);
        mTarget.setBackgroundColor(background[0], background[1], background[2], 1f);
        mTarget.setAmbientColor(ambient[0], ambient[1], ambient[2]);

        loader.attachTo(mRoot);
        mOwnCamera = loader.getNumCameras() == 0;
        if (mOwnCamera) {
            mCamera = new Es2Camera();
        } else {
            PodCamera podCamera = loader.getCamera(0);
            // Back from the loader's degrees (converted with 3.1415) to radians.
            mFieldOfView = podCamera.getFieldOfView() * 3.1415f / 180f;
            mNear = podCamera.getNearPlane();
            mCamera = podCamera;
        }
        mCamera.setRenderTarget(mTarget);
        mCamera.setPickRegionSize(PICK_ROWS, PICK_COLUMNS);

        mPhong = shaderState(Es2ShaderState.PHONG, "phong");
        mWhite = new Texture(1, 1, new byte[] {-1, -1, -1, -1}, renderManager);
        mDefaultMaterial.setLive(true, renderManager);
        mDefaultBlend.setBlendFunc(RenderDemoSupport.GL_SRC_ALPHA,
                RenderDemoSupport.GL_ONE_MINUS_SRC_ALPHA, RenderDemoSupport.GL_ONE,
                RenderDemoSupport.GL_ONE_MINUS_SRC_ALPHA);
        mDefaultBlend.setBlendOp(RenderDemoSupport.GL_FUNC_ADD, RenderDemoSupport.GL_FUNC_ADD);
        mDefaultBlend.setLive(true, renderManager);

        setUpLights(ambient);
        for (int i = 0; i < loader.getNumShapes(); i++) setUpShape(loader.getShape(i));

        setFrame(0);
        if (mOwnCamera) frameTheScene();
        mTarget.setLive(true);
        mCamera.setLive(true, renderManager);
    }

    PodLoader loader() {
        return mLoader;
    }

    Es2Camera camera() {
        return mCamera;
    }

    Es2FboRenderTarget target() {
        return mTarget;
    }

    float fieldOfView() {
        return mFieldOfView;
    }

    float near() {
        return mNear;
    }

    List<String> missingTextures() {
        return mMissingTextures;
    }

    /** Why each of {@link #missingTextures} is drawn white, in the same order. */
    List<String> textureProblems() {
        return mTextureProblems;
    }

    int shapeCount() {
        return opaqueBin.getTotalShapeCount() + transparentBin.getTotalShapeCount();
    }

    int drawnShapeCount() {
        return opaqueBin.getRenderedShapeCount() + transparentBin.getRenderedShapeCount();
    }

    /** A built-in shader state, built now (the cache file is written at its first build). */
    Es2ShaderState shaderState(int type, String name) {
        Es2ShaderState state = new Es2ShaderState(shaderCache.resolve(name + ".bin").toString());
        state.setShaderProgram(type);
        state.setLive(true, renderManager);
        mOwnStates.add(state);
        return state;
    }

    // ---------------------------------------------------------------- set-up

    private void setUpLights(float[] sceneAmbient) {
        // Built-in programs light with the light whose node id is 0 and take its ambient colour
        // (white for a new light, which would wash every surface out): give every light the
        // scene's ambient colour, or a dim grey when the scene has none.
        float[] ambient = sceneAmbient.clone();
        if (ambient[0] + ambient[1] + ambient[2] == 0f) ambient = new float[] {0.12f, 0.12f, 0.12f};
        for (int i = 0; i < mLoader.getNumLights(); i++) {
            PodLight light = mLoader.getLight(i);
            light.setId(i);
            light.setAmbientColor(ambient[0], ambient[1], ambient[2]);
            light.setSpecCoef(SPECULAR_EXPONENT);
            mLights.addLight(light);
            mPodLights.add(light);
        }
        if (mLoader.getNumLights() == 0) {
            // A head light, placed at the eye once the camera is known.
            Es2Light light = new Es2Light();
            light.setId(0);
            light.setType(Es2Light.LIGHT_POINT);
            light.setColor(1, 1, 1);
            light.setAmbientColor(ambient[0], ambient[1], ambient[2]);
            light.setSpecCoef(SPECULAR_EXPONENT);
            mLights.addLight(light);
            mOwnLights.add(light);
        }
        mLights.setLive(true, renderManager);
    }

    private void setUpShape(PodShape shape) throws DemoException {
        int meshId = shape.getMeshId();
        Es2InterleavedGeometryBuffers geometry = mGeometry.get(meshId);
        if (geometry == null) {
            geometry = new Es2InterleavedGeometryBuffers();
            geometry.setInterleavedBuffer(mLoader.getMeshLoader(meshId));
            geometry.setLive(true);
            mGeometry.put(meshId, geometry);
        }
        shape.setGeometryBuffers(geometry.getNativeHandle());

        int materialId = shape.getMaterialId();
        boolean known = materialId >= 0 && materialId < mLoader.getNumMaterials();
        Es2MaterialState material = known ? material(materialId) : mDefaultMaterial;
        Es2BlendState blend = known ? blend(materialId) : null;
        int textureId = known ? shape.getTextureId() : -1;

        Es2ShaderState shader = mPhong;
        if (shape.isSkinned() && !mCustomSkinning) {
            if (mPhongSkinned == null) {
                mPhongSkinned = shaderState(Es2ShaderState.PHONG_SKINNED, "phong-skinned");
            }
            shader = mPhongSkinned;
        } else if (shape.isSkinned()) {
            shader = new Es2ShaderState(RenderDemoSupport.SKINNED_VERTEX,
                    RenderDemoSupport.SKINNED_FRAGMENT, RenderDemoSupport.SKINNED_FLAGS,
                    shaderCache.resolve("skinned.bin").toString());
            shader.setLive(true, renderManager);
            if (shader.getLastCompileError() != null) {
                throw new DemoException("skinning shader: " + shader.getLastCompileError());
            }
            mOwnStates.add(shader);
            mSkinned.put(shape, shader);
        }
        shape.setState(texture(textureId).state, Es2Shape3D.SLOT_TEXTURE0, Es2Shape3D.PASS_MONO);
        shape.setState(shader, Es2Shape3D.SLOT_SHADER, Es2Shape3D.PASS_MONO);
        shape.setState(mLights, Es2Shape3D.SLOT_LIGHTS, Es2Shape3D.PASS_MONO);
        shape.setState(material, Es2Shape3D.SLOT_MATERIAL, Es2Shape3D.PASS_MONO);
        if (blend != null) shape.setState(blend, SLOT_BLEND, Es2Shape3D.PASS_MONO);
        shape.setLive(true, renderManager);
        (blend != null ? transparentBin : opaqueBin).add(shape);
        mShapes.add(shape);
    }

    private Es2MaterialState material(int id) {
        Es2MaterialState state = mMaterials.get(id);
        if (state != null) return state;
        float[] m = new float[11];
        mLoader.getMaterialData(id, m);
        state = new Es2MaterialState();
        state.setAmbientColor(m[0], m[1], m[2]);
        state.setDiffuseColor(m[3], m[4], m[5]);
        state.setSpecularColor(m[6], m[7], m[8]);
        state.setShininess(m[9] > 0 ? m[9] : 16f);
        // An opacity of 0 is taken as unset: a fully invisible surface would only hide the demo.
        state.setAlpha(m[10] > 0 ? m[10] : 1f);
        state.setLive(true, renderManager);
        mMaterials.put(id, state);
        return state;
    }

    /** The blend state of a material that blends or is not opaque; null for opaque ones. */
    private Es2BlendState blend(int id) {
        if (mBlends.containsKey(id)) return mBlends.get(id);
        int[] b = new int[6];
        float[] m = new float[11];
        mLoader.getMaterialData(id, m);
        Es2BlendState state = null;
        if (mLoader.getBlendData(id, b)) {
            state = new Es2BlendState();
            state.setBlendFunc(b[0], b[1], b[2], b[3]);
            state.setBlendOp(b[4], b[5]);
            state.setLive(true, renderManager);
            mOwnStates.add(state);
        } else if (m[10] > 0 && m[10] < 1) {
            state = mDefaultBlend;
        }
        mBlends.put(id, state);
        return state;
    }

    private Texture texture(int id) {
        if (id < 0 || id >= mLoader.getNumTextures()) return mWhite;
        Texture texture = mTextures.get(id);
        if (texture != null) return texture;
        String name = mLoader.getTextureName(id);
        StringBuilder problem = new StringBuilder();
        texture = RenderDemoSupport.findTexture(mSceneDirectory, name, renderManager, problem);
        if (texture == null) {
            mMissingTextures.add(String.valueOf(name));
            mTextureProblems.add(problem.toString());
            texture = mWhite;
        }
        mTextures.put(id, texture);
        return texture;
    }

    /**
     * For a file without a camera: looks at the shapes' bounds from the front and a little
     * above, from far enough for a sphere round all of them to fit the shorter side.
     */
    private void frameTheScene() {
        List<float[]> spheres = new ArrayList<>();  // world centre x, y, z and radius
        float[] min = {Float.MAX_VALUE, Float.MAX_VALUE, Float.MAX_VALUE};
        float[] max = {-Float.MAX_VALUE, -Float.MAX_VALUE, -Float.MAX_VALUE};
        float[] world = new float[16];
        for (PodShape shape : mShapes) {
            float[] sphere = mGeometry.get(shape.getMeshId()).getBoundingSphere();
            if (!Float.isFinite(sphere[3])) continue;
            shape.getWorldTransform(world);
            float[] c = RenderDemoSupport.transformPoint(world, sphere[0], sphere[1], sphere[2]);
            float r = sphere[3] * RenderDemoSupport.maxScale(world);
            spheres.add(new float[] {c[0], c[1], c[2], r});
            for (int k = 0; k < 3; k++) {
                min[k] = Math.min(min[k], c[k] - r);
                max[k] = Math.max(max[k], c[k] + r);
            }
        }
        float[] centre = new float[3];
        for (int k = 0; k < 3; k++) centre[k] = spheres.isEmpty() ? 0 : (min[k] + max[k]) / 2;
        float radius = 1e-3f;
        for (float[] s : spheres) {
            float dx = s[0] - centre[0], dy = s[1] - centre[1], dz = s[2] - centre[2];
            radius = Math.max(radius, (float) Math.sqrt(dx * dx + dy * dy + dz * dz) + s[3]);
        }
        mFieldOfView = 0.9f;
        float shorter = (float) Math.atan(Math.tan(mFieldOfView / 2)
                * Math.min(width, height) / Math.max(width, height));
        float distance = radius / (float) Math.sin(shorter);
        float[] eye = {centre[0], centre[1] + distance * 0.3f, centre[2] + distance * 0.95f};
        if (mView != null) {
            // Azimuth 0 looks from +z, 90 from +x; elevation from above.
            double azimuth = Math.toRadians(mView[0]), elevation = Math.toRadians(mView[1]);
            eye[0] = centre[0] + distance * (float) (Math.sin(azimuth) * Math.cos(elevation));
            eye[1] = centre[1] + distance * (float) Math.sin(elevation);
            eye[2] = centre[2] + distance * (float) (Math.cos(azimuth) * Math.cos(elevation));
        }
        mViewCentre = centre;
        float[] view = RenderDemoSupport.lookAt(eye, centre, new float[] {0, 1, 0});
        mNear = Math.max(distance - radius * 1.5f, distance * 0.01f);
        mCamera.setFrustum(mNear, distance + radius * 1.5f, mFieldOfView);
        mCamera.setWorldTransform(view);
        for (Es2Light light : mOwnLights) {
            light.setWorldTransform(RenderDemoSupport.translation(eye[0], eye[1], eye[2]));
        }
    }

    // ---------------------------------------------------------------- frames

    /**
     * After {@code World3D.contextLost()} and {@code renderManager.init()} in a new context:
     * makes everything live again in the order an app would (states, textures with their pixels,
     * geometry, shapes, then the framebuffer target and the camera). Transforms,
     * state values, custom uniforms and sizes were kept by the library.
     */
    void bringBack() {
        for (Es2State state : allStates()) state.setLive(true, renderManager);
        for (Texture texture : new HashSet<>(mTextures.values())) {
            if (texture != mWhite) texture.bringBack();
        }
        mWhite.bringBack();
        for (Es2InterleavedGeometryBuffers geometry : mGeometry.values()) geometry.setLive(true);
        for (PodShape shape : mShapes) shape.setLive(true, renderManager);
        mTarget.setLive(true);
        mCamera.setLive(true, renderManager);
    }

    private List<Es2State> allStates() {
        List<Es2State> states = new ArrayList<>(mOwnStates);
        states.addAll(mMaterials.values());
        states.add(mLights);
        states.add(mDefaultMaterial);
        states.add(mDefaultBlend);
        return states;
    }

    /** Evaluates the animation at the frame and carries it into the world transforms. */
    void setFrame(int frame) {
        mLoader.setFrame(frame);
        mRoot.computeTransform();
        if (!mOwnCamera && !mOwnLights.isEmpty()) {
            // The file's camera with no light of the file's: the head light goes where the eye
            // is at this frame, as when the demo frames the scene itself.
            float[] view = new float[16];
            mCamera.getWorldTransform(view);
            float[] eye = RenderDemoSupport.inverseAffine(view);
            for (Es2Light light : mOwnLights) {
                light.setWorldTransform(RenderDemoSupport.translation(eye[12], eye[13], eye[14]));
            }
        }
        float[] world = new float[16];
        for (Map.Entry<PodShape, Es2ShaderState> skinned : mSkinned.entrySet()) {
            skinned.getKey().getWorldTransform(world);
            skinned.getValue().setUniformf("u_WorldInverse", 16,
                    RenderDemoSupport.inverseAffine(world), true);
        }
    }

    /** The point the demo's own camera looks at; null for a file with a camera. */
    float[] viewCentre() {
        return mViewCentre == null ? null : mViewCentre.clone();
    }

    /** The camera's view matrix, as the last transform computation left it. */
    float[] viewMatrix() {
        float[] view = new float[16];
        mCamera.getWorldTransform(view);
        return view;
    }

    /** Draws the scene's bins with a camera, one pass; the caller frames it. */
    void drawBins(Es2Camera camera) {
        opaqueBin.draw(Es2Shape3D.PASS_MONO, camera.getNativeHandle());
        transparentBin.draw(Es2Shape3D.PASS_MONO, camera.getNativeHandle());
    }

    /** One frame: preDraw, the pass, the bins and the extra bins, postDraw, read back. */
    BufferedImage drawFrame(Es2RenderBin... extraBins) {
        mCamera.preDraw();
        mCamera.setActiveCameraPass(Es2Shape3D.PASS_MONO);
        drawBins(mCamera);
        for (Es2RenderBin bin : extraBins) {
            bin.draw(Es2Shape3D.PASS_MONO, mCamera.getNativeHandle());
        }
        mCamera.postDraw();
        mBitmapBuffer.readIntoBitmap(mBitmap);
        return com.veltrano.lumenx.host.FrameImage.of(mBitmap, supersample);
    }

    /** Picture coordinates (origin top left) and depth of a world point, or null. */
    float[] project(float x, float y, float z) {
        float[] result = new float[3];
        if (!mCamera.project(new float[] {x, y, z}, result)) return null;
        result[0] /= supersample;
        result[1] /= supersample;
        return result;
    }

    void destroy() {
        for (PodShape shape : mShapes) {
            opaqueBin.remove(shape);
            transparentBin.remove(shape);
            shape.setLive(false, renderManager);
            shape.setStates(new long[0], 0, 0);
            shape.setGeometryBuffers(0);
        }
        opaqueBin.destroy();
        transparentBin.destroy();
        for (Es2InterleavedGeometryBuffers geometry : mGeometry.values()) {
            geometry.setLive(false);
            geometry.destroy();
        }
        for (PodLight light : mPodLights) mLights.removeLight(light);
        for (Es2Light light : mOwnLights) {
            mLights.removeLight(light);
            light.destroy();
        }
        for (Es2State state : allStates()) {
            state.setLive(false, renderManager);
            state.destroy();
        }
        for (Texture texture : new HashSet<>(mTextures.values())) {
            if (texture != mWhite) texture.destroy(renderManager);
        }
        mWhite.destroy(renderManager);
        mCamera.setLive(false, renderManager);
        mTarget.setLive(false);
        mBitmapBuffer.destroy();
        if (mOwnCamera) mCamera.destroy();
        mRoot.destroy();
        mLoader.destroy();
    }
}
