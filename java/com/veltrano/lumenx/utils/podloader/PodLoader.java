package com.veltrano.lumenx.utils.podloader;

import com.veltrano.lumenx.NativePeer;
import com.veltrano.lumenx.renderer.nativees2.Es2Node;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;

/**
 * A POD model file loaded into renderer objects: a mesh loader per mesh, a {@link PodShape} per
 * mesh node, a {@link PodLight} per light, a {@link PodCamera} per camera and a {@link PodGroup}
 * per node that other nodes hang below. Every object belongs to the loader and is freed by
 * {@link #destroy}: detach them from your own nodes (and light states) first. A file that
 * cannot be read gives a loader with no objects; every count is 0.
 */
public class PodLoader extends NativePeer {
    static {
        System.loadLibrary("native_renderer");
    }

    /** Light types as stored in the file ({@link #getLightType}). */
    public static final int POD_LIGHT_POINT = 0;
    public static final int POD_LIGHT_DIRECTIONAL = 1;
    public static final int POD_LIGHT_SPOT = 2;

    // One peer per native object, whichever way it is asked for.
    private final HashMap<Long, NativePeer> mPeers = new HashMap<>();
    // The mesh-loader handles handed out, whose loans end with the loader.
    private final HashSet<Long> mMeshLoaders = new HashSet<>();

    /** The model copies what it keeps; the array may be reused afterwards. */
    public PodLoader(byte[] fileContents) {
        super(init(fileContents));
    }

    /**
     * Frees the scene and every object it made. The peers handed out die with it: their handles
     * become 0 and their methods throw IllegalStateException. A second destroy does nothing.
     */
    public void destroy() {
        long handle = release();
        if (handle == 0) return;
        ArrayList<NativePeer> owned = new ArrayList<>();
        for (NativePeer peer : mPeers.values()) {
            owned.add(peer);
            owned.add(((PodWrapper) peer).getPodNode());
        }
        forgetAll(owned);
        mPeers.clear();
        endLoans(mMeshLoaders);
        mMeshLoaders.clear();
        destroy(handle);
    }

    /**
     * Why the file could not be read: the reader's reason in one line (the block and byte offset
     * where the file stopped making sense, or the check it failed); null when it was read.
     */
    public String getReadFailure() {
        return getReadFailureImpl(handle());
    }

    /** The scene's mesh nodes, each a {@link PodShape}; 0 for a file that was not read. */
    public int getNumShapes() {
        return getNumShapesImpl(handle());
    }

    /** The scene's meshes; 0 for a file that was not read. */
    public int getNumMeshes() {
        return getNumMeshsImpl(handle());
    }

    /** The scene's animation frames (0 for a still scene); 0 for a file that was not read. */
    public int getNumFrames() {
        return getNumFramesImpl(handle());
    }

    /** The scene's textures; 0 for a file that was not read. */
    public int getNumTextures() {
        return getNumTexturesImpl(handle());
    }

    /** The scene's groups: nodes that other nodes hang below; 0 for a file that was not read. */
    public int getNumGroups() {
        return getNumGroupsImpl(handle());
    }

    /** The scene's lights; 0 for a file that was not read. */
    public int getNumLights() {
        return getNumLightsImpl(handle());
    }

    /** The scene's cameras; 0 for a file that was not read. */
    public int getNumCameras() {
        return getNumCamerasImpl(handle());
    }

    /** The scene's materials; 0 for a file that was not read. */
    public int getNumMaterials() {
        return getNumMaterialsImpl(handle());
    }

    /** Null outside 0 .. getNumShapes() - 1 (logged). */
    public PodShape getShape(int i) {
        long handle = getShapePtr(handle(), i);
        if (handle == 0) return null;
        return (PodShape) mPeers.computeIfAbsent(handle, h -> new PodShape(h));
    }

    /**
     * Native handle of mesh i's loader, for Es2InterleavedGeometryBuffers; 0 outside. The handle
     * dies with the loader: passed on after {@link #destroy} it is refused with
     * IllegalStateException. Geometry filled from it before keeps what it took.
     */
    public long getMeshLoader(int i) {
        long meshLoader = getMeshLoader(handle(), i);
        if (meshLoader != 0) mMeshLoaders.add(meshLoader);
        return lend(meshLoader);
    }

    /** The i-th light; null outside 0 .. getNumLights() - 1. */
    public PodLight getLight(int i) {
        long handle = getLightNodeImpl(handle(), i);
        if (handle == 0) return null;
        return (PodLight) mPeers.computeIfAbsent(handle, h -> new PodLight(h));
    }

    /** The type as stored: POD_LIGHT_POINT, _DIRECTIONAL, _SPOT; -1 outside the scene. */
    public int getLightType(int i) {
        return getLightTypeImpl(handle(), i);
    }

    /** The i-th camera; null outside 0 .. getNumCameras() - 1. */
    public PodCamera getCamera(int i) {
        long handle = getCameraNodeImpl(handle(), i);
        if (handle == 0) return null;
        return (PodCamera) mPeers.computeIfAbsent(handle, h -> new PodCamera(h));
    }

