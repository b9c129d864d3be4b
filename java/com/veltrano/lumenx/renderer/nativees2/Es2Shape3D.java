package com.veltrano.lumenx.renderer.nativees2;

/** Managed peer of a drawable node: geometry, per-pass states, bound and picking queries. */
public class Es2Shape3D extends Es2Node {
    // The ten state slots of a pass, applied in this order and withdrawn when the next shape
    // drawn has another state in the slot.

    /** Texture unit 0: an {@link Es2Texture2DState}, sampled as u_TextureSampler0. */
    public static final int SLOT_TEXTURE0 = 0;
    /** Texture unit 1: an {@link Es2Texture2DState} (shadow or second texture). */
    public static final int SLOT_TEXTURE1 = 1;
    /** Texture unit 2: an {@link Es2Texture2DState}. */
    public static final int SLOT_TEXTURE2 = 2;
    /** Texture unit 3: an {@link Es2Texture2DState}. */
    public static final int SLOT_TEXTURE3 = 3;
    /** Free for the app: any state, such as an {@link Es2BlendState}; native code reads none. */
    public static final int SLOT_SLOT4 = 4;
    /** Free for the app, as {@link #SLOT_SLOT4}. */
    public static final int SLOT_SLOT5 = 5;
    /** The program: an {@link Es2ShaderState}; the render bins group shapes by it. */
    public static final int SLOT_SHADER = 6;
    /** The lights: an {@link Es2LightState}, read by the lit shader types. */
    public static final int SLOT_LIGHTS = 7;
    /** The material: an {@link Es2MaterialState}, read by the shader types with a material. */
    public static final int SLOT_MATERIAL = 8;
    /**
     * Depth, culling and the transparency bin's distance offset: an {@link Es2RenderState};
     * a camera's frame start withdraws whatever this slot held.
     */
    public static final int SLOT_RENDER = 9;
    /** The number of slots of a pass; an array given to {@link #setStates} needs no more. */
    public static final int SLOT_COUNT = 10;

    /**
     * The pass of a mono frame, and the left eye's in stereo: the pass number handed to {@link
     * Es2Camera#setActiveCameraPass}, to {@link Es2RenderBin#draw} and to {@link #setState}.
     */
    public static final int PASS_MONO = 0;
    /** The left eye's pass in stereo, the same as {@link #PASS_MONO}. */
    public static final int PASS_LEFT = 0;
    /** The right eye's pass in stereo. */
    public static final int PASS_RIGHT = 1;
    /** A shape keeps states for passes 0 to PASS_COUNT - 1; other passes are refused. */
    public static final int PASS_COUNT = 8;

    /** A shape without geometry or states. */
    public Es2Shape3D() {
        super(initNative());
    }

    /** A peer of a native object made elsewhere (a loaded scene, say), which owns it. */
    protected Es2Shape3D(long nativeHandle) {
        super(nativeHandle);
    }

    /** Sets the world matrix directly: 16 floats, column-major. */
    public void setWorldTransformMatrix(float[] matrix) {
        setWorldTransformImpl(handle(), matrix);
    }

    /** A shape draws only while live; it records the render manager it draws through. */
    public void setLive(boolean live, Es2RenderManager renderManager) {
        setLiveImpl(handle(), live, renderManager.getNativeHandle());
    }

    /** @param geometryHandle native handle of a geometry buffer, 0 for none */
    public void setGeometryBuffers(long geometryHandle) {
        setGeometryBuffersImpl(handle(), geometryHandle);
    }

    /** A null geometry for none; a destroyed one is refused. */
    public void setGeometryBuffers(Es2GeometryBuffers geometry) {
        setGeometryBuffersImpl(handle(), handleOrZero(geometry, "geometry"));
    }

    /** Slots from {@code count} on keep their states; a count of 0 removes the pass's states. */
    public void setStates(long[] stateHandles, int count, int pass) {
        setStatesImpl(handle(), stateHandles, count, pass);
    }

    /**
     * Puts a state into one slot of a pass; null empties the slot.
     *
     * @param slot one of the SLOT_ constants
     * @param pass 0 to {@link #PASS_COUNT} - 1
     */
    public void setState(Es2State state, int slot, int pass) {
        setStateImpl(handle(), handleOrZero(state, "state"), slot, pass);
    }