    /** The group made for that node index; null when no node hangs below it. */
    public PodGroup getGroup(int nodeIndex) {
        return group(getGroupImpl(handle(), nodeIndex));
    }

    /** The i-th group in ascending node index. */
    public PodGroup getGroupAt(int i) {
        return group(getGroupAtImpl(handle(), i));
    }

    /** Null when the file gives the texture no name. */
    public String getTextureName(int i) {
        return getTextureName(handle(), i);
    }

    /**
     * A sphere that holds every vertex of every mesh node at a frame, in the file's world space
     * (below a root with the identity transform after {@link #attachTo}): what a camera needs to
     * frame the model. Skinned meshes count as animated by their bones. The loader's current
     * frame is left as it is.
     *
     * @param frame the animation frame, 0 to getNumFrames() - 1
     * @param out receives centre x, y, z and radius, world units
     * @return false, out untouched, when the scene has no mesh node with vertices
     */
    public boolean getSceneBound(int frame, float[] out) {
        return getSceneBoundImpl(handle(), frame, out);
    }

    /** Re-evaluates the animated nodes; the next computeTransform brings them into place. */
    public void setFrame(float frame) {
        setFrameImpl(handle(), frame);
    }

    /**
     * Writes 11 floats: ambient r, g, b, diffuse r, g, b, specular r, g, b, shininess, opacity;
     * out stays as it was for a material outside the scene.
     */
    public void getMaterialData(int i, float[] out) {
        getMaterialDataImpl(handle(), i, out);
    }

    /** Writes the file's background colour: 3 floats, r, g, b (0..1). */
    public void getBackgroundColor(float[] out) {
        getBackgroundColorImpl(handle(), out);
    }

    /** Writes the file's ambient colour: 3 floats, r, g, b (0..1). */
    public void getAmbientColor(float[] out) {
        getAmbientColorImpl(handle(), out);
    }

    /**
     * For a material that blends: writes source RGB, destination RGB, source alpha, destination
     * alpha factors, RGB and alpha operations (GL enumerants) and returns true; otherwise false,
     * out untouched.
     */
    public boolean getBlendData(int i, int[] out) {
        return getBlendDataImpl(handle(), i, out);
    }

    /**
     * Hangs every shape, light, camera and group below the group of its parent id, or below
     * root when it has none: the scene's own hierarchy.
     */
    public void attachTo(Es2Node root) {
        for (int i = 0; i < getNumGroups(); ++i) {
            PodGroup group = getGroupAt(i);
            parentOf(group.getPodNode(), root).addChild(group);
        }
        for (int i = 0; i < getNumShapes(); ++i) {
            PodShape shape = getShape(i);
            parentOf(shape.getPodNode(), root).addChild(shape);
        }
        for (int i = 0; i < getNumLights(); ++i) {
            PodLight light = getLight(i);
            parentOf(light.getPodNode(), root).addChild(light);
        }
        for (int i = 0; i < getNumCameras(); ++i) {
            PodCamera camera = getCamera(i);
            parentOf(camera.getPodNode(), root).addChild(camera);
        }
    }

    private Es2Node parentOf(PodNode node, Es2Node root) {
        int parent = node.getParentId();
        PodGroup group = parent < 0 ? null : getGroup(parent);
        return group != null ? group : root;
    }

    private PodGroup group(long handle) {
        if (handle == 0) return null;
        return (PodGroup) mPeers.computeIfAbsent(handle, h -> new PodGroup(h));
    }

    private static native long init(byte[] fileContents);

    private static native void destroy(long handle);

    private static native int getNumShapesImpl(long handle);

    private static native int getNumMeshsImpl(long handle);

    private static native int getNumFramesImpl(long handle);

    private static native int getNumTexturesImpl(long handle);

    private static native int getNumGroupsImpl(long handle);

    private static native int getNumLightsImpl(long handle);

    private static native int getNumCamerasImpl(long handle);

    private static native int getNumMaterialsImpl(long handle);

    private static native long getShapePtr(long handle, int i);

    private static native long getMeshLoader(long handle, int i);

    private static native long getLightNodeImpl(long handle, int i);

    private static native int getLightTypeImpl(long handle, int i);

    private static native long getCameraNodeImpl(long handle, int i);

    private static native long getGroupImpl(long handle, int nodeIndex);

    private static native long getGroupAtImpl(long handle, int i);

    private static native String getTextureName(long handle, int i);

    private static native String getReadFailureImpl(long handle);

    private static native boolean getSceneBoundImpl(long handle, int frame, float[] out);

    private static native void setFrameImpl(long handle, float frame);

    private static native void getMaterialDataImpl(long handle, int i, float[] out);

    private static native void getBackgroundColorImpl(long handle, float[] out);

    private static native void getAmbientColorImpl(long handle, float[] out);

    private static native boolean getBlendDataImpl(long handle, int i, int[] out);
}