    /**
     * Puts each state into the slot its kind belongs in, for the pass: a shader state into
     * {@link #SLOT_SHADER}, a light state into {@link #SLOT_LIGHTS}, a material into {@link
     * #SLOT_MATERIAL}, a render state into {@link #SLOT_RENDER}, and texture states into {@link
     * #SLOT_TEXTURE0} to {@link #SLOT_TEXTURE3} in the order given. Null entries are skipped.
     *
     * @throws IllegalArgumentException for a kind without a slot of its own (a blend state goes
     *     into a free slot with {@link #setState}) or a fifth texture state; the states before it
     *     are placed
     */
    public void placeStates(int pass, Es2State... states) {
        handle();  // a destroyed shape throws before anything is read
        int texture = SLOT_TEXTURE0;
        for (Es2State state : states) {
            if (state == null) continue;
            int slot;
            if (state instanceof Es2Texture2DState && texture <= SLOT_TEXTURE3) slot = texture++;
            else if (state instanceof Es2ShaderState) slot = SLOT_SHADER;
            else if (state instanceof Es2LightState) slot = SLOT_LIGHTS;
            else if (state instanceof Es2MaterialState) slot = SLOT_MATERIAL;
            else if (state instanceof Es2RenderState) slot = SLOT_RENDER;
            else throw new IllegalArgumentException("no slot of its own for " + state);
            setState(state, slot, pass);
        }
    }

    // The camera arguments: a long handle of 0 and a destroyed camera are refused alike.
    /** As {@link #draw(int, Es2Camera)} with the camera's handle. */
    public void draw(int pass, long cameraHandle) {
        drawImpl(handle(), pass, handleArgument(cameraHandle, "cameraHandle"));
    }

    /**
     * Applies the pass's states and draws the geometry; the bins call this for the visible
     * shapes.
     */
    public void draw(int pass, Es2Camera camera) {
        drawImpl(handle(), pass, handleOf(camera, "camera"));
    }

    /** As {@link #getFrustumState(Es2Camera)} with the camera's handle. */
    public int getFrustumState(long cameraHandle) {
        return getFrustumStateImpl(handle(), handleArgument(cameraHandle, "cameraHandle"));
    }

    /**
     * Tests the world bound against the camera's pick regions and returns the region mask (bit
     * row x columns + column, row 0 at the top); 0 outside. A camera without regions leaves the
     * mask as it was.
     */
    public int getFrustumState(Es2Camera camera) {
        return getFrustumStateImpl(handle(), handleOf(camera, "camera"));
    }

    /** The region mask of the last frustum test (see {@link #getFrustumState}). */
    public int getRegionMask() {
        return getRegionMaskImpl(handle());
    }

    /**
     * Whether the shape carries bone palettes (a skinned mesh of a loaded model): draw it with
     * {@link Es2ShaderState#PHONG_SKINNED}, or a custom state with {@link
     * Es2ShaderState#CUSTOM_BONES}; any other state draws its bind pose (logged once).
     */
    public boolean hasBones() {
        return hasBonesImpl(handle());
    }

    /** As {@link #hitTest(Es2Camera, float[], float[])} with the camera's handle. */
    public boolean hitTest(long cameraHandle, float[] origin, float[] direction) {
        return hitTestImpl(
                handle(), handleArgument(cameraHandle, "cameraHandle"), origin, direction);
    }

    /**
     * Whether a ray meets the shape's world bounding sphere.
     *
     * @param origin x, y, z, w in the camera's eye space (w = 1 for a point)
     * @param direction x, y, z in eye space; the test assumes it is of unit length, as {@link
     *     Es2Camera#rayThroughPixel} gives it
     */
    public boolean hitTest(Es2Camera camera, float[] origin, float[] direction) {
        return hitTestImpl(handle(), handleOf(camera, "camera"), origin, direction);
    }

    /**
     * As {@link #hitTestTriangle(Es2Camera, float[], float[], float[], float[])} with the
     * camera's handle.
     */
    public boolean hitTestTriangle(long cameraHandle, float[] origin, float[] direction,
            float[] result1, float[] result2) {
        return hitTestTriangleImpl(handle(), handleArgument(cameraHandle, "cameraHandle"),
                origin, direction, result1, result2);
    }

    /**
     * The first triangle of the geometry, in list order, that the ray's line meets, hits behind
     * the origin included (negative t); {@link #pickNearest} answers the nearest in front.
     *
     * @param origin x, y, z, w in the camera's eye space
     * @param direction x, y, z in eye space
     * @param result1 receives u, v (the texture coordinate at the hit) and t on a hit
     * @param result2 receives the hit point x, y, z in object space on a hit
     */
    public boolean hitTestTriangle(Es2Camera camera, float[] origin, float[] direction,
            float[] result1, float[] result2) {
        return hitTestTriangleImpl(handle(), handleOf(camera, "camera"), origin, direction,
                result1, result2);
    }

    /**
     * The shape's bounding sphere in world space: the geometry's object-space sphere through the
     * shape's world matrix, radius scaled by the largest axis scale (a skinned mesh's sphere is
     * that of its bind pose). Current after the last {@link #computeTransform}.
     *
     * @param out receives centre x, y, z and radius, world units
     * @return false, out untouched, when the shape has no geometry
     */
    public boolean getWorldBound(float[] out) {
        return getWorldBoundImpl(handle(), out);
    }

    /**
     * The triangle of the shape's geometry that a ray meets nearest in front of its origin: what
     * an eye at the origin sees along the direction. Unlike {@link #hitTestTriangle}, which
     * answers the first triangle in list order and counts hits behind the origin, only hits at
     * t &gt;= 0 count and the smallest t wins.
     *
     * @param camera the camera whose eye space the ray is in
     * @param origin the ray's origin in the camera's eye space as x, y, z, w (w = 1 for a point),
     *     as {@link Es2Camera#rayThroughPixel} gives it
     * @param direction the ray's direction in eye space as x, y, z; with a unit direction t is
     *     the eye-space distance to the hit
     * @param uvt receives, on a hit, the texture coordinate u, v interpolated at the hit and the
     *     ray parameter t; left as it was on a miss
     * @param point receives, on a hit, the hit point x, y, z in the shape's object space (the
     *     geometry's own coordinates); left as it was on a miss
     * @return whether a triangle is hit at t &gt;= 0
     */
    public boolean pickNearest(
            Es2Camera camera, float[] origin, float[] direction, float[] uvt, float[] point) {
        return pickNearestImpl(handle(), handleOf(camera, "camera"), origin, direction, uvt, point);
    }

    /** As {@link #project(Es2Camera, float[], float[])} with the camera's handle. */
    public boolean project(long cameraHandle, float[] point, float[] result) {
        return projectImpl(handle(), handleArgument(cameraHandle, "cameraHandle"), point, result);
    }

    /**
     * Projects a point of the shape to the window.
     *
     * @param point x, y, z in the shape's object space
     * @param result receives window x, y in pixels (origin top left) and depth 0..1
     * @return false, result untouched, without a render target
     */
    public boolean project(Es2Camera camera, float[] point, float[] result) {
        return projectImpl(handle(), handleOf(camera, "camera"), point, result);
    }

    @Override
    public void destroy() {
        long handle = release();
        if (handle != 0) destroyImpl(handle);
    }

    private static native long initNative();

    private static native void destroyImpl(long handle);

    private static native void setWorldTransformImpl(long handle, float[] matrix);

    private static native void setLiveImpl(long handle, boolean live, long renderManager);

    private static native void setGeometryBuffersImpl(long handle, long geometry);

    private static native void setStatesImpl(long handle, long[] states, int count, int pass);

    private static native void setStateImpl(long handle, long state, int slot, int pass);

    private static native void drawImpl(long handle, int pass, long camera);

    private static native int getFrustumStateImpl(long handle, long camera);

    private static native int getRegionMaskImpl(long handle);

    private static native boolean hasBonesImpl(long handle);

    private static native boolean hitTestImpl(
            long handle, long camera, float[] origin, float[] direction);

    private static native boolean hitTestTriangleImpl(long handle, long camera, float[] origin,
            float[] direction, float[] result1, float[] result2);

    private static native boolean getWorldBoundImpl(long handle, float[] out);

    private static native boolean pickNearestImpl(long handle, long camera, float[] origin,
            float[] direction, float[] uvt, float[] point);

    private static native boolean projectImpl(
            long handle, long camera, float[] point, float[] result);
}
